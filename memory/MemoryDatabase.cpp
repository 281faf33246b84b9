// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/MemoryDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// The records and the sources they came from. A source is one file read: an installed catalogue
// (kind 0), a user's file (kind 1, named is the path the user gave, the file or its folder) or a
// destination a translator saved (kind 2); size and time tell when it must be read again. The
// forms of a record are its msgstr[i] in UTF-8, each ended by a NUL (no PO string holds one).
// Near matches are found by an index of the msgids' trigrams that a lookup builds in memory (and
// keeps beside the database for the next run, until the generation that every write raises
// changes; the identity tells a new database from one set aside): an FTS5 trigram table would be
// slower to fill and to query than that index.
constexpr const char* Schema = R"sql(
CREATE TABLE sources(
  id INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,
  path TEXT NOT NULL,
  named TEXT NOT NULL,
  language TEXT NOT NULL,
  size INTEGER NOT NULL,
  mtime INTEGER NOT NULL,
  UNIQUE(kind, named, path, language));
CREATE TABLE records(
  source INTEGER NOT NULL REFERENCES sources(id),
  source_language TEXT NOT NULL,
  target_language TEXT NOT NULL,
  context TEXT,
  msgid TEXT NOT NULL,
  msgid_plural TEXT NOT NULL,
  forms BLOB NOT NULL,
  form_count INTEGER NOT NULL);
CREATE INDEX records_source ON records(source);
CREATE INDEX records_language ON records(target_language);
CREATE TABLE state(generation INTEGER NOT NULL, identity TEXT NOT NULL);
INSERT INTO state VALUES(0, hex(randomblob(8)));
PRAGMA user_version = 1;
)sql";
static_assert(TMemoryDatabase::SchemaVersion == 1, "the schema's text sets user_version");

QString SqliteMessage(sqlite3* handle, int code)
{
    if (handle)
        return QString::fromUtf8(sqlite3_errmsg(handle));
    return QString::fromUtf8(sqlite3_errstr(code));
}

bool IsDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

TMemoryDatabase::TMemoryDatabase(const QString& path, QStringList& notices) : FPath(path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        FUnavailable =
            QCoreApplication::translate("TMemoryDatabase",
                                        "%1: cannot make the folder of the translation memory; "
                                        "the memory is not used")
                .arg(folder);
        notices.append(FUnavailable);
        return;
    }
    // A damaged file is set aside once; should the new one fail too, it is not used. While
    // another process makes the file or turns it to WAL, SQLite may answer "locked" without
    // waiting (its busy handler cannot wait out such a change): opening is tried again until
    // the busy timeout has passed.
    QElapsedTimer waited;
    waited.start();
    int setAside = 0;
    for (;;) {
        const bool last = waited.elapsed() >= BusyTimeoutMs;
        const TOpening opening = Open(notices, last);
        if (opening == TOpening::SetAside && ++setAside < 2)
            continue;
        if (opening != TOpening::Busy)
            return;
        sqlite3_sleep(20);
    }
}

TMemoryDatabase::~TMemoryDatabase()
{
    Close();
}

void TMemoryDatabase::Close()
{
    if (FHandle)
        sqlite3_close_v2(FHandle);
    FHandle = nullptr;
}

void TMemoryDatabase::Execute(const char* sql) const
{
    char* message = nullptr;
    const int code = sqlite3_exec(FHandle, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        const QString text =
            message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_free(message);
        throw EMemoryDatabaseError(text);
    }
}

