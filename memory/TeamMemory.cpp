// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TeamMemory.h"

#include "memory/MemoryLookup.h"

struct TTeamMemory::TData
{
    QString Url;
    QStringList Notices;
};

bool TTeamMemory::IsDatabaseUrl(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) ||
           text.startsWith(QLatin1String("postgres://"));
}

TTeamMemory::TTeamMemory(const QString& url) : FData(std::make_unique<TData>())
{
    FData->Url = url;
    FData->Notices.append(QStringLiteral("team memory unreachable: not built yet"));
}

TTeamMemory::~TTeamMemory() = default;

bool TTeamMemory::IsReachable() const
{
    return false;
}

QString TTeamMemory::Name() const
{
    return FData->Url;
}

const QStringList& TTeamMemory::Notices() const
{
    return FData->Notices;
}

TMemoryImport TTeamMemory::ImportFile(const QString&, const QString&, const QString&)
{
    return {0, 0, FData->Notices};
}

QStringList TTeamMemory::Files() const
{
    return {};
}

void TTeamMemory::RemoveFile(const QString&) {}

TMemoryImport TTeamMemory::LearnSaved(const QString&, const QByteArray&, const QString&,
                                      const QString&,
                                      const std::function<bool(const TMemoryEntry&)>&)
{
    return {0, 0, FData->Notices};
}

void TTeamMemory::LearnSavedEntries(const QString&, const std::vector<TMemoryEntry>&,
                                    const QString&, const QString&)
{
}

void TTeamMemory::Clear() {}

int TTeamMemory::ExportTmx(const QString&) const
{
    return 0;
}

int TTeamMemory::RecordCount() const
{
    return 0;
}

std::unique_ptr<TMemoryLookup> TTeamMemory::Lookup(const TMemorySelection&) const
{
    return TLoadedLookup::FromBlock(TLookupBuilder().Build({}));
}
