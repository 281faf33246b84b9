#include "memory/MemoryStore.h"

#include <QDir>
#include <QStandardPaths>

// A placeholder until the database is built: it holds nothing.
struct TMemoryStore::TData
{
    QString Path;
    QStringList Notices;
    QStringList Files;
};

namespace {
class TEmptyLookup final : public TMemoryLookup
{
public:
    std::optional<TMemoryMatch> Exact(const std::optional<QString>&, const QString&, const QString&,
                                      int) const override
    {
        return std::nullopt;
    }
    std::optional<TMemoryMatch> Near(const QString&, const QString&, int, int) const override
    {
        return std::nullopt;
    }
    int Count() const override { return 0; }
};
} // namespace

TMemoryStore::TMemoryStore(const QString& path) : FData(std::make_unique<TData>())
{
    FData->Path = path;
}

TMemoryStore::~TMemoryStore() = default;

QString TMemoryStore::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quillbridge/memory.sqlite");
}

QString TMemoryStore::DefaultSystemRoot()
{
    const QString root = qEnvironmentVariable("QUILLBRIDGE_SYSTEM_CATALOGUES");
    return root.isEmpty() ? QStringLiteral("/usr/share/locale") : root;
}

const QString& TMemoryStore::Path() const
{
    return FData->Path;
}
const QStringList& TMemoryStore::Notices() const
{
    return FData->Notices;
}

TMemoryImport TMemoryStore::IndexSystemCatalogues(const QString&, const QString&)
{
    return {};
}

TMemoryImport TMemoryStore::ImportFile(const QString& path, const QString&, const QString&)
{
    if (!FData->Files.contains(path))
        FData->Files.append(path);
    return {};
}

QStringList TMemoryStore::Files() const
{
    return FData->Files;
}
void TMemoryStore::RemoveFile(const QString& path)
{
    FData->Files.removeAll(path);
}

TMemoryImport TMemoryStore::LearnSaved(const QString&, const QByteArray&, const QString&,
                                       const QString&)
{
    return {};
}

void TMemoryStore::LearnSavedEntries(const QString&, const std::vector<TMemoryEntry>&,
                                     const QString&, const QString&)
{
}

void TMemoryStore::Clear()
{
    FData->Files.clear();
}
int TMemoryStore::ExportTmx(const QString&) const
{
    return 0;
}
int TMemoryStore::RecordCount() const
{
    return 0;
}

std::unique_ptr<TMemoryLookup> TMemoryStore::Lookup(const TMemorySelection&) const
{
    return std::make_unique<TEmptyLookup>();
}
