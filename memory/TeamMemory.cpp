// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TeamMemory.h"

#include "memory/MemoryFiles.h"
#include "memory/PoReader.h"
#include "memory/TeamConnection.h"
#include "memory/TeamLookup.h"
#include "memory/TmxWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QStandardPaths>

namespace {

// The kinds of source, numbered as the local store numbers them; this machine's installed
// catalogues (0) stay in the local store.
enum TKind : int
{
    // Files, RemoveFile and the listing check in ImportFile write this number into their SQL as
    // "kind = 1", and stored rows carry it, so it cannot be renumbered here alone.
    File = 1,
    // A path can be held under both kinds at once, since kind is part of the sources' unique key:
    // what was imported from it and what was saved to it are replaced and removed separately.
    Saved = 2,
};

QByteArray Number(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

// The columns of the records of one source, as arrays for one INSERT … SELECT FROM unnest. A
// message read twice (a TMX may hold it twice) is written once, with its last translation, as
// the key allows one.
struct TRecordColumns
{
    // Parallel lists: index i in each of the eight describes the same record. They must stay
    // equally long, since unnest fills a shorter array up with NULL, which the table's NOT NULL
    // columns refuse.
    QStringList SourceLanguages, TargetLanguages, HasContext, Contexts, Msgids, Plurals, Forms,
        FormCounts;

    void Add(const TSourceWrite& write)
    {
        // Maps a message's key to its index in the lists. It lives for one call, so duplicates are
        // folded within one write only; Write uses fresh columns for each source.
        QHash<QString, qsizetype> rows;
        for (const TSourceRecord& record : write.Read.Records) {
            const TMemoryEntry& entry = record.Entry;
            // A language the record names itself wins over that of the whole source.
            const QString from =
                record.SourceLanguage.isEmpty() ? write.SourceLanguage : record.SourceLanguage;
            const QString to =
                record.TargetLanguage.isEmpty() ? write.TargetLanguage : record.TargetLanguage;
            // The same parts as the unique index on quillbridge_records, less the source. The "1"
            // or "0" keeps a message without context apart from one whose context is empty, and
            // the separator keeps "ab", "c" from reading like "a", "bc".
            const QString key =
                QStringList{from,
                            to,
                            entry.Context ? QStringLiteral("1") : QStringLiteral("0"),
                            entry.Context.value_or(QString()),
                            entry.Msgid,
                            entry.MsgidPlural}
                    .join(QChar(0));
            const QString forms = QString::fromLatin1(TeamBytes(FormsBlob(entry.Forms)));
            const auto row = rows.constFind(key);
            // PostgreSQL refuses an ON CONFLICT DO UPDATE that would touch one row twice in a
            // statement, so a repeat must be folded here. Reading A, B, A gives indexes 0 and 1,
            // then overwrites Forms[0] and FormCounts[0]; the lists stay two long.
            if (row != rows.constEnd()) {
                Forms[*row] = forms;
                FormCounts[*row] = QString::number(entry.Forms.size());
                continue;
            }
            // Taken before the appends below, the size is the index this record is about to get.
            rows.insert(key, Msgids.size());
            SourceLanguages.append(from);
            TargetLanguages.append(to);
            HasContext.append(entry.Context ? QStringLiteral("t") : QStringLiteral("f"));
            // The column is NOT NULL, so a missing context is stored as empty text and only
            // has_context tells the two apart.
            Contexts.append(entry.Context.value_or(QString()));
            Msgids.append(entry.Msgid);
            Plurals.append(entry.MsgidPlural);
            Forms.append(forms);
            FormCounts.append(QString::number(entry.Forms.size()));
        }
    }
};

} // namespace

// The records written at once after which the statistics are gathered again.
constexpr qsizetype AnalyzedAfter = 1000;

struct TTeamMemory::TData
{
    // Shared with the views Lookup makes, which are handed the same pointer, so the connection
    // lasts as long as whichever needs it longest.
    std::shared_ptr<TTeamConnection> Connection;
    QString KeptFolder;
    // Mutable because const calls such as Files and RecordCount also record their failures here.
    mutable QStringList Notices;

    void Notice(const QString& sentence) const
    {
        // A server that stays away is said once, not once a call.
        if (Notices.isEmpty() || Notices.back() != sentence)
            Notices.append(sentence);
    }

    // Runs work on the connection; what fails is said in Notices() and in problems.
    bool Run(const std::function<void()>& work, QStringList* problems = nullptr) const
    {
        // Only ETeamError is turned into a notice; any other exception passes through to the
        // caller. Work that fills a result clears it first, so that running it again would not
        // double anything.
        try {
            Connection->Use(work);
            return true;
        } catch (const ETeamError& error) {
            Notice(error.Message());
            if (problems)
                problems->append(error.Message());
            return false;
        }
    }

