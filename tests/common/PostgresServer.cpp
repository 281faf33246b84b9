// SPDX-License-Identifier: GPL-3.0-or-later
#include "PostgresServer.h"

#include <algorithm>
#include <pwd.h>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// pg_ctl waits for the server with a time-out of its own; generous, for a cold loaded machine.
const QString WaitSeconds = u"600"_s;

// The newest installed PostgreSQL's tools (/usr/lib/postgresql/15/bin), else those on PATH.
QString FindBin()
{
    QDir versions(u"/usr/lib/postgresql"_s);
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(found.begin(), found.end(),
              [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& version : found) {
        const QString bin = versions.filePath(version + u"/bin"_s);
        if (QFile::exists(bin + u"/initdb"_s) && QFile::exists(bin + u"/pg_ctl"_s))
            return bin;
    }
    const QString initdb = QStandardPaths::findExecutable(u"initdb"_s);
    return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

QString Quoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

} // namespace

TPostgresServer::TPostgresServer() : FFolder(QDir::tempPath() + u"/quillbridge-pg-XXXXXX"_s)
{
    FBin = FindBin();
    if (FBin.isEmpty()) {
        FError = u"PostgreSQL is not installed: no initdb in /usr/lib/postgresql/*/bin nor on "
                 "PATH (scripts/setup installs the postgresql package)"_s;
        return;
    }
    if (!FFolder.isValid()) {
        FError = u"no temporary folder for the cluster: "_s + FFolder.errorString();
        return;
    }
    FAsPostgres = ::geteuid() == 0;
    if (FAsPostgres) {
        const passwd* owner = ::getpwnam("postgres");
        if (!owner) {
            FError = u"running as root, and there is no postgres user to own the cluster "
                     "(the postgresql package makes it)"_s;
            return;
        }
        const QByteArray path = QFile::encodeName(FFolder.path());
        if (::chown(path.constData(), owner->pw_uid, owner->pw_gid) != 0) {
            FError = u"cannot give the cluster's folder to postgres"_s;
            return;
        }
    }
    // The server needs its socket folder to be reached by the test's own user too.
    QFile::setPermissions(FFolder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                              QFileDevice::ReadGroup | QFileDevice::ExeOther |
                                              QFileDevice::ReadOther);
    const QString data = FFolder.filePath(u"data"_s);
    QString output;
    if (!Run(Tool(u"initdb"_s),
             {u"-D"_s, data, u"-U"_s, QString::fromLatin1(SuperUser), u"--auth=trust"_s, u"-E"_s,
              u"UTF8"_s, u"--locale=C.UTF-8"_s, u"--no-sync"_s},
             &output)) {
        FError = u"initdb failed: "_s + output;
        return;
    }
    // The socket in the temporary folder and no TCP at all. Nothing is flushed to the disk, as
    // the machine does not crash under a test; but every commit is written before it returns,
    // so that a server stopped as if it crashed (-m immediate) keeps what was committed.
    QFile conf(data + u"/postgresql.conf"_s);
    if (!conf.open(QIODevice::Append | QIODevice::Text) ||
        conf.write(u"\nlisten_addresses = ''\n"
                   "unix_socket_directories = %1\n"
                   "fsync = off\n"
                   "full_page_writes = off\n"
                   "max_connections = 60\n"_s.arg(Quoted(FFolder.path()))
                       .toUtf8()) < 0) {
        FError = u"cannot write the cluster's postgresql.conf"_s;
        return;
    }
    conf.close();
    WatchOver();
    if (!Start())
        return;
    if (!CreateDatabase(QString::fromLatin1(Database)))
        FError = u"cannot make the test's database"_s;
}

// A test that crashes or is killed leaves no server running: a process of its own waits for
// this one to end, then stops the cluster and removes its folder, which the destructor does
// when all goes well. Its output goes nowhere, so that CTest does not wait for it.
void TPostgresServer::WatchOver() const
{
    const QString script =
        u"while kill -0 \"$1\" 2>/dev/null; do sleep 1; done; "
        "if [ -f \"$3/postmaster.pid\" ]; then "
        "if [ \"$5\" = yes ]; then runuser -u postgres -- \"$2\" -D \"$3\" -m immediate stop; "
        "else \"$2\" -D \"$3\" -m immediate stop; fi; fi; rm -rf \"$4\""_s;
    QProcess watcher;
    watcher.setProgram(u"/bin/sh"_s);
    watcher.setArguments({u"-c"_s, script, u"sh"_s, QString::number(::getpid()), Tool(u"pg_ctl"_s),
                          FFolder.filePath(u"data"_s), FFolder.path(),
                          FAsPostgres ? u"yes"_s : u"no"_s});
    watcher.setStandardInputFile(QProcess::nullDevice());
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    watcher.startDetached();
}

TPostgresServer::~TPostgresServer()
{
    if (FRunning)
        Stop(true);
}

QString TPostgresServer::Tool(const QString& name) const
{
    return FBin + u'/' + name;
}

bool TPostgresServer::Run(const QString& program, const QStringList& arguments, QString* output,
                          bool asOwner) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(FFolder.path());
    // The test's own libpq settings (a password, a host) are not the fixture's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(u"PG"_s))
            environment.remove(name);
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    process.setProcessEnvironment(environment);
    if (asOwner && FAsPostgres)
        process.start(u"runuser"_s,
                      QStringList{u"-u"_s, u"postgres"_s, u"--"_s, program} + arguments);
    else
        process.start(program, arguments);
    // No time-out of its own: pg_ctl's is the one that counts.
    const bool finished = process.waitForFinished(-1);
    const QString said = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = said;
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TPostgresServer::Start()
{
    QString output;
    FRunning = Run(Tool(u"pg_ctl"_s),
                   {u"-D"_s, FFolder.filePath(u"data"_s), u"-l"_s,
                    FFolder.filePath(u"server.log"_s), u"-w"_s, u"-t"_s, WaitSeconds, u"start"_s},
                   &output);
    if (!FRunning)
        FError = u"pg_ctl start failed: "_s + output + u"\n"_s + Log();
    return FRunning;
}

bool TPostgresServer::Stop(bool immediate)
{
    QString output;
    const bool stopped =
        Run(Tool(u"pg_ctl"_s),
            {u"-D"_s, FFolder.filePath(u"data"_s), u"-m"_s, immediate ? u"immediate"_s : u"fast"_s,
             u"-w"_s, u"-t"_s, WaitSeconds, u"stop"_s},
            &output);
    if (stopped)
        FRunning = false;
    return stopped;
}

bool TPostgresServer::Reload()
{
    return Run(Tool(u"pg_ctl"_s), {u"-D"_s, FFolder.filePath(u"data"_s), u"reload"_s});
}

QString TPostgresServer::SocketFolder() const
{
    return FFolder.path();
}

QString TPostgresServer::Url(const QString& database, const QString& user) const
{
    return u"postgresql://%1@%2/%3"_s.arg(
        user.isEmpty() ? QString::fromLatin1(SuperUser) : user,
        QString::fromLatin1(QUrl::toPercentEncoding(FFolder.path())),
        database.isEmpty() ? QString::fromLatin1(Database) : database);
}

QString TPostgresServer::Sql(const QString& sql, bool* ok, const QString& database) const
{
    QString output;
    const bool done =
        Run(Tool(u"psql"_s),
            {u"-X"_s, u"-q"_s, u"-A"_s, u"-t"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s,
             Url(database.isEmpty() ? QString::fromLatin1(Database) : database), u"-c"_s, sql},
            &output, false);
    if (ok)
        *ok = done;
    return output.trimmed();
}

bool TPostgresServer::CreateDatabase(const QString& name, const QString& owner)
{
    bool ok = false;
    Sql(u"CREATE DATABASE \"%1\" OWNER \"%2\""_s.arg(
            name, owner.isEmpty() ? QString::fromLatin1(SuperUser) : owner),
        &ok, u"postgres"_s);
    return ok;
}

bool TPostgresServer::AddUser(const QString& user)
{
    bool ok = false;
    Sql(u"CREATE ROLE \"%1\" LOGIN"_s.arg(user), &ok, u"postgres"_s);
    return ok;
}

bool TPostgresServer::AddPasswordUser(const QString& user, const QString& password)
{
    bool ok = false;
    Sql(u"SET password_encryption = 'scram-sha-256'; CREATE ROLE \"%1\" LOGIN PASSWORD %2"_s.arg(
            user, Quoted(password)),
        &ok, u"postgres"_s);
    if (!ok)
        return false;
    // The first line that fits decides: this one, before initdb's "local all all trust".
    const QString hbaPath = FFolder.filePath(u"data/pg_hba.conf"_s);
    QFile hba(hbaPath);
    if (!hba.open(QIODevice::ReadOnly))
        return false;
    const QByteArray was = hba.readAll();
    hba.close();
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    hba.write("local all " + user.toUtf8() + " scram-sha-256\n" + was);
    hba.close();
    return Reload();
}

QString TPostgresServer::Log() const
{
    QFile log(FFolder.filePath(u"server.log"_s));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll().right(4000));
}
