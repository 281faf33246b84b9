// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/MemoryStore.h"

#include "memory/MemoryDatabase.h"
#include "memory/MemoryFiles.h"
#include "memory/MemoryLookup.h"
#include "memory/MoReader.h"
#include "memory/PoReader.h"
#include "memory/SystemCatalogues.h"
#include "memory/TmxReader.h"
#include "memory/TmxWriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <sqlite3.h>

namespace {

// The numbers are stored in the kind column, and Files and RemoveFile spell File as a literal 1 in
// their SQL. Renumbering would make existing rows change kind and break those two queries.
enum TKind : int
{
    System = 0,
    File = 1,
    Saved = 2,
};

// Cuts at the first underscore: "pt_BR" gives "pt", and a name without one comes back whole.
QString Base(const QString& language)
{
    return language.section(u'_', 0, 0);
}

// Every write raises the generation, which the lookups kept beside the database are stamped
// with.
void NewGeneration(const TMemoryDatabase& database)
{
    // Callers run this inside their own transaction, before Commit, so the count moves together
    // with the rows or not at all. A write that left it out would let Lookup go on serving a view
    // of the old records.
    database.Execute("UPDATE state SET generation = generation + 1");
}

} // namespace

// The state behind the store and the two helpers its writers share. Known tells what was read
// before, and Write changes sources and records together. Both identify a source by kind, named,
// path and language, where named is the path the user gave, or the file's own path when there is
// none.
struct TMemoryStore::TData
{
    QString Path;
    QStringList Notices;
    std::unique_ptr<TMemoryDatabase> Database;

    // Throws the same type as a failed statement, so the callers' one catch turns both into a
    // message that names the memory's path.
    void RequireWritable() const
    {
        if (!Database->IsWritable())
            throw EMemoryDatabaseError(Database->Unavailable());
    }

    // The known sources of kind among languages, named named (any name when empty).
    QHash<QString, TKnown> Known(TKind kind, const QStringList& languages,
                                 const QString& named) const
    {
        // Keyed by path + "\n" + language, because the same path may be held for more than one
        // language. The importers look files up under the same key, and what they leave in the
        // hash goes to Write as gone.
        QHash<QString, TKnown> known;
        TMemoryStatement query(Database->Handle(),
                               "SELECT path, language, size, mtime FROM sources WHERE kind = ?1 "
                               "AND (?2 IS NULL OR named = ?2)");
        query.Bind(1, qint64(kind));
        // A null parameter makes the "?2 IS NULL" half of the condition true, which switches the
        // filter on named off.
        if (named.isEmpty())
            query.BindNull(2);
        else
            query.Bind(2, named);
        while (query.Step()) {
            if (languages.contains(query.Text(1)))
                known.insert(query.Text(0) + u'\n' + query.Text(1),
                             {query.Integer(2), query.Integer(3)});
        }
        return known;
    }