    // Learns entries as saved to file, replacing what was learned from it; the problems met.
    QStringList Learn(const QString& file, const std::vector<TMemoryEntry>& entries,
                      const QString& sourceLanguage, const QString& targetLanguage) const
    {
        // A saved file is a single source whose name and path are both the file, keyed also by the
        // target language. Saving it again meets the same row and replaces its records, while a
        // save for another language gets a row of its own.
        TSourceWrite write{{file, 0, QDateTime::currentMSecsSinceEpoch()},
                           targetLanguage,
                           sourceLanguage,
                           targetLanguage,
                           {}};
        for (const TMemoryEntry& entry : entries) {
            // Skips the PO header, whose msgid is empty, and entries without a translation. The
            // empty languages make Add fall back to those of the write. When nothing is left the
            // write still goes ahead, and so clears what was learned before.
            if (!entry.Msgid.isEmpty() && !entry.Forms.isEmpty())
                write.Read.Records.push_back({entry, {}, {}});
        }
        QStringList problems;
        Run([&] { Write(Saved, file, {write}, {}); }, &problems);
        return problems;
    }

    QHash<QString, TKnown> Known(TKind kind, const QString& language, const QString& named) const
    {
        // Keyed by path + "\n" + language, the form ImportFile looks up and Write splits again. It
        // raises when the server fails, so it is to be called inside Run.
        QHash<QString, TKnown> known;
        const TTeamResult rows = Connection->Execute(
            "SELECT path, language, size, mtime FROM quillbridge_sources WHERE kind = $1 AND "
            "named = $2 AND language = $3",
            {Number(kind), Utf8(named), Utf8(language)});
        for (int row = 0; row < rows.Rows(); ++row)
            known.insert(rows.Text(row, 0) + u'\n' + rows.Text(row, 1),
                         {rows.Integer(row, 2), rows.Integer(row, 3)});
        return known;
    }

