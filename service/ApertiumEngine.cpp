// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ApertiumEngine.h"

#include "base/Languages.h"
#include "service/ApertiumFormat.h"
#include "service/ApertiumPool.h"
#include "service/ChildProcess.h"
#include "service/ServiceError.h"
#include "service/ServiceLog.h"

#include <algorithm>
#include <QCoreApplication>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {
// The Apertium names a mode may use for the language at ordinal.
QStringList NamesOf(int ordinal)
{
    // The order is a preference: Discover tries these names from first to last and keeps the first
    // mode that is installed, so moving an entry can change which mode serves a pair.
    QStringList names{QString::fromLatin1(Languages[ordinal].ApertiumCode),
                      QString::fromLatin1(Languages[ordinal].PageCode).toLower()};
    names +=
        QString::fromLatin1(Languages[ordinal].ApertiumAliases).split(u' ', Qt::SkipEmptyParts);
    return names;
}

QString FirstLine(const QByteArray& bytes)
{
    // Trimming comes before the cut, so blank lines at the start do not yield an empty message.
    // The result is at most 200 characters, and empty for blank input.
    return QString::fromUtf8(bytes).trimmed().section(u'\n', 0, 0).left(200);
}

QString DataFolder()
{
    // A variable that is set but empty counts as unset.
    const QString folder = qEnvironmentVariable("APERTIUM_DATADIR");
    return folder.isEmpty() ? QStringLiteral("/usr/share/apertium") : folder;
}
} // namespace

// Every mode name among the values of modes needs an entry in pools: Translate looks the pool up
// with at(), which throws std::out_of_range for a missing key.
TApertiumEngine::TApertiumEngine(QString shell, QHash<QString, QString> modes,
                                 std::map<QString, std::unique_ptr<TApertiumPool>> pools,
                                 int timeoutMs, int pipelines)
    : FShell(std::move(shell)), FModes(std::move(modes)), FPools(std::move(pools)),
      FTimeoutMs(timeoutMs), FPipelines(pipelines)
{
}

// Defined here because destroying the pools through std::unique_ptr needs TApertiumPool as a
// complete type.
TApertiumEngine::~TApertiumEngine() = default;

// Finds the programs, asks apertium for its modes, matches them against the language table, then
// has one script written for each mode used. The first step that fails sets problem and returns
// nullptr, so a caller gets either a complete engine or a reason for having none.
std::unique_ptr<TApertiumEngine> TApertiumEngine::Discover(int timeoutMs, int pipelines,
                                                           QString& problem)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("apertium"));
    if (program.isEmpty()) {
        problem =
            QCoreApplication::translate("TApertiumEngine", "the apertium program is not installed");
        return nullptr;
    }
    const QString modeWriter =
        QStandardPaths::findExecutable(QStringLiteral("apertium-wblank-mode"));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (modeWriter.isEmpty() || shell.isEmpty()) {
        problem = QCoreApplication::translate(
            "TApertiumEngine", "apertium-wblank-mode or bash is missing (apertium 3.8 has both)");
        return nullptr;
    }
    // Not the per-request time-out: on a fresh or loaded machine the first start of the
    // script can take seconds, and a service that gives up here offers no pair at all.
    const TChildResult listing =
        RunChild(program, {QStringLiteral("-l")}, {}, ApertiumDiscoveryTimeoutMs);
    if (!listing.Started || listing.TimedOut || listing.ExitCode != 0) {
        problem = listing.TimedOut
                      ? QCoreApplication::translate("TApertiumEngine",
                                                    "\"apertium -l\" gave no answer within %1 s")
                            .arg(ApertiumDiscoveryTimeoutMs / 1000)
                      : QCoreApplication::translate("TApertiumEngine", "\"apertium -l\" failed: %1")
                            .arg(FirstLine(listing.Errors));
        return nullptr;
    }
    // Held as whole trimmed lines, so the lookup below matches a complete mode name and never part
    // of a longer one.
    QSet<QString> installed;
    for (const QString& line : QString::fromUtf8(listing.Output).split(u'\n'))
        if (!line.trimmed().isEmpty())
            installed.insert(line.trimmed());

    // Only plain "source-destination" modes and the variants named above: other variants
    // ("spa-eng_US") and debugging modes ("eng-spa-tagger") are not whole translations.
    QHash<QString, QString> modes;
    // Both directions of two languages are tried, as separate pairs: a mode for one direction says
    // nothing about the other.
    for (int from = 0; from < LanguageCount; ++from)
        for (int to = 0; to < LanguageCount; ++to) {
            if (from == to)
                continue;
            for (const QString& a : NamesOf(from))
                for (const QString& b : NamesOf(to)) {
                    const QString mode = a + u'-' + b;
                    const QString pair = QString::fromLatin1(Languages[from].PageCode) + u'|' +
                                         QString::fromLatin1(Languages[to].PageCode);
                    // The first installed mode wins. With source names x, y and destination names
                    // p, q the order is x-p, x-q, y-p, y-q; if x-q and y-p are both installed, the
                    // pair gets x-q. The key is made of page codes whichever names matched, since
                    // callers ask by those.
                    if (installed.contains(mode) && !modes.contains(pair))
                        modes.insert(pair, mode);
                }
        }
    if (modes.isEmpty()) {
        problem = QCoreApplication::translate(
            "TApertiumEngine", "apertium has no language pair of the table installed");
        return nullptr;
    }

    // Each mode's pipeline in null-flush mode, written once. The mode files are the installed
    // pairs' own data, never anything a client sends.
    std::map<QString, std::unique_ptr<TApertiumPool>> pools;
    // Iterating a QHash gives its values, here the mode names. Pairs whose languages share a name
    // can lead to the same mode, which then needs only one pool.
    for (const QString& mode : modes) {
        if (pools.count(mode))
            continue;
        const QString file =
            DataFolder() + QStringLiteral("/modes/") + mode + QStringLiteral(".mode");
        const TChildResult script =
            RunChild(modeWriter, {QStringLiteral("-z"), file}, {}, ApertiumDiscoveryTimeoutMs);
        // One mode that cannot be read fails the whole discovery, not just its own pair. Blank
        // output counts as a failure even when the exit code is 0.
        if (!script.Started || script.TimedOut || script.ExitCode != 0 ||
            script.Output.trimmed().isEmpty()) {
            problem = QCoreApplication::translate("TApertiumEngine",
                                                  "apertium-wblank-mode cannot read %1: %2")
                          .arg(file, FirstLine(script.Errors));
            return nullptr;
        }
        auto pool = std::make_unique<TApertiumPool>();
        pool->Mode = mode;
        pool->Script = QString::fromUtf8(script.Output).trimmed();
        pools.emplace(mode, std::move(pool));
    }
    // A pipeline count of zero or less becomes 1.
    return std::unique_ptr<TApertiumEngine>(
        new TApertiumEngine(shell, modes, std::move(pools), timeoutMs, qMax(1, pipelines)));
}

