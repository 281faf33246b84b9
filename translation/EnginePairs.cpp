#include "translation/EnginePairs.h"

#include "base/Languages.h"
#include "base/PageProtocol.h"

#include <algorithm>
#include <optional>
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

    // A line of its own wins over one that names every language on a side.
    int Specificity() const { return (Source.Language ? 1 : 0) + (Destination.Language ? 1 : 0); }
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

int Key(int source, int destination)
{
    return source * LanguageCount + destination;
}

bool IsLanguage(int ordinal)
{
    return ordinal >= 0 && ordinal < LanguageCount;
}
} // namespace

TEnginePairs TEnginePairs::Parse(QByteArrayView body)
{
    QList<TLine> lines;
    for (QByteArrayView text : body.toByteArray().split('\n')) {
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.isEmpty())
            continue;
        const std::optional<TLine> line = ReadLine(text);
        if (!line)
            return {};
        lines.append(*line);
    }
    if (lines.isEmpty())
        return {};

    // Every pair a line covers gets its engine, the most specific line last, so that it stays.
    std::stable_sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) {
        return a.Specificity() < b.Specificity();
    });
    TEnginePairs pairs;
    pairs.FKnown = true;
    for (const TLine& line : lines)
        for (int source = 0; source < LanguageCount; ++source)
            for (int destination = 0; destination < LanguageCount; ++destination)
                if (line.Source.Language.value_or(source) == source &&
                    line.Destination.Language.value_or(destination) == destination)
                    pairs.FEngines.insert(Key(source, destination), line.Engine);
    return pairs;
}

TEnginePairs::TKind TEnginePairs::For(int source, int destination) const
{
    if (!IsLanguage(source) || !IsLanguage(destination))
        return TKind::Unknown;
    const auto engine = FEngines.constFind(Key(source, destination));
    if (engine == FEngines.cend())
        return TKind::Unknown;
    return *engine == QLatin1StringView(PagePseudoEngine) ? TKind::PseudoOnly : TKind::Engine;
}

QString TEnginePairs::EngineFor(int source, int destination) const
{
    if (For(source, destination) != TKind::Engine)
        return {};
    return FEngines.value(Key(source, destination));
}

QByteArray EnginePairsUrl(const QString& host)
{
    return "http://" + host.toUtf8() + PagePairsPath;
}

QString PseudoLocalisationQuestion(int source, int destination)
{
    return QStringLiteral("No offline engine for %1 → %2: the run will pseudo-localise. Continue?")
        .arg(LanguageName(source), LanguageName(destination));
}
