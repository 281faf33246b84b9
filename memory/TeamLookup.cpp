// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TeamLookup.h"

#include "memory/MemoryLookup.h"
#include "memory/Similarity.h"
#include "memory/SystemCatalogues.h"
#include "memory/TeamConnection.h"
#include "memory/TeamKeptLookup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <QSet>
#include <thread>

namespace {

enum TKind : int
{
    File = 1,
    Saved = 2,
};

// The near candidates kept per msgid, the most trigram-similar first: the edit distance then
// ranks them as the local store does. Enough that the most similar by edit distance is among
// them: trigram similarity and edit distance rank close messages alike, and a message is rarely
// close to more than a handful of others.
constexpr int CandidatesPerMsgid = 48;

// pg_trgm's threshold is set in steps of this, each step one query for the msgids whose bound
// falls in it, so that one msgid with a low bound does not widen the search of all the others.
constexpr double ThresholdStep = 0.05;
// Below this bound a trigram search visits much of the index and computes the similarity of
// every msgid it found, which costs more than reading every msgid of a feasible length (an
// index on the length finds them) and leaving the edit distance alone to decide, as the local
// store does: a memory of 50,000 records took 30 s for 855 msgids at 80% through pg_trgm down
// to a bound of 0.1, and 2 s this way. At 80% most msgids of more than a few words fall below:
// pg_trgm serves short msgids and high thresholds.
constexpr double LowestThreshold = 0.3;
// Each pg_trgm search scans the index for its own msgid, some milliseconds on a memory of
// 50,000 records, whereas the length route reads each msgid of the spans once for all the
// msgids and measures them here: 5,781 msgids at 95% took 20 s through pg_trgm and 0.7 s by
// length. pg_trgm serves a run of a few msgids, whose spans would be read for little.
constexpr int MostByTrigrams = 16;

// A msgid's UTF-16 units counted in 64 buckets (saturating): an edit changes the count of at
// most one unit on each side, so two msgids whose counts differ by more than k on one side are
// more than k edits apart; merged buckets and saturated counts only lower that bound.
struct TUnitCounts
{
    std::array<uint8_t, 64> Counts{};
    int Total = 0;

    explicit TUnitCounts(QStringView text)
    {
        for (const QChar unit : text) {
            uint8_t& count = Counts[(unit.unicode() + (unit.unicode() >> 6)) & 63];
            if (count < 255)
                ++count;
        }
        for (const uint8_t count : Counts)
            Total += count;
    }
    // The fewest edits that can turn one into the other: the larger of the counts one holds
    // beyond the other and those it lacks, from their sum and their difference.
    int LeastEdits(const TUnitCounts& other) const
    {
        int apart = 0;
        for (size_t at = 0; at < Counts.size(); ++at)
            apart += std::abs(int(Counts[at]) - int(other.Counts[at]));
        return (apart + std::abs(Total - other.Total)) / 2;
    }
};

// Which of others (sorted by length) are within threshold of one of msgids by edit distance,
// as the local store's Near measures it: only those can be its near match.
std::vector<bool> WithinThreshold(const QStringList& msgids, const QStringList& others,
                                  int threshold)
{
    std::vector<TUnitCounts> otherCounts;
    otherCounts.reserve(size_t(others.size()));
    std::vector<int> lengths;
    lengths.reserve(size_t(others.size()));
    for (const QString& other : others) {
        otherCounts.emplace_back(other);
        lengths.push_back(int(other.size()));
    }
    // Each thread marks its own, merged at the end: every pair is measured, so the outcome does
    // not depend on how the msgids were shared out.
    const int threads =
        int(std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, msgids.size() / 16 + 1));
    std::vector<std::vector<bool>> found(size_t(threads), std::vector<bool>(lengths.size()));
    const auto measure = [&](int thread) {
        std::vector<bool>& mine = found[size_t(thread)];
        for (qsizetype at = thread; at < msgids.size(); at += threads) {
            const QString& msgid = msgids[at];
            const int length = int(msgid.size());
            const TUnitCounts counts(msgid);
            const TEditPattern pattern(msgid);
            const auto from = std::lower_bound(lengths.begin(), lengths.end(),
                                               length - MostEdits(length, threshold));
            const auto to =
                std::upper_bound(from, lengths.end(), int(qint64(length) * 100 / threshold));
            for (auto other = from; other != to; ++other) {
                const size_t index = size_t(other - lengths.begin());
                if (mine[index])
                    continue;
                const int edits = MostEdits(std::max(length, *other), threshold);
                if (std::abs(length - *other) > edits ||
                    counts.LeastEdits(otherCounts[index]) > edits)
                    continue;
                const QString& text = others[qsizetype(index)];
                const int distance = pattern.Usable() ? pattern.Distance(text, edits)
                                                      : BoundedEditDistance(msgid, text, edits);
                if (distance <= edits)
                    mine[index] = true;
            }
        }
    };
    std::vector<std::thread> workers;
    for (int thread = 1; thread < threads; ++thread)
        workers.emplace_back(measure, thread);
    measure(0);
    for (std::thread& worker : workers)
        worker.join();
    std::vector<bool> within(lengths.size());
    for (const std::vector<bool>& mine : found)
        for (size_t at = 0; at < mine.size(); ++at)
            if (mine[at])
                within[at] = true;
    return within;
}

