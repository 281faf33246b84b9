// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away PostgreSQL cluster for the team memory's tests: made with initdb in a temporary
// folder and started with pg_ctl, listening on a Unix socket in that folder only (no TCP port,
// so that tests running at once never fight for one), with a database of its own for the test.
// initdb refuses to run as root, so under root (CI) the cluster belongs to the postgres user
// the package made; as any other user it is that user's. The destructor stops the server and
// removes the folder.
class TPostgresServer
{
public:
    // The superuser of the cluster (trusted over the socket) and the test's database.
    static constexpr const char* SuperUser = "quillbridge";
    static constexpr const char* Database = "quillbridge_test";

    // Makes and starts the cluster; Error() says why when it could not.
    TPostgresServer();
    ~TPostgresServer();
    TPostgresServer(const TPostgresServer&) = delete;
    TPostgresServer& operator=(const TPostgresServer&) = delete;

    // Empty when the server runs; else what failed ("PostgreSQL is not installed: …").
    const QString& Error() const { return FError; }
    bool IsRunning() const { return FRunning; }

    // A libpq URI of database (the test's by default) as user (the superuser by default),
    // through the socket: "postgresql://quillbridge@%2Ftmp%2F…/quillbridge_test".
    QString Url(const QString& database = {}, const QString& user = {}) const;
    // The folder of the socket.
    QString SocketFolder() const;

    // Stops the server (fast: the sessions are ended and their transactions rolled back;
    // immediate: as a crash, recovered at the next start); and starts it again.
    bool Stop(bool immediate = false);
    bool Start();

    // Runs SQL through psql on database (the test's by default) as the superuser: its output,
    // unaligned and without headers; ok says whether it succeeded (else the output is psql's
    // message).
    QString Sql(const QString& sql, bool* ok = nullptr, const QString& database = {}) const;
    // Makes a database owned by owner (the superuser by default).
    bool CreateDatabase(const QString& name, const QString& owner = {});
    // Adds a login role with password that must give it (scram-sha-256) over the socket, while
    // every other role stays trusted.
    bool AddPasswordUser(const QString& user, const QString& password);
    // Adds a login role without a password (trusted), owning nothing.
    bool AddUser(const QString& user);

    // The server's log, for a failure's message.
    QString Log() const;

private:
    bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr,
             bool asOwner = true) const;
    QString Tool(const QString& name) const;
    void WatchOver() const;
    bool Reload();

    QTemporaryDir FFolder;
    QString FBin;
    QString FError;
    bool FAsPostgres = false;
    bool FRunning = false;
};