bool TApertiumEngine::Offers(const QString& source, const QString& destination) const
{
    return FModes.contains(source + u'|' + destination);
}

QString TApertiumEngine::ModeFor(const QString& source, const QString& destination) const
{
    // Gives an empty string for a pair that is not offered.
    return FModes.value(source + u'|' + destination);
}

// Looks up the mode of the pair, borrows one of its pipelines for a single exchange and checks the
// answer before giving the pipeline back. Failures leave as EServiceError: 400 for a request that
// cannot be served, 504 for a time-out, 500 for a pipeline that ended or gave an unusable answer.
QString TApertiumEngine::Translate(const QString& text, const QString& source,
                                   const QString& destination)
{
    const QString pair = source + u'|' + destination;
    const auto mode = FModes.constFind(pair);
    if (mode == FModes.cend())
        throw EServiceError(
            400, QStringLiteral("language pair %1 is not offered by apertium (installed: %2)")
                     .arg(pair, OfferedPairs().join(QStringLiteral(", "))));
    // In null-flush mode a NUL marks the end of a request, so one inside the text would split it
    // in two and leave a second answer in the pipeline for the next request.
    if (text.contains(QChar(0)))
        throw EServiceError(400, QStringLiteral("malformed query: text holds a zero byte"));

    TPipelineLease pipeline(*FPools.at(*mode), FShell, FPipelines, FTimeoutMs);
    QByteArray answer;
    const auto outcome = pipeline->Exchange(ToApertiumStream(text), FTimeoutMs, answer);
    if (outcome == TApertiumPipeline::TOutcome::TimedOut) {
        LogLine(QStringLiteral("apertium %1: a pipeline took longer than %2 ms; ended")
                    .arg(*mode)
                    .arg(FTimeoutMs));
        throw EServiceError(504, QStringLiteral("apertium took longer than %1 ms").arg(FTimeoutMs));
    }
    if (outcome == TApertiumPipeline::TOutcome::Ended) {
        // Read while the lease is still held, since the throw below gives it up.
        const QString why = pipeline->LastError();
        LogLine(QStringLiteral("apertium %1: a pipeline ended (%2)").arg(*mode, why));
        throw EServiceError(500, QStringLiteral("apertium %1 failed: %2").arg(*mode, why));
    }
    // A pipeline whose stage died answers every request with the NULs that the stages after
    // it flush on their way out, each an empty answer: such a pipeline is ended, not kept.
    bool utf8 = false;
    QString translation = FromApertiumStream(answer, utf8);
    if (!utf8)
        throw EServiceError(500,
                            QStringLiteral("apertium %1 gave text that is not UTF-8").arg(*mode));
    // Blank text may have a blank translation; only text with something in it makes a blank answer
    // an error.
    if (translation.trimmed().isEmpty() && !text.trimmed().isEmpty())
        throw EServiceError(500, QStringLiteral("apertium %1 gave no translation").arg(*mode));
    // Reached only once the answer has passed every check. Each throw above leaves without this
    // call, so a new check on the answer belongs before it.
    pipeline.Release();
    return translation;
}

QString TApertiumEngine::Describe() const
{
    return QStringLiteral("apertium for %1 (up to %2 pipelines a pair)")
        .arg(OfferedPairs().join(QStringLiteral(", ")))
        .arg(FPipelines);
}

QStringList TApertiumEngine::OfferedPairs() const
{
    // QHash keeps its keys in no fixed order; sorting makes the messages and the offers come out
    // the same each time.
    QStringList pairs = FModes.keys();
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

QList<TEngine::TOffer> TApertiumEngine::Pairs() const
{
    QList<TOffer> offers;
    // Splits the key again at its bar: "en|es" gives "en" as source and "es" as destination.
    for (const QString& pair : OfferedPairs())
        offers.append({pair.section(u'|', 0, 0), pair.section(u'|', 1, 1), Name()});
    return offers;
}
