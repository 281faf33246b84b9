// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TeamKeptLookup.h"

#include "memory/MemoryLookup.h"
#include "memory/TeamKeptView.h"
#include "memory/TeamLookup.h"

#include <algorithm>
#include <QByteArrayList>
#include <QRegularExpression>
#include <QSet>

namespace {

// The most records of a selection kept on this machine: beyond, a run fetches only what can
// match its msgids, rather than holding a copy of a memory that large in memory and on disk.
constexpr int MostKept = 500000;

enum TKind : int
{
    Saved = 2,
};

// The columns of a kept record, as RecordAt reads them.
constexpr const char* KeptColumns =
    "SELECT r.id, r.source, s.kind, s.path, r.target_language, r.has_context, r.context, "
    "r.msgid, r.msgid_plural, r.forms, r.form_count FROM quillbridge_records r JOIN "
    "quillbridge_sources s ON s.id = r.source WHERE ";

TTeamKeptRecord RecordAt(const TTeamResult& rows, int row)
{
    TTeamKeptRecord record;
    record.Id = rows.Integer(row, 0);
    record.SourceId = rows.Integer(row, 1);
    record.Saved = rows.Integer(row, 2) == Saved;
    record.Source = rows.Text(row, 3);
    record.TargetLanguage = rows.Text(row, 4);
    if (rows.Boolean(row, 5))
        record.Context = rows.Text(row, 6);
    record.Msgid = rows.Text(row, 7);
    record.MsgidPlural = rows.Text(row, 8);
    record.Forms = rows.Bytes(row, 9);
    record.FormCount = int(rows.Integer(row, 10));
    return record;
}

// Whether text is a pg_snapshot as the server writes it ("xmin:xmax:xip,…"), so that a kept
// file that went bad is not handed to the server to parse.
bool IsSnapshot(const QByteArray& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]+:[0-9]+:([0-9]+(,[0-9]+)*)?$"));
    return form.match(QString::fromLatin1(text)).hasMatch();
}

// What the server holds now beside a kept view and beside the last look of a run: whether each
// is of this database and its history, and the sources the selection takes and which of them
// were written since each; read in one statement, so in one snapshot, the look it gives.
struct TTeamSince
{
    TTeamLook Now;
    bool KeptUsable = false;
    bool LastUsable = false;
    QSet<qint64> WrittenSinceKept;
    bool WrittenSinceLast = false;
};

} // namespace