std::unique_ptr<TLoadedLookup> EmptyView()
{
    return TLoadedLookup::FromBlock(TLookupBuilder().Build({}));
}

class TTeamLookup final : public TMemoryLookup
{
public:
    TTeamLookup(std::shared_ptr<TTeamConnection> connection, const TMemorySelection& selection,
                const QString& keptFolder)
        : FConnection(std::move(connection)), FKeptFolder(keptFolder)
    {
        if (selection.TargetLanguage.isEmpty())
            return;
        FLanguages = LanguageFolders(selection.TargetLanguage);
        QList<int> kinds{File};
        if (selection.Saved)
            kinds.append(Saved);
        QStringList kindNames;
        for (const int kind : kinds)
            kindNames.append(QString::number(kind));
        FSelection = {TeamArray(FLanguages), selection.SourceLanguage.section(u'_', 0, 0).toUtf8(),
                      QByteArray('{' + kindNames.join(u',').toUtf8() + '}'),
                      selection.Files ? TTeamParameter(TeamArray(*selection.Files)) : std::nullopt};
        QStringList named = selection.Files.value_or(QStringList());
        named.sort();
        FSelectionKey = QStringList{FLanguages.join(u','), QString::fromUtf8(*FSelection[1]),
                                    kindNames.join(u','),
                                    selection.Files ? named.join(u'\n') : QStringLiteral("*")}
                            .join(u'\t')
                            .toUtf8();
        try {
            FConnection->Use([&] {
                // The whole selection, brought up to date, when it is kept on this machine.
                if (!FKeptFolder.isEmpty()) {
                    std::optional<int> counted;
                    FView = KeptTeamLookup(*FConnection, FKeptFolder,
                                           FConnection->Name().toUtf8() + '\t' + FSelectionKey,
                                           FSelection, FLanguages.front(), counted);
                    if (FView)
                        return;
                    if (counted) {
                        FCount = *counted;
                        return;
                    }
                }
                const QByteArray sql = QByteArray("SELECT count(*) FROM quillbridge_records r "
                                                  "JOIN quillbridge_sources s ON s.id = r.source "
                                                  "WHERE ") +
                                       TeamSelected;
                FCount = int(FConnection->Execute(sql.constData(), FSelection).Integer(0, 0));
            });
        } catch (const ETeamError& error) {
            FView.reset();
            FProblems.append(error.Message());
        }
    }

    void Prepare(const QStringList& msgids, int nearThreshold) override;

    std::optional<TMemoryMatch> Exact(const std::optional<QString>& context, const QString& msgid,
                                      const QString& msgidPlural, int forms) const override
    {
        return FView ? FView->Exact(context, msgid, msgidPlural, forms) : std::nullopt;
    }
    std::optional<TMemoryMatch> Near(const QString& msgid, const QString& msgidPlural, int forms,
                                     int threshold) const override
    {
        return FView ? FView->Near(msgid, msgidPlural, forms, threshold) : std::nullopt;
    }
    int Count() const override { return FView ? FView->Count() : FCount; }
    QStringList Problems() const override { return FProblems; }

private:
    QStringList Candidates(const QStringList& wanted, int threshold);
    void Load(const QStringList& msgids, TLookupBuilder& builder);

    std::shared_ptr<TTeamConnection> FConnection;
    QString FKeptFolder;
    QStringList FLanguages;
    std::vector<TTeamParameter> FSelection;
    QByteArray FSelectionKey;
    int FCount = 0;
    QStringList FProblems;
    std::unique_ptr<TLoadedLookup> FView;
};