    // Replaces the sources written and drops the ones gone (path + "\n" + language), in one
    // transaction.
    void Write(TKind kind, const QString& named, const std::vector<TSourceWrite>& writes,
               const QStringList& gone) const
    {
        TMemoryTransaction transaction(*Database);
        sqlite3* handle = Database->Handle();
        TMemoryStatement find(handle, "SELECT id FROM sources WHERE kind = ?1 AND named = ?2 AND "
                                      "path = ?3 AND language = ?4");
        TMemoryStatement dropRecords(handle, "DELETE FROM records WHERE source = ?1");
        TMemoryStatement dropSource(handle, "DELETE FROM sources WHERE id = ?1");
        TMemoryStatement addSource(handle, "INSERT INTO sources(kind, named, path, language, "
                                           "size, mtime) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        TMemoryStatement addRecord(handle, "INSERT INTO records VALUES(?1, ?2, ?3, ?4, ?5, ?6, "
                                           "?7, ?8)");
        // Removes one source and its records, and does nothing when there is no such source. The
        // id is read before Reset, since a column can only be read while the statement stands on
        // its row, and Reset comes before the early return because the same statement serves the
        // next call.
        const auto drop = [&](const QString& path, const QString& language) {
            find.Bind(1, qint64(kind));
            // Must choose the same value as the insert below; otherwise the old row would not be
            // found and the source would be held twice.
            find.Bind(2, named.isEmpty() ? path : named);
            find.Bind(3, path);
            find.Bind(4, language);
            const bool found = find.Step();
            const qint64 id = found ? find.Integer(0) : 0;
            find.Reset();
            if (!found)
                return;
            dropRecords.Bind(1, id);
            dropRecords.Run();
            dropSource.Bind(1, id);
            dropSource.Run();
        };
        // Takes the key apart again: "/a/b.mo\npt_BR" gives the path "/a/b.mo" and the language
        // "pt_BR".
        for (const QString& key : gone)
            drop(key.section(u'\n', 0, 0), key.section(u'\n', 1));
        for (const TSourceWrite& write : writes) {
            // Dropping first makes this a replacement: records no longer in the file disappear
            // with the old row. For a source seen for the first time it finds nothing.
            drop(write.File.Path, write.Language);
            addSource.Bind(1, qint64(kind));
            addSource.Bind(2, named.isEmpty() ? write.File.Path : named);
            addSource.Bind(3, write.File.Path);
            addSource.Bind(4, write.Language);
            addSource.Bind(5, write.File.Size);
            addSource.Bind(6, write.File.Time);
            addSource.Run();
            // Has to be read before any record goes in, as each insert into records changes the
            // last rowid of the connection.
            const qint64 id = sqlite3_last_insert_rowid(handle);
            for (const TSourceRecord& record : write.Read.Records) {
                const TMemoryEntry& entry = record.Entry;
                addRecord.Bind(1, id);
                // A record that names its own languages keeps them, and the others take those of
                // the source. Lookup filters on these columns, not on the language in the sources
                // row.
                addRecord.Bind(2, record.SourceLanguage.isEmpty() ? write.SourceLanguage
                                                                  : record.SourceLanguage);
                addRecord.Bind(3, record.TargetLanguage.isEmpty() ? write.TargetLanguage
                                                                  : record.TargetLanguage);
                // No context is stored as NULL, which keeps it apart from a context that is the
                // empty string. The readers below test for NULL to restore the difference.
                if (entry.Context)
                    addRecord.Bind(4, *entry.Context);
                else
                    addRecord.BindNull(4);
                addRecord.Bind(5, entry.Msgid);
                addRecord.Bind(6, entry.MsgidPlural);
                addRecord.Bind(7, FormsBlob(entry.Forms));
                // The count is kept beside the blob so that Lookup can hand both to the builder
                // without splitting the forms.
                addRecord.Bind(8, qint64(entry.Forms.size()));
                addRecord.Run();
            }
        }
        NewGeneration(*Database);
        transaction.Commit();
    }
};

namespace {

// Finds nothing. Lookup returns it when the memory is closed, no target language is given, reading
// fails or the block is not accepted, so its callers never get a null pointer.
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

// Whether the database could be opened is not checked here; the methods that use it ask IsOpen or
// IsWritable first.
TMemoryStore::TMemoryStore(const QString& path) : FData(std::make_unique<TData>())
{
    FData->Path = path;
    FData->Database = std::make_unique<TMemoryDatabase>(path, FData->Notices);
}

// Defined here because TData is complete only in this file, and deleting it through the smart
// pointer needs the complete type.
TMemoryStore::~TMemoryStore() = default;

QString TMemoryStore::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quillbridge/memory.sqlite");
}

QString TMemoryStore::DefaultSystemRoot()
{
    // A variable that is set but empty counts as unset.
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

// Brings the System sources of a language in line with the catalogues installed under root. Only
// new or changed files are read, and the result counts only those, so a second call over an
// unchanged system reports 0 files and 0 records.
TMemoryImport TMemoryStore::IndexSystemCatalogues(const QString& root, const QString& language)
{
    TMemoryImport result;
    if (!FData->Database->IsOpen() || language.isEmpty())
        return result;
    try {
        const QStringList folders = LanguageFolders(language);
        QHash<QString, TKnown> known = FData->Known(System, folders, QString());
        std::vector<TSourceWrite> writes;
        for (const QString& folder : folders) {
            for (const TFoundFile& file : InstalledCatalogues(root, folder)) {
                if (TakeUnchanged(known, file.Path + u'\n' + folder, file))
                    continue;
                // Caught per file, so that one unreadable catalogue becomes a problem in the
                // result and the others are still taken. The counters follow the push_back, which
                // leaves a failed file out of them.
                try {
                    writes.push_back(
                        {file, folder, QStringLiteral("en"), folder, ReadMoFile(file.Path)});
                    ++result.Files;
                    result.Records += int(writes.back().Read.Records.size());
                } catch (const EQuillbridgeError& error) {
                    result.Problems.append(error.Message());
                }
            }
        }
        // What is left was read before and is gone now.
        if (writes.empty() && known.isEmpty())
            return result;
        // Asked only once there is something to change: a read-only memory that is up to date
        // gives no problem, and without a write the generation stays and the kept lookups remain
        // valid.
        FData->RequireWritable();
        // With an empty name, Write records each catalogue under its own path.
        FData->Write(System, QString(), writes, known.keys());
    } catch (const EMemoryDatabaseError& error) {
        result.Problems.append(
            QCoreApplication::translate("TMemoryStore", "%1: the memory cannot be written: %2")
                .arg(FData->Path, error.Message()));
    }
    return result;
}

// Reads what is found at path into File sources that all carry path as their named value, whatever
// their own paths are. Files lists by that value and RemoveFile deletes by it.
TMemoryImport TMemoryStore::ImportFile(const QString& path, const QString& sourceLanguage,
                                       const QString& targetLanguage)
{
    TMemoryImport result;
    if (!FData->Database->IsOpen()) {
        result.Problems.append(FData->Database->Unavailable());
        return result;
    }
    QString problem;
    const QList<TFoundFile> files = MemoryFilesAt(path, problem);
    if (!problem.isEmpty()) {
        result.Problems.append(problem);
        return result;
    }
    try {
        const QString source = sourceLanguage.isEmpty() ? QStringLiteral("en") : sourceLanguage;
        // Limited to this target language, so importing the same path for another language does
        // not count the earlier sources as gone.
        QHash<QString, TKnown> known = FData->Known(File, {targetLanguage}, path);
        std::vector<TSourceWrite> writes;
        for (const TFoundFile& file : files) {
            if (TakeUnchanged(known, file.Path + u'\n' + targetLanguage, file))
                continue;
            // A file that cannot be read keeps what the memory held of it.
            ReadSourceWrite(file, source, targetLanguage, writes, result);
        }
        // A file named before stays listed, even when it holds nothing or could not be read.
        if (writes.empty() && known.isEmpty() && Files().contains(path))
            return result;
        FData->RequireWritable();
        // Nothing was read and the path is not listed yet: a source without records takes its
        // place, so that Files returns it. No real file has a size of -1.
        if (writes.empty() && known.isEmpty())
            writes.push_back({{path, -1, -1}, targetLanguage, source, targetLanguage, {}});
        FData->Write(File, path, writes, known.keys());
    } catch (const EMemoryDatabaseError& error) {
        result.Problems.append(
            QCoreApplication::translate("TMemoryStore", "%1: the memory cannot be written: %2")
                .arg(FData->Path, error.Message()));
    }
    return result;
}

// Several rows can share one name, from different files or languages, so they are grouped and
// ordered by the lowest id among them. Replacing a source gives it a new row, which can move its
// name in the list.
QStringList TMemoryStore::Files() const
{
    QStringList files;
    if (!FData->Database->IsOpen())
        return files;
    try {
        TMemoryStatement query(FData->Database->Handle(),
                               "SELECT named FROM sources WHERE kind = 1 GROUP BY named ORDER BY "
                               "min(id)");
        while (query.Step())
            files.append(query.Text(0));
    } catch (const EMemoryDatabaseError& error) {
        // Possible in a const method because the notices lie behind the FData pointer. The names
        // read before the failure are still returned.
        FData->Notices.append(error.Message());
    }
    return files;
}

void TMemoryStore::RemoveFile(const QString& path)
{
    if (!FData->Database->IsWritable())
        return;
    try {
        TMemoryTransaction transaction(*FData->Database);
        // Records go first, since the subquery finds them through the sources rows. In the other
        // order it would match nothing and the records would stay without a source.
        TMemoryStatement records(FData->Database->Handle(),
                                 "DELETE FROM records WHERE source IN (SELECT id FROM sources "
                                 "WHERE kind = 1 AND named = ?1)");
        records.Bind(1, path);
        records.Run();
        TMemoryStatement sources(FData->Database->Handle(),
                                 "DELETE FROM sources WHERE kind = 1 AND named = ?1");
        sources.Bind(1, path);
        sources.Run();
        NewGeneration(*FData->Database);
        transaction.Commit();
    } catch (const EMemoryDatabaseError& error) {
        FData->Notices.append(
            QCoreApplication::translate("TMemoryStore", "%1: the memory cannot be written: %2")
                .arg(FData->Path, error.Message()));
    }
}

// Parses the PO text and passes its entries to LearnSavedEntries. Files and Records tell what was
// read from the text and are set before anything is written; an empty target language falls back
// to the one found in the text.
TMemoryImport TMemoryStore::LearnSaved(const QString& file, const QByteArray& poText,
                                       const QString& sourceLanguage, const QString& targetLanguage,
                                       const std::function<bool(const TMemoryEntry&)>& keep)
{
    TMemoryImport result;
    try {
        const TSavedEntries read = SavedEntries(poText, file, keep);
        const std::vector<TMemoryEntry>& entries = read.Entries;
        result.Files = 1;
        result.Records = int(entries.size());
        // LearnSavedEntries reports through Notices instead of throwing, so the size before the
        // call marks where its messages begin. With 2 notices before and 1 added, mid(2) copies
        // just the new one, which also stays in Notices.
        const int before = int(FData->Notices.size());
        LearnSavedEntries(file, entries,
                          sourceLanguage.isEmpty() ? QStringLiteral("en") : sourceLanguage,
                          targetLanguage.isEmpty() ? read.Language : targetLanguage);
        result.Problems = FData->Notices.mid(before);
    } catch (const EQuillbridgeError& error) {
        result.Problems.append(error.Message());
    }
    return result;
}

// Replaces what was saved earlier for this file and target language. The source row is written
// even if no entry qualifies, so the old records go in that case too.
void TMemoryStore::LearnSavedEntries(const QString& file, const std::vector<TMemoryEntry>& entries,
                                     const QString& sourceLanguage, const QString& targetLanguage)
{
    if (!FData->Database->IsWritable()) {
        FData->Notices.append(FData->Database->Unavailable());
        return;
    }
    try {
        // The entries come from the caller and not from a file that was found, hence size 0 and
        // the current time. Known is not asked about Saved sources, so neither value is compared
        // with a file.
        TSourceWrite write{{file, 0, QDateTime::currentMSecsSinceEpoch()},
                           targetLanguage,
                           sourceLanguage,
                           targetLanguage,
                           {}};
        for (const TMemoryEntry& entry : entries) {
            // An empty msgid is the header entry of a PO file, not a message, and an entry without
            // forms has no translation to offer.
            if (!entry.Msgid.isEmpty() && !entry.Forms.isEmpty())
                write.Read.Records.push_back({entry, {}, {}});
        }
        // The list of gone sources is empty, so entries saved from the same file for another
        // language stay.
        FData->Write(Saved, file, {write}, {});
    } catch (const EMemoryDatabaseError& error) {
        FData->Notices.append(
            QCoreApplication::translate("TMemoryStore", "%1: the memory cannot be written: %2")
                .arg(FData->Path, error.Message()));
    }
}

void TMemoryStore::Clear()
{
    if (!FData->Database->IsWritable())
        return;
    try {
        TMemoryTransaction transaction(*FData->Database);
        // The state row is left alone: its generation has to go on rising for older stamps to be
        // refused.
        FData->Database->Execute("DELETE FROM records; DELETE FROM sources");
        NewGeneration(*FData->Database);
        transaction.Commit();
        // The kept lookups would no longer serve: their space is given back too.
        const QFileInfo database(FData->Path);
        // Runs after the commit, so a failed clearing leaves the views in place. The pattern has
        // to match the names that Lookup gives them, such as "memory.sqlite.lookup-" and 16 hex
        // digits.
        QDir folder = database.absoluteDir();
        for (const QString& kept :
             folder.entryList({database.fileName() + QStringLiteral(".lookup-*")}, QDir::Files))
            folder.remove(kept);
    } catch (const EMemoryDatabaseError& error) {
        FData->Notices.append(
            QCoreApplication::translate("TMemoryStore", "%1: the memory cannot be written: %2")
                .arg(FData->Path, error.Message()));
    }
}

// Has no catch of its own: a failing query reaches the caller as an exception and no file is
// written. With a closed memory the file is written without records and the result is 0.
int TMemoryStore::ExportTmx(const QString& file) const
{
    std::vector<TSourceRecord> records;
    if (FData->Database->IsOpen()) {
        // One unit per message and translation, however many sources hold it.
        TMemoryStatement query(FData->Database->Handle(),
                               "SELECT source_language, target_language, context, msgid, "
                               "msgid_plural, forms FROM records GROUP BY source_language, "
                               "target_language, context, msgid, msgid_plural, forms ORDER BY "
                               "min(rowid)");
        while (query.Step()) {
            TSourceRecord record;
            record.SourceLanguage = query.Text(0);
            record.TargetLanguage = query.Text(1);
            // Grouping treats NULL contexts as equal, so a message without context that three
            // sources hold comes out once, still without one.
            if (!query.IsNull(2))
                record.Entry.Context = query.Text(2);
            record.Entry.Msgid = query.Text(3);
            record.Entry.MsgidPlural = query.Text(4);
            record.Entry.Forms = FormsOf(query.Bytes(5));
            records.push_back(std::move(record));
        }
    }
    WriteTmxFile(file, records);
    return int(records.size());
}

// Counts rows, so a translation held by two sources counts twice, unlike in ExportTmx. An error
// gives 0 and leaves no notice.
int TMemoryStore::RecordCount() const
{
    if (!FData->Database->IsOpen())
        return 0;
    try {
        TMemoryStatement query(FData->Database->Handle(), "SELECT count(*) FROM records");
        return query.Step() ? int(query.Integer(0)) : 0;
    } catch (const EMemoryDatabaseError&) {
        return 0;
    }
}

// Serves the kept view when its stamp still fits. Otherwise it reads the selected records through
// TLookupBuilder, makes a lookup of the block and tries to keep that block for the next run.
std::unique_ptr<TMemoryLookup> TMemoryStore::Lookup(const TMemorySelection& selection) const
{
    if (!FData->Database->IsOpen() || selection.TargetLanguage.isEmpty())
        return std::make_unique<TEmptyLookup>();
    const QStringList languages = LanguageFolders(selection.TargetLanguage);
    // Unset means every imported file, while an empty set means none of them.
    std::optional<QSet<QString>> files;
    if (selection.Files)
        files = QSet<QString>(selection.Files->begin(), selection.Files->end());
    // Kept as UTF-8 to be compared with the bytes of each row directly. Only the base counts, so
    // "en_US" and "en_GB" select the same records and share a view.
    const QByteArray sourceBase = Base(selection.SourceLanguage).toUtf8();
    const QByteArray language = languages.front().toUtf8();
    TLookupBuilder builder;
    QString cache;
    QByteArray stamp;
    try {
        // The view of the last run with the same selection serves while the memory is unchanged.
        QStringList named = files ? QStringList(files->begin(), files->end()) : QStringList();
        // A QSet has no fixed order. Unsorted, the same files could give another key and miss the
        // kept view.
        named.sort();
        // Must hold everything that decides which records are taken, or two different selections
        // would share a view. The "*" keeps "no restriction" apart from an empty list of files.
        const QString key =
            QStringList{languages.join(u','), QString::fromUtf8(sourceBase),
                        QString::number(selection.System), QString::number(selection.Saved),
                        files ? named.join(u'\n') : QStringLiteral("*")}
                .join(u'\t');
        const QByteArray digest =
            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
        // One read transaction: the generation, the sources and the records of one moment.
        struct TReading
        {
            const TMemoryDatabase& Database;
            explicit TReading(const TMemoryDatabase& database) : Database(database)
            {
                // A plain BEGIN is deferred: the moment that is read is fixed by the first SELECT,
                // the one for the generation.
                Database.Execute("BEGIN");
            }
            // Also runs on the early return and on an exception. The statements are declared after
            // this object and so are destroyed before it, which ends their reads ahead of the
            // COMMIT. The result is ignored because a destructor must not throw.
            ~TReading() { sqlite3_exec(Database.Handle(), "COMMIT", nullptr, nullptr, nullptr); }
        } reading(*FData->Database);
        TMemoryStatement state(FData->Database->Handle(), "SELECT generation, identity FROM state");
        if (!state.Step())
            throw EMemoryDatabaseError(
                QCoreApplication::translate("TMemoryStore", "the memory's state is missing"));
        // Any write changes the stamp: a view kept at generation 41 is refused once the memory is
        // at 42. The file name below holds only 16 of the digest's 40 digits, so the whole digest
        // here tells apart selections that share them.
        stamp = state.Bytes(1) + ':' + QByteArray::number(state.Integer(0)) + ':' + digest + ':' +
                qVersion();
        cache = FData->Path + QStringLiteral(".lookup-") + QString::fromLatin1(digest.first(16));
        if (auto kept = TLoadedLookup::FromFile(cache, stamp))
            return kept;

        // The sources first (a few hundred), so that each record costs no string of its own.
        struct TTaken
        {
            QString Path;
            bool Saved = false;
        };
        // Holds only the sources the selection admits; a record whose source is missing here is
        // skipped below.
        QHash<qint64, TTaken> taken;
        TMemoryStatement sources(FData->Database->Handle(),
                                 "SELECT id, kind, named, path FROM sources");
        while (sources.Step()) {
            const int kind = int(sources.Integer(1));
            if ((kind == System && !selection.System) || (kind == Saved && !selection.Saved) ||
                (kind == File && files && !files->contains(sources.Text(2))))
                continue;
            taken.insert(sources.Integer(0), {sources.Text(3), kind == Saved});
        }
        TMemoryStatement query(FData->Database->Handle(),
                               "SELECT source, source_language, target_language, context, msgid, "
                               "msgid_plural, forms, form_count FROM records WHERE "
                               "target_language IN (?1, ?2) ORDER BY rowid");
        // Only the first and the last language are asked for, so the list must not be empty and a
        // middle entry would be left out. A list of one binds the same language twice.
        query.Bind(1, languages.front());
        query.Bind(2, languages.back());
        while (query.Step()) {
            const auto source = taken.constFind(query.Integer(0));
            if (source == taken.constEnd())
                continue;
            // A view owns no bytes, so it has to be used before the next Step. For "en_US" the
            // underscore is at 2 and first(2) gives "en"; a language without one is compared
            // whole.
            const QByteArrayView from = query.View(1);
            const qsizetype country = from.indexOf('_');
            if ((country < 0 ? from : from.first(country)) != sourceBase)
                continue;
            std::optional<QString> context;
            if (!query.IsNull(3))
                context = query.Text(3);
            // Rank 0 is the language asked for and 1 the other one, so with "pt_BR" wanted a "pt"
            // record gets 1.
            builder.Add(context, query.Text(4), query.Text(5), query.Bytes(6),
                        int(query.Integer(7)), source->Saved, query.View(2) == language ? 0 : 1,
                        source->Path);
        }
    } catch (const EMemoryDatabaseError& error) {
        FData->Notices.append(error.Message());
        return std::make_unique<TEmptyLookup>();
    }
    // The read transaction has ended by now, so building and writing the block do not hold it
    // open.
    auto lookup = TLoadedLookup::FromBlock(builder.Build(stamp));
    if (!lookup)
        return std::make_unique<TEmptyLookup>();
    // QSaveFile writes to a temporary file and puts it in place on commit, so another run cannot
    // map a half-written view. After a short write commit is not called, and whatever was kept
    // under this name stays.
    QSaveFile kept(cache);
    // A view that cannot be kept is built again by the next run.
    if (kept.open(QIODevice::WriteOnly)) {
        const QByteArray& block = lookup->Block();
        if (kept.write(block) == block.size())
            kept.commit();
    }
    return lookup;
}
