// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/EnginePairs.h"

#include "base/Languages.h"
#include "base/PageProtocol.h"

#include <optional>
#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>

namespace {
// A side of a pair: a language's ordinal, or nullopt for every language.
struct TSide
{
    bool Valid = false;
    std::optional<int> Language;
};

TSide ReadSide(QByteArrayView code)
{
    if (code == QByteArrayView(PagePairsAnyLanguage))
        return {true, std::nullopt};
    // The service writes the table's spelling; a page code is matched regardless of case, as
    // the service reads it in a request.
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal)
        if (QByteArray(Languages[ordinal].PageCode).compare(code, Qt::CaseInsensitive) == 0)
            return {true, ordinal};
    return {};
}

struct TLine
{
    TSide Source;
    TSide Destination;
    QString Engine;
};

std::optional<TLine> ReadLine(QByteArrayView text)
{
    static const QRegularExpression engineName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    const QList<QByteArray> fields = text.toByteArray().split(PagePairsFieldSeparator);
    if (fields.size() < 2)
        return std::nullopt;
    const QList<QByteArray> codes = fields[0].split(PagePairsCodeSeparator);
    if (codes.size() != 2)
        return std::nullopt;
    TLine line{ReadSide(codes[0]), ReadSide(codes[1]), QString::fromLatin1(fields[1])};
    if (!line.Source.Valid || !line.Destination.Valid || !engineName.match(line.Engine).hasMatch())
        return std::nullopt;
    return line;
}

// The place of a pair in the list; a side that stands for every language is at LanguageCount.
int Key(std::optional<int> source, std::optional<int> destination)
{
    return source.value_or(LanguageCount) * (LanguageCount + 1) +
           destination.value_or(LanguageCount);
}

bool IsLanguage(int ordinal)
{
    return ordinal >= 0 && ordinal < LanguageCount;
}
} // namespace

TEnginePairs TEnginePairs::Parse(QByteArrayView body)
{
    TEnginePairs pairs;
    for (QByteArrayView text : body.toByteArray().split('\n')) {
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.isEmpty())
            continue;
        const std::optional<TLine> line = ReadLine(text);
        if (!line)
            return {};
        pairs.FEngines.insert(Key(line->Source.Language, line->Destination.Language), line->Engine);
        pairs.FListed.append({line->Source.Language, line->Destination.Language, line->Engine});
    }
    pairs.FKnown = !pairs.FEngines.isEmpty();
    return pairs;
}

TEnginePairs::TKind TEnginePairs::For(int source, int destination) const
{
    if (!IsLanguage(source) || !IsLanguage(destination))
        return TKind::Unknown;
    const QString engine = EngineOf(source, destination);
    if (engine.isEmpty())
        return TKind::Unknown;
    return engine == QLatin1StringView(PagePseudoEngine) ? TKind::PseudoOnly : TKind::Engine;
}

QString TEnginePairs::EngineFor(int source, int destination) const
{
    if (For(source, destination) != TKind::Engine)
        return {};
    return EngineOf(source, destination);
}

QString TEnginePairs::EngineOf(int source, int destination) const
{
    // A pair's own line wins over one that stands for every language on a side.
    const std::optional<int> any;
    for (const int key :
         {Key(source, destination), Key(source, any), Key(any, destination), Key(any, any)})
        if (const auto engine = FEngines.constFind(key); engine != FEngines.cend())
            return *engine;
    return {};
}

QByteArray EnginePairsUrl(const QString& host)
{
    return "http://" + host.toUtf8() + PagePairsPath;
}

QString PseudoLocalisationQuestion(int source, int destination)
{
    return QCoreApplication::translate(
               "EnginePairs",
               "No offline engine for %1 → %2: the run will pseudo-localise. Continue?")
        .arg(LanguageName(source), LanguageName(destination));
}