TMemoryDatabase::TOpening TMemoryDatabase::Open(QStringList& notices, bool last)
{
    const QByteArray name = QFile::encodeName(FPath);
    int code = sqlite3_open_v2(name.constData(), &FHandle,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const auto fail = [&](int failed) {
        if ((failed & 0xff) == SQLITE_BUSY && !last) {
            Close();
            return TOpening::Busy;
        }
        FUnavailable =
            QCoreApplication::translate("TMemoryDatabase",
                                        "%1: the translation memory cannot be opened (%2); it is "
                                        "not used")
                .arg(FPath, SqliteMessage(FHandle, failed));
        notices.append(FUnavailable);
        Close();
        return TOpening::Failed;
    };
    if (code != SQLITE_OK)
        return fail(code);
    sqlite3_extended_result_codes(FHandle, 1);
    sqlite3_busy_timeout(FHandle, BusyTimeoutMs);
    FReadOnly = sqlite3_db_readonly(FHandle, "main") == 1;

    // The first read shows a file that is no database; the version and the tables, one of
    // another schema.
    int version = 0;
    int tables = 0;
    try {
        TMemoryStatement query(FHandle, "PRAGMA user_version");
        if (query.Step())
            version = int(query.Integer(0));
        TMemoryStatement count(FHandle, "SELECT count(*) FROM sqlite_master WHERE type='table'");
        if (count.Step())
            tables = int(count.Integer(0));
    } catch (const EMemoryDatabaseError&) {
        code = sqlite3_errcode(FHandle);
        if (IsDamage(sqlite3_extended_errcode(FHandle)))
            return SetAside(notices, QCoreApplication::translate("TMemoryDatabase", "was damaged"))
                       ? TOpening::SetAside
                       : TOpening::Failed;
        return fail(code);
    }
    if (version != SchemaVersion && (version != 0 || tables != 0))
        return SetAside(notices,
                        QCoreApplication::translate("TMemoryDatabase", "is of another version (%1)")
                            .arg(version))
                   ? TOpening::SetAside
                   : TOpening::Failed;

    if (FReadOnly) {
        FUnavailable =
            QCoreApplication::translate("TMemoryDatabase",
                                        "%1 is read-only: the translation memory is read, but "
                                        "nothing is added to it")
                .arg(FPath);
        notices.append(FUnavailable);
        if (version == 0)
            return fail(SQLITE_READONLY);
        return TOpening::Ready;
    }
    try {
        // WAL lets lookups read while another process writes; NORMAL syncs at each checkpoint,
        // which in WAL mode still never leaves a transaction half-written.
        Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
        if (version == 0) {
            // Two processes may make the same new file: the second finds the schema made.
            TMemoryTransaction making(*this);
            TMemoryStatement query(FHandle, "PRAGMA user_version");
            if (query.Step() && query.Integer(0) == 0)
                Execute(Schema);
            making.Commit();
        }
    } catch (const EMemoryDatabaseError&) {
        code = sqlite3_extended_errcode(FHandle);
        if (IsDamage(code))
            return SetAside(notices, QCoreApplication::translate("TMemoryDatabase", "was damaged"))
                       ? TOpening::SetAside
                       : TOpening::Failed;
        return fail(code);
    }
    return TOpening::Ready;
}

bool TMemoryDatabase::SetAside(QStringList& notices, const QString& why)
{
    Close();
    const QString aside = FPath + QStringLiteral(".corrupt");
    // The write-ahead log belongs to the damaged file: left in place, SQLite would apply it to
    // the new one.
    QFile::remove(aside);
    QFile::remove(aside + QStringLiteral("-wal"));
    QFile::remove(FPath + QStringLiteral("-shm"));
    QFile::rename(FPath + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    if (!QFile::rename(FPath, aside)) {
        FUnavailable =
            QCoreApplication::translate("TMemoryDatabase",
                                        "%1 %2 and cannot be set aside; the translation memory is "
                                        "not used")
                .arg(FPath, why);
        notices.append(FUnavailable);
        return false;
    }
    notices.append(QCoreApplication::translate(
                       "TMemoryDatabase", "%1 %2; it was set aside as %3 and a new memory was made")
                       .arg(FPath, why, aside));
    return true;
}

TMemoryStatement::TMemoryStatement(sqlite3* handle, const char* sql) : FHandle(handle)
{
    const int code = sqlite3_prepare_v2(handle, sql, -1, &FStatement, nullptr);
    if (code != SQLITE_OK)
        throw EMemoryDatabaseError(SqliteMessage(handle, code));
}

TMemoryStatement::~TMemoryStatement()
{
    sqlite3_finalize(FStatement);
}

void TMemoryStatement::Bind(int at, const QByteArray& utf8)
{
    sqlite3_bind_text(FStatement, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void TMemoryStatement::Bind(int at, qint64 value)
{
    sqlite3_bind_int64(FStatement, at, value);
}
void TMemoryStatement::BindNull(int at)
{
    sqlite3_bind_null(FStatement, at);
}

bool TMemoryStatement::Step()
{
    const int code = sqlite3_step(FStatement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw EMemoryDatabaseError(SqliteMessage(FHandle, code));
}

void TMemoryStatement::Run()
{
    while (Step()) {
    }
    Reset();
}

void TMemoryStatement::Reset()
{
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
}

bool TMemoryStatement::IsNull(int column) const
{
    return sqlite3_column_type(FStatement, column) == SQLITE_NULL;
}

qint64 TMemoryStatement::Integer(int column) const
{
    return sqlite3_column_int64(FStatement, column);
}

QString TMemoryStatement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(FStatement, column));
}

QByteArray TMemoryStatement::Bytes(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStatement, column));
    return QByteArray(bytes, sqlite3_column_bytes(FStatement, column));
}

QByteArrayView TMemoryStatement::View(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStatement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(FStatement, column));
}

TMemoryTransaction::TMemoryTransaction(const TMemoryDatabase& database) : FDatabase(database)
{
    FDatabase.Execute("BEGIN IMMEDIATE");
}

TMemoryTransaction::~TMemoryTransaction()
{
    if (!FDone)
        sqlite3_exec(FDatabase.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TMemoryTransaction::Commit()
{
    FDatabase.Execute("COMMIT");
    FDone = true;
}