// The msgids that may be within threshold of msgids: for each one, those of a feasible length
// that share enough trigrams with it for pg_trgm, the most similar first; or, where trigrams
// cannot tell, every one of a feasible length that is within threshold by edit distance.
QStringList TTeamLookup::Candidates(const QStringList& wanted, int threshold)
{
    // A msgid too short for one edit within the threshold, even against the longest feasible
    // one, has no near match but itself, which is loaded anyway.
    QStringList msgids;
    for (const QString& msgid : wanted)
        if (MostEdits(int(qint64(msgid.size()) * 100 / threshold), threshold) > 0)
            msgids.append(msgid);
    if (msgids.isEmpty())
        return {};
    const bool byTrigrams = msgids.size() <= MostByTrigrams;
    std::optional<TTeamResult> counts;
    if (byTrigrams)
        counts.emplace(FConnection->Execute(
            "SELECT coalesce(array_length(show_trgm(m), 1), 0) FROM unnest($1::text[]) WITH "
            "ORDINALITY AS q(m, n) ORDER BY n",
            {TeamArray(msgids)}));
    struct TBand
    {
        QStringList Msgids;
        QStringList Shortest;
        QStringList Longest;
    };
    std::map<int, TBand> bands;
    // The msgids searched by length alone, and their lengths.
    QStringList byLength;
    std::vector<std::pair<int, int>> spans;
    for (int at = 0; at < msgids.size(); ++at) {
        const int trigrams = byTrigrams ? int(counts->Integer(at, 0)) : 0;
        const int length = int(msgids[at].size());
        const int shortest = length - MostEdits(length, threshold);
        const int longest = int(qint64(length) * 100 / threshold);
        const double least = LeastTrigramSimilarity(trigrams, longest, threshold);
        // A msgid without letters or digits ("%s: %s") has no trigram that pg_trgm indexes.
        if (trigrams == 0 || least < LowestThreshold) {
            byLength.append(msgids[at]);
            spans.emplace_back(shortest, longest);
            continue;
        }
        TBand& band = bands[int(std::floor(least / ThresholdStep))];
        band.Msgids.append(msgids[at]);
        band.Shortest.append(QString::number(shortest));
        band.Longest.append(QString::number(longest));
    }
    QStringList found;
    // Every msgid of their lengths, of which only those within the threshold by edit distance
    // are loaded: a long msgid's span holds most of the memory.
    QStringList spanned;
    QSet<QString> spannedSeen;
    std::sort(spans.begin(), spans.end());
    for (std::size_t at = 0; at < spans.size();) {
        // Overlapping lengths are one query.
        auto [shortest, longest] = spans[at];
        for (++at; at < spans.size() && spans[at].first <= longest + 1; ++at)
            longest = std::max(longest, spans[at].second);
        const QByteArray sql =
            QByteArray("SELECT r.msgid FROM quillbridge_records r JOIN "
                       "quillbridge_sources s ON s.id = r.source WHERE r.units BETWEEN $5 AND $6 "
                       "AND ") +
            TeamSelected;
        std::vector<TTeamParameter> parameters = FSelection;
        parameters.push_back(QByteArray::number(shortest));
        parameters.push_back(QByteArray::number(longest));
        const TTeamResult rows = FConnection->Execute(sql.constData(), parameters);
        // Told apart here: the server sorts them for DISTINCT, on disk for a large memory.
        for (int row = 0; row < rows.Rows(); ++row) {
            QString msgid = rows.Text(row, 0);
            if (!spannedSeen.contains(msgid)) {
                spannedSeen.insert(msgid);
                spanned.append(std::move(msgid));
            }
        }
    }
    std::stable_sort(spanned.begin(), spanned.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });
    const std::vector<bool> within = WithinThreshold(byLength, spanned, threshold);
    for (qsizetype at = 0; at < spanned.size(); ++at)
        if (within[size_t(at)])
            found.append(spanned[at]);
    const QByteArray sql =
        QByteArray("SELECT q.n, c.msgid FROM unnest($5::text[], $6::int[], $7::int[]) WITH "
                   "ORDINALITY AS q(msgid, shortest, longest, n) CROSS JOIN LATERAL (SELECT "
                   "r.msgid FROM "
                   "quillbridge_records r JOIN quillbridge_sources s ON s.id = r.source WHERE "
                   "r.msgid % q.msgid AND r.msgid <> q.msgid AND ") +
        TeamSelected +
        " AND r.units BETWEEN q.shortest AND q.longest GROUP BY r.msgid ORDER BY "
        "similarity(r.msgid, q.msgid) DESC LIMIT " +
        QByteArray::number(CandidatesPerMsgid) + ") c";
    for (const auto& [step, band] : bands) {
        // A little under the bound, so that a similarity on it is not lost to float rounding.
        const double limit = std::max(0.0, step * ThresholdStep - 0.001);
        FConnection->Execute("SELECT set_config('pg_trgm.similarity_threshold', $1, true)",
                             {QByteArray::number(limit, 'f', 3)});
        std::vector<TTeamParameter> parameters = FSelection;
        parameters.push_back(TeamArray(band.Msgids));
        parameters.push_back('{' + band.Shortest.join(u',').toUtf8() + '}');
        parameters.push_back('{' + band.Longest.join(u',').toUtf8() + '}');
        const TTeamResult rows = FConnection->Execute(sql.constData(), parameters);
        // Most of those pg_trgm finds similar are too many edits away to be a near match.
        for (int row = 0; row < rows.Rows(); ++row) {
            const QString& msgid = band.Msgids[qsizetype(rows.Integer(row, 0) - 1)];
            const QString candidate = rows.Text(row, 1);
            const int edits = MostEdits(int(std::max(msgid.size(), candidate.size())), threshold);
            if (BoundedEditDistance(msgid, candidate, edits) <= edits)
                found.append(candidate);
        }
    }
    return found;
}

