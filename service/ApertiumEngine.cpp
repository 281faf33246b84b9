#include "service/ApertiumEngine.h"

#include "service/ChildProcess.h"
#include "service/ServiceError.h"
#include "translation/Languages.h"

#include <algorithm>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {
// Apertium's name of each language of the table, by ordinal (ISO 639-3, as the current pairs
// use; Norwegian is Bokmål, Persian is Apertium's "pes").
const char* const ApertiumNames[LanguageCount] = {
    "afr", "sqi", "ara", "hye", "aze", "eus", "bel", "ben", "bos", "bul", "cat", "ceb",
    "zho", "hrv", "ces", "dan", "nld", "eng", "epo", "est", "tgl", "fin", "fra", "glg",
    "kat", "deu", "ell", "guj", "hat", "hau", "heb", "hin", "hmn", "hun", "isl", "ibo",
    "ind", "gle", "ita", "jpn", "jav", "kan", "khm", "kor", "lao", "lat", "lav", "lit",
    "mkd", "msa", "mlt", "mri", "mar", "mon", "nep", "nob", "pes", "pol", "por", "pan",
    "ron", "rus", "srp", "slk", "slv", "som", "spa", "swa", "swe", "tam", "tel", "tha",
    "tur", "ukr", "urd", "vie", "cym", "yid", "yor", "zul"};

// The Apertium names a mode may use for the language at ordinal.
QStringList NamesOf(int ordinal)
{
    QStringList names{QString::fromLatin1(ApertiumNames[ordinal]),
                      QString::fromLatin1(LanguageCodes[ordinal]).toLower()};
    if (ordinal == static_cast<int>(TLanguages::Hebrew))
        names << QStringLiteral("he");
    if (ordinal == static_cast<int>(TLanguages::Persian))
        names << QStringLiteral("fas");
    if (ordinal == static_cast<int>(TLanguages::Norwegian))
        names << QStringLiteral("nb");
    if (ordinal == static_cast<int>(TLanguages::Malay))
        names << QStringLiteral("zlm");
    return names;
}

QString Utf8OrEmpty(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

QString FirstLine(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).trimmed().section(u'\n', 0, 0).left(200);
}
} // namespace

TApertiumEngine::TApertiumEngine(QString program, QHash<QString, QString> modes, int timeoutMs)
    : FProgram(std::move(program)), FModes(std::move(modes)), FTimeoutMs(timeoutMs)
{
}

std::unique_ptr<TApertiumEngine> TApertiumEngine::Discover(int timeoutMs, QString& problem)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("apertium"));
    if (program.isEmpty()) {
        problem = QStringLiteral("the apertium program is not installed");
        return nullptr;
    }
    // Not the per-request time-out: on a fresh or loaded machine the first start of the
    // script can take seconds, and a service that gives up here offers no pair at all.
    const TChildResult listing =
        RunChild(program, {QStringLiteral("-l")}, {}, ApertiumDiscoveryTimeoutMs);
    if (!listing.Started || listing.TimedOut || listing.ExitCode != 0) {
        problem = listing.TimedOut
                      ? QStringLiteral("\"apertium -l\" gave no answer within %1 s")
                            .arg(ApertiumDiscoveryTimeoutMs / 1000)
                      : QStringLiteral("\"apertium -l\" failed: %1").arg(FirstLine(listing.Errors));
        return nullptr;
    }
    QSet<QString> installed;
    for (const QString& line : QString::fromUtf8(listing.Output).split(u'\n'))
        if (!line.trimmed().isEmpty())
            installed.insert(line.trimmed());

    // Only plain "source-destination" modes: variants ("spa-eng_US") and debugging modes
    // ("eng-spa-tagger") are not whole translations of the pair.
    QHash<QString, QString> modes;
    for (int from = 0; from < LanguageCount; ++from)
        for (int to = 0; to < LanguageCount; ++to) {
            if (from == to)
                continue;
            for (const QString& a : NamesOf(from))
                for (const QString& b : NamesOf(to)) {
                    const QString mode = a + u'-' + b;
                    const QString pair = QString::fromLatin1(LanguageCodes[from]) + u'|' +
                                         QString::fromLatin1(LanguageCodes[to]);
                    if (installed.contains(mode) && !modes.contains(pair))
                        modes.insert(pair, mode);
                }
        }
    if (modes.isEmpty()) {
        problem = QStringLiteral("apertium has no language pair of the table installed");
        return nullptr;
    }
    return std::unique_ptr<TApertiumEngine>(new TApertiumEngine(program, modes, timeoutMs));
}

bool TApertiumEngine::Offers(const QString& source, const QString& destination) const
{
    return FModes.contains(source + u'|' + destination);
}

QString TApertiumEngine::Translate(const QString& text, const QString& source,
                                   const QString& destination)
{
    const QString pair = source + u'|' + destination;
    const auto mode = FModes.constFind(pair);
    if (mode == FModes.cend())
        throw EServiceError(
            400, QStringLiteral("language pair %1 is not offered by apertium (installed: %2)")
                     .arg(pair, OfferedPairs().join(QStringLiteral(", "))));

    const TChildResult run =
        RunChild(FProgram, {QStringLiteral("-u"), *mode}, text.toUtf8(), FTimeoutMs);
    if (!run.Started)
        throw EServiceError(
            500,
            QStringLiteral("apertium could not be started: %1").arg(QString::fromUtf8(run.Errors)));
    if (run.TimedOut)
        throw EServiceError(504, QStringLiteral("apertium took longer than %1 ms").arg(FTimeoutMs));
    if (run.ExitCode != 0)
        throw EServiceError(500, QStringLiteral("apertium %1 failed (exit code %2): %3")
                                     .arg(*mode)
                                     .arg(run.ExitCode)
                                     .arg(FirstLine(run.Errors)));
    QString translation = Utf8OrEmpty(run.Output);
    if (translation.endsWith(u'\n') && !text.endsWith(u'\n'))
        translation.chop(1);
    if (translation.trimmed().isEmpty() && !text.trimmed().isEmpty())
        throw EServiceError(500, QStringLiteral("apertium %1 gave no translation").arg(*mode));
    return translation;
}

QString TApertiumEngine::Describe() const
{
    return QStringLiteral("apertium for %1").arg(OfferedPairs().join(QStringLiteral(", ")));
}

QStringList TApertiumEngine::OfferedPairs() const
{
    QStringList pairs = FModes.keys();
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}