    // Replaces the sources written and drops the ones gone (path + "\n" + language), in one
    // transaction: a source's row is upserted first, which holds off another process writing
    // the same source until this one commits.
    void Write(TKind kind, const QString& named, const std::vector<TSourceWrite>& writes,
               const QStringList& gone) const
    {
        // Covers the deletions and all the writes: an error on any source leaves before Commit,
        // and none of them takes effect.
        TTeamTransaction transaction(*Connection);
        qsizetype written = 0;
        // "/po/de.po\nde" splits into the path "/po/de.po" and the language "de". The source's
        // records go with its row by ON DELETE CASCADE.
        for (const QString& key : gone)
            Connection->Execute("DELETE FROM quillbridge_sources WHERE kind = $1 AND named = $2 "
                                "AND path = $3 AND language = $4",
                                {Number(kind), Utf8(named), Utf8(key.section(u'\n', 0, 0)),
                                 Utf8(key.section(u'\n', 1))});
        for (const TSourceWrite& write : writes) {
            // DO UPDATE rather than DO NOTHING, since RETURNING gives the id of a row already
            // there only when it is updated. The writer is set by hand because its column default
            // applies to inserted rows alone, and the kept views rely on it to see what changed.
            const TTeamResult source = Connection->Execute(
                "INSERT INTO quillbridge_sources (kind, named, path, language, size, mtime) "
                "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (kind, named, path, language) DO "
                "UPDATE SET size = EXCLUDED.size, mtime = EXCLUDED.mtime, writer = "
                "pg_current_xact_id() RETURNING id",
                {Number(kind), Utf8(named), Utf8(write.File.Path), Utf8(write.Language),
                 Number(write.File.Size), Number(write.File.Time)});
            const QByteArray id = Utf8(source.Text(0, 0));
            // Without this, messages that are no longer in the file would stay under its source.
            Connection->Execute("DELETE FROM quillbridge_records WHERE source = $1", {id});
            TRecordColumns columns;
            columns.Add(write);
            // The source row remains without records, so the file is still listed and its size and
            // time are still known.
            if (columns.Msgids.isEmpty())
                continue;
            written += columns.Msgids.size();
            // The one id in $1 is repeated for every row of unnest, whose arrays must come in the
            // order of the column list. The conflict target has to repeat the expressions of the
            // unique index quillbridge_records_message, or PostgreSQL finds no index to match it.
            Connection->Execute(
                "INSERT INTO quillbridge_records (source, source_language, target_language, "
                "has_context, context, msgid, msgid_plural, forms, form_count) SELECT $1, * FROM "
                "unnest($2::text[], $3::text[], $4::boolean[], $5::text[], $6::text[], "
                "$7::text[], $8::bytea[], $9::int[]) ON CONFLICT (source, source_language, "
                "target_language, has_context, md5(context), md5(msgid), md5(msgid_plural)) DO "
                "UPDATE SET forms = EXCLUDED.forms, form_count = EXCLUDED.form_count, writer = "
                "pg_current_xact_id()",
                {id, TeamArray(columns.SourceLanguages), TeamArray(columns.TargetLanguages),
                 TeamArray(columns.HasContext), TeamArray(columns.Contexts),
                 TeamArray(columns.Msgids), TeamArray(columns.Plurals), TeamArray(columns.Forms),
                 TeamArray(columns.FormCounts)});
        }
        // Committed before the statistics are gathered, so that a failure there cannot undo the
        // import. The count runs over all sources of the call: 600 and 400 records together reach
        // the limit.
        transaction.Commit();
        // The planner chooses the lookups' indexes by the table's statistics: after a large
        // import they are brought up to date at once, not when autovacuum comes round. A
        // login that does not own the table is only warned, and the warning is not shown.
        if (written >= AnalyzedAfter)
            Connection->Execute("ANALYZE quillbridge_records");
    }
};

bool TTeamMemory::IsDatabaseUrl(const QString& text)
{
    // Only the prefix is compared, and case counts; whether the rest is a usable URL shows when
    // connecting.
    return text.startsWith(QLatin1String("postgresql://")) ||
           text.startsWith(QLatin1String("postgres://"));
}

QString TTeamMemory::DefaultKeptFolder()
{
    // The generic location has no application name in it, so every program that uses this class
    // shares one folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quillbridge");
}

TTeamMemory::TTeamMemory(const QString& url, const QString& keptFolder)
    : FData(std::make_unique<TData>())
{
    FData->Connection = std::make_shared<TTeamConnection>(url);
    FData->KeptFolder = keptFolder;
    // Empty work, run only to try the connection now, so that an unreachable server is in
    // Notices() as soon as the object exists.
    FData->Run([] {});
}

// Defined here because the unique_ptr needs the complete TData to delete it, and the header only
// declares it.
TTeamMemory::~TTeamMemory() = default;

bool TTeamMemory::IsReachable() const
{
    return FData->Connection->IsReachable();
}

QString TTeamMemory::Name() const
{
    return FData->Connection->Name();
}

const QStringList& TTeamMemory::Notices() const
{
    // A reference to the live list: later calls may add to it, and it ends with this object.
    return FData->Notices;
}

TMemoryImport TTeamMemory::ImportFile(const QString& path, const QString& sourceLanguage,
                                      const QString& targetLanguage)
{
    TMemoryImport result;
    QString problem;
    const QList<TFoundFile> files = MemoryFilesAt(path, problem);
    // Returns before the database is touched, so a path that cannot be listed does not make its
    // earlier sources look gone.
    if (!problem.isEmpty()) {
        result.Problems.append(problem);
        return result;
    }
    const QString source = sourceLanguage.isEmpty() ? QStringLiteral("en") : sourceLanguage;
    FData->Run(
        [&] {
            result = {};
            // Limited to this path and target language: importing a folder for "de" neither
            // compares nor drops what it gave for "fr".
            QHash<QString, TKnown> known = FData->Known(File, targetLanguage, path);
            std::vector<TSourceWrite> writes;
            for (const TFoundFile& file : files) {
                // The key must be built exactly as Known builds it. Whatever is still in known
                // after the loop is handed to Write as gone.
                if (TakeUnchanged(known, file.Path + u'\n' + targetLanguage, file))
                    continue;
                // A file that cannot be read keeps what the memory held of it.
                ReadSourceWrite(file, source, targetLanguage, writes, result);
            }
            if (writes.empty() && known.isEmpty()) {
                // A file named before stays listed, even when it holds nothing or could not
                // be read.
                const TTeamResult listed = FData->Connection->Execute(
                    "SELECT 1 FROM quillbridge_sources WHERE kind = 1 AND named = $1 LIMIT 1",
                    {Utf8(path)});
                if (listed.Rows() > 0)
                    return;
                // A source without records, standing for the path itself. No real file has a size
                // of -1, so this row cannot pass for one already read.
                writes.push_back({{path, -1, -1}, targetLanguage, source, targetLanguage, {}});
            }
            FData->Write(File, path, writes, known.keys());
        },
        &result.Problems);
    return result;
}

QStringList TTeamMemory::Files() const
{
    QStringList files;
    FData->Run([&] {
        files.clear();
        // A folder has one source per file and language, hence the grouping. An upsert keeps a
        // source's id, so importing a file again does not move its name in the order.
        const TTeamResult rows = FData->Connection->Execute(
            "SELECT named FROM quillbridge_sources WHERE kind = 1 GROUP BY named ORDER BY "
            "min(id)");
        for (int row = 0; row < rows.Rows(); ++row)
            files.append(rows.Text(row, 0));
    });
    return files;
}

void TTeamMemory::RemoveFile(const QString& path)
{
    // Drops the name in all its target languages, but leaves what was learned from saves of the
    // same path, which is of the other kind.
    FData->Run([&] {
        // Its records go with it (ON DELETE CASCADE).
        FData->Connection->Execute("DELETE FROM quillbridge_sources WHERE kind = 1 AND named = $1",
                                   {Utf8(path)});
    });
}

TMemoryImport TTeamMemory::LearnSaved(const QString& file, const QByteArray& poText,
                                      const QString& sourceLanguage, const QString& targetLanguage,
                                      const std::function<bool(const TMemoryEntry&)>& keep)
{
    TMemoryImport result;
    // Text that cannot be read ends in the catch below before Learn is called, so the file's
    // earlier records stay.
    try {
        const TSavedEntries read = SavedEntries(poText, file, keep);
        const std::vector<TMemoryEntry>& entries = read.Entries;
        result.Files = 1;
        result.Records = int(entries.size());
        // Without a given target language the one read from the PO text is used; without a source
        // language, "en".
        result.Problems = FData->Learn(
            file, entries, sourceLanguage.isEmpty() ? QStringLiteral("en") : sourceLanguage,
            targetLanguage.isEmpty() ? read.Language : targetLanguage);
    } catch (const EQuillbridgeError& error) {
        result.Problems.append(error.Message());
    }
    return result;
}

void TTeamMemory::LearnSavedEntries(const QString& file, const std::vector<TMemoryEntry>& entries,
                                    const QString& sourceLanguage, const QString& targetLanguage)
{
    // The problems are not returned here and can be read in Notices(). Unlike in LearnSaved, the
    // languages are passed on as given, without defaults.
    FData->Learn(file, entries, sourceLanguage, targetLanguage);
}

void TTeamMemory::Clear()
{
    // Empties both kinds of source for everyone who uses the database. The schema version and the
    // identity stay, so nothing is migrated again.
    FData->Run([&] {
        TTeamTransaction transaction(*FData->Connection);
        FData->Connection->Execute("DELETE FROM quillbridge_records");
        FData->Connection->Execute("DELETE FROM quillbridge_sources");
        transaction.Commit();
    });
}

int TTeamMemory::ExportTmx(const QString& file) const
{
    std::vector<TSourceRecord> records;
    FData->Run([&] {
        records.clear();
        // One unit per message and translation, however many sources hold it.
        const TTeamResult rows = FData->Connection->Execute(
            "SELECT source_language, target_language, has_context, context, msgid, "
            "msgid_plural, forms FROM quillbridge_records GROUP BY source_language, "
            "target_language, has_context, context, msgid, msgid_plural, forms ORDER BY "
            "min(id)");
        for (int row = 0; row < rows.Rows(); ++row) {
            TSourceRecord record;
            record.SourceLanguage = rows.Text(row, 0);
            record.TargetLanguage = rows.Text(row, 1);
            // The reverse of Add: the context stays unset unless has_context says otherwise, so an
            // empty context survives the export as a context.
            if (rows.Boolean(row, 2))
                record.Entry.Context = rows.Text(row, 3);
            record.Entry.Msgid = rows.Text(row, 4);
            record.Entry.MsgidPlural = rows.Text(row, 5);
            record.Entry.Forms = FormsOf(rows.Bytes(row, 6));
            records.push_back(std::move(record));
        }
    });
    WriteTmxFile(file, records);
    // Counts units after grouping, so it can be lower than RecordCount(), which counts a message
    // once for each source.
    return int(records.size());
}

int TTeamMemory::RecordCount() const
{
    // Stays 0 when the server cannot be asked; IsReachable() tells that from an empty memory.
    int count = 0;
    FData->Run([&] {
        count = int(
            FData->Connection->Execute("SELECT count(*) FROM quillbridge_records").Integer(0, 0));
    });
    return count;
}

std::unique_ptr<TMemoryLookup> TTeamMemory::Lookup(const TMemorySelection& selection) const
{
    // Not wrapped in Run: the view reports what fails in its own Problems(), not in this memory's
    // Notices().
    return TeamLookup(FData->Connection, selection, FData->KeptFolder);
}