// Every record of msgids that the selection takes, in the order they were written, as the
// local store reads them (the first read wins among equals). Each msgid is looked up through
// the index of its hash: left to itself, the planner, which takes md5 to cost nothing, hashes
// every record's msgid once a few hundred are asked for.
void TTeamLookup::Load(const QStringList& msgids, TLookupBuilder& builder)
{
    const QByteArray sql =
        QByteArray("SELECT s.kind, s.path, r.target_language, r.has_context, r.context, r.msgid, "
                   "r.msgid_plural, r.forms, r.form_count FROM unnest($5::text[]) m CROSS JOIN "
                   "LATERAL (SELECT * FROM quillbridge_records WHERE md5(msgid) = md5(m) AND "
                   "msgid = m OFFSET 0) r JOIN quillbridge_sources s ON s.id = r.source WHERE ") +
        TeamSelected + " ORDER BY r.id";
    std::vector<TTeamParameter> parameters = FSelection;
    parameters.push_back(TeamArray(msgids));
    const TTeamResult rows = FConnection->Execute(sql.constData(), parameters);
    const QString language = FLanguages.front();
    for (int row = 0; row < rows.Rows(); ++row) {
        std::optional<QString> context;
        if (rows.Boolean(row, 3))
            context = rows.Text(row, 4);
        builder.Add(context, rows.Text(row, 5), rows.Text(row, 6), rows.Bytes(row, 7),
                    int(rows.Integer(row, 8)), rows.Integer(row, 0) == Saved,
                    rows.Text(row, 2) == language ? 0 : 1, rows.Text(row, 1));
    }
}

void TTeamLookup::Prepare(const QStringList& msgids, int nearThreshold)
{
    // A kept view holds the whole selection already.
    if (FView)
        return;
    FView = EmptyView();
    if (FLanguages.isEmpty() || FCount == 0)
        return;
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& msgid : msgids)
        if (!msgid.isEmpty() && !seen.contains(msgid)) {
            seen.insert(msgid);
            wanted.append(msgid);
        }
    if (wanted.isEmpty())
        return;
    TLookupBuilder builder;
    try {
        FConnection->Use([&] {
            builder = TLookupBuilder();
            // One snapshot for every statement of the view.
            TTeamTransaction transaction(*FConnection,
                                         "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            QStringList all = wanted;
            if (nearThreshold < 100)
                for (const QString& candidate : Candidates(wanted, std::max(1, nearThreshold)))
                    if (!seen.contains(candidate)) {
                        seen.insert(candidate);
                        all.append(candidate);
                    }
            Load(all, builder);
            transaction.Commit();
        });
    } catch (const ETeamError& error) {
        FProblems.append(error.Message());
        return;
    }
    if (auto view = TLoadedLookup::FromBlock(builder.Build({})))
        FView = std::move(view);
}

} // namespace

const char* const TeamSelected =
    "r.target_language = ANY($1::text[]) AND split_part(r.source_language, '_', 1) = $2 AND "
    "s.kind = ANY($3::int[]) AND (s.kind <> 1 OR $4::text[] IS NULL OR s.named = ANY($4::text[]))";

double LeastTrigramSimilarity(int trigrams, int longest, int threshold)
{
    // pg_trgm's similarity is shared / (trigrams of one + trigrams of the other - shared), over
    // distinct trigrams. An edit changes the trigrams of at most three positions (a character
    // joins or splits a word at most once, and pg_trgm pads each word), so after k edits at
    // least trigrams - 3k of the msgid's remain and at most 3k new ones come: the similarity is
    // at least (trigrams - 3k) / (trigrams + 3k), k the most edits at the longest length.
    const int edits = 3 * MostEdits(longest, threshold);
    if (trigrams <= edits)
        return 0;
    return double(trigrams - edits) / double(trigrams + edits);
}

std::unique_ptr<TMemoryLookup> TeamLookup(std::shared_ptr<TTeamConnection> connection,
                                          const TMemorySelection& selection,
                                          const QString& keptFolder)
{
    return std::make_unique<TTeamLookup>(std::move(connection), selection, keptFolder);
}
