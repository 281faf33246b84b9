// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

// A failure of the memory's database (locked past the busy timeout, read-only, damaged); its
// message is SQLite's own.
class EMemoryDatabaseError : public EQuillbridgeError
{
public:
    using EQuillbridgeError::EQuillbridgeError;
};

// The one SQLite connection of a memory: opened in WAL mode with a busy timeout, so that readers
// never wait and a second writer waits for the first; its schema made or checked. A file that is
// no database, damaged or of another schema version is set aside as path + ".corrupt".
class TMemoryDatabase
{
public:
    // The schema's version, in PRAGMA user_version.
    static constexpr int SchemaVersion = 1;
    // How long a write waits for another process's write to end.
    static constexpr int BusyTimeoutMs = 30000;

    // Never raises: what went wrong is added to notices, and a database that could not be opened
    // is not IsOpen().
    TMemoryDatabase(const QString& path, QStringList& notices);
    ~TMemoryDatabase();
    TMemoryDatabase(const TMemoryDatabase&) = delete;
    TMemoryDatabase& operator=(const TMemoryDatabase&) = delete;

    bool IsOpen() const { return FHandle != nullptr; }
    // Whether writes can succeed at all (open, and not a read-only file).
    bool IsWritable() const { return FHandle != nullptr && !FReadOnly; }
    sqlite3* Handle() const { return FHandle; }
    // Runs statements that return no rows. Raises EMemoryDatabaseError.
    void Execute(const char* sql) const;
    // Why the database is not open, or read-only: a sentence naming the file.
    const QString& Unavailable() const { return FUnavailable; }

private:
    enum class TOpening
    {
        Ready,
        SetAside,
        // Another process holds a lock that SQLite does not wait for: try again.
        Busy,
        Failed,
    };
    // last: a lock is a failure, not a reason to try again.
    TOpening Open(QStringList& notices, bool last);
    void Close();
    bool SetAside(QStringList& notices, const QString& why);

    QString FPath;
    sqlite3* FHandle = nullptr;
    bool FReadOnly = false;
    QString FUnavailable;
};

// One prepared statement; binds and columns number from 1 and 0 as in SQLite. Raises
// EMemoryDatabaseError.
class TMemoryStatement
{
public:
    TMemoryStatement(sqlite3* handle, const char* sql);
    ~TMemoryStatement();
    TMemoryStatement(const TMemoryStatement&) = delete;
    TMemoryStatement& operator=(const TMemoryStatement&) = delete;

    void Bind(int at, const QByteArray& utf8);
    void Bind(int at, const QString& text) { Bind(at, text.toUtf8()); }
    void Bind(int at, qint64 value);
    void BindNull(int at);
    // Steps once: true while a row is there.
    bool Step();
    // Steps a statement that gives no rows, then makes it ready for new bindings.
    void Run();
    void Reset();

    bool IsNull(int column) const;
    qint64 Integer(int column) const;
    QString Text(int column) const;
    QByteArray Bytes(int column) const;
    // The column's bytes, valid until the next step.
    QByteArrayView View(int column) const;

private:
    sqlite3* FHandle;
    sqlite3_stmt* FStatement = nullptr;
};

// A write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting up to the busy
// timeout for another writer), so that no reader-turned-writer fails half-way; rolled back
// unless committed.
class TMemoryTransaction
{
public:
    explicit TMemoryTransaction(const TMemoryDatabase& database);
    ~TMemoryTransaction();
    TMemoryTransaction(const TMemoryTransaction&) = delete;
    TMemoryTransaction& operator=(const TMemoryTransaction&) = delete;
    void Commit();

private:
    const TMemoryDatabase& FDatabase;
    bool FDone = false;
};