std::unique_ptr<TLoadedLookup> KeptTeamLookup(TTeamConnection& connection, const QString& folder,
                                              const QByteArray& key,
                                              const std::vector<TTeamParameter>& selection,
                                              const QString& language, std::optional<int>& counted)
{
    TTeamKeptView kept(folder, key);
    const bool read = kept.Read() && IsSnapshot(kept.Look().Snapshot);
    std::optional<TTeamLook> last = read ? kept.LastLook() : std::nullopt;
    if (last && !IsSnapshot(last->Snapshot))
        last.reset();
    const auto since = [&] {
        // A snapshot beyond the server's present is of another history (the database restored
        // into another cluster), whose transaction numbers say nothing here.
        const char* sql =
            "SELECT 0::bigint, coalesce((SELECT identity::text FROM quillbridge_identity) = $4 AND "
            "pg_snapshot_xmax($3::pg_snapshot) <= pg_snapshot_xmax(pg_current_snapshot()), false), "
            "coalesce((SELECT identity::text FROM quillbridge_identity) = $6 AND "
            "pg_snapshot_xmax($5::pg_snapshot) <= pg_snapshot_xmax(pg_current_snapshot()), false), "
            "(SELECT identity::text FROM quillbridge_identity), pg_current_snapshot()::text "
            "UNION ALL (SELECT id, coalesce(NOT pg_visible_in_snapshot(writer, $3::pg_snapshot), "
            "false), coalesce(NOT pg_visible_in_snapshot(writer, $5::pg_snapshot), false), NULL, "
            "NULL FROM quillbridge_sources s WHERE s.kind = ANY($1::int[]) AND (s.kind <> 1 OR "
            "$2::text[] IS NULL OR s.named = ANY($2::text[])) ORDER BY id)";
        const TTeamResult rows =
            connection.Execute(sql, {selection[2], selection[3],
                                     read ? TTeamParameter(kept.Look().Snapshot) : std::nullopt,
                                     read ? TTeamParameter(kept.Look().Identity) : std::nullopt,
                                     last ? TTeamParameter(last->Snapshot) : std::nullopt,
                                     last ? TTeamParameter(last->Identity) : std::nullopt});
        TTeamSince since;
        since.KeptUsable = read && rows.Boolean(0, 1);
        since.LastUsable = last && rows.Boolean(0, 2);
        since.Now.Identity = rows.Text(0, 3).toUtf8();
        since.Now.Snapshot = rows.Text(0, 4).toLatin1();
        for (int row = 1; row < rows.Rows(); ++row) {
            const qint64 source = rows.Integer(row, 0);
            since.Now.Sources.append(source);
            if (rows.Boolean(row, 1))
                since.WrittenSinceKept.insert(source);
            if (rows.Boolean(row, 2))
                since.WrittenSinceLast = true;
        }
        return since;
    };
    const auto unchanged = [&](const TTeamSince& since) {
        return since.KeptUsable && since.WrittenSinceKept.isEmpty() &&
               since.Now.Sources == kept.Look().Sources;
    };
    if (read) {
        // The common case, a memory unchanged since the view was kept, takes no transaction;
        // a block gone is built again from the kept records.
        const TTeamSince first = since();
        if (unchanged(first)) {
            if (auto view = kept.KeptLookup())
                return view;
        } else if (!first.LastUsable || first.WrittenSinceLast ||
                   first.Now.Sources != last->Sources) {
            kept.KeepLastLook(first.Now);
            return nullptr;
        }
    }

    TTeamTransaction transaction(connection, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const TTeamSince now = since();
    bool known = now.KeptUsable;
    std::vector<TTeamKeptRecord> records;
    if (known) {
        records = std::move(kept.Records());
        known = !kept.Look().Snapshot.isEmpty() && qint64(records.size()) == kept.Size();
    }
    if (known && !unchanged(now)) {
        const QSet<qint64> present(now.Now.Sources.begin(), now.Now.Sources.end());
        std::erase_if(records, [&](const TTeamKeptRecord& record) {
            return !present.contains(record.SourceId) ||
                   now.WrittenSinceKept.contains(record.SourceId);
        });
        if (!now.WrittenSinceKept.isEmpty()) {
            QByteArrayList ids;
            for (const qint64 source : now.WrittenSinceKept)
                ids.append(QByteArray::number(source));
            std::vector<TTeamParameter> parameters = selection;
            parameters.push_back('{' + ids.join(',') + '}');
            const QByteArray sql =
                QByteArray(KeptColumns) + "r.source = ANY($5::bigint[]) AND " + TeamSelected;
            const TTeamResult rows = connection.Execute(sql.constData(), parameters);
            for (int row = 0; row < rows.Rows(); ++row)
                records.push_back(RecordAt(rows, row));
            // The records of a source rewritten have ids of their own, after the others'.
            std::sort(
                records.begin(), records.end(),
                [](const TTeamKeptRecord& a, const TTeamKeptRecord& b) { return a.Id < b.Id; });
        }
    }
    if (!known) {
        records.clear();
        const QByteArray sql =
            QByteArray("SELECT count(*) FROM quillbridge_records r JOIN quillbridge_sources s ON "
                       "s.id = r.source WHERE ") +
            TeamSelected;
        const qint64 count = connection.Execute(sql.constData(), selection).Integer(0, 0);
        if (count > MostKept) {
            counted = int(count);
            transaction.Commit();
            return nullptr;
        }
        const QByteArray all = QByteArray(KeptColumns) + TeamSelected + " ORDER BY r.id";
        const TTeamResult rows = connection.Execute(all.constData(), selection);
        records.reserve(size_t(rows.Rows()));
        for (int row = 0; row < rows.Rows(); ++row)
            records.push_back(RecordAt(rows, row));
    }
    transaction.Commit();
    kept.Replace(std::move(records), now.Now);
    return kept.BuildLookup(language);
}
