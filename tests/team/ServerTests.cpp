// SPDX-License-Identifier: GPL-3.0-or-later
#include "TeamTest.h"

#include <atomic>
#include <libpq-fe.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

namespace {

const QString RightPassword = u"Right-Pass-41"_s;
const QString WrongPassword = u"Wrong-Pass-42"_s;

// Sets an environment variable while it lives.
class TSetting
{
public:
    TSetting(QByteArray name, const QByteArray& value)
        : FName(std::move(name)), FWas(qgetenv(FName.constData())),
          FHad(qEnvironmentVariableIsSet(FName.constData()))
    {
        qputenv(FName.constData(), value);
    }
    ~TSetting()
    {
        if (FHad)
            qputenv(FName.constData(), FWas);
        else
            qunsetenv(FName.constData());
    }

private:
    QByteArray FName;
    QByteArray FWas;
    bool FHad;
};

} // namespace

void TestTeam::wrongPassword_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("password");
    QTest::newRow("PGPASSFILE, wrong") << u"PGPASSFILE"_s << WrongPassword;
    QTest::newRow("PGPASSWORD, wrong") << u"PGPASSWORD"_s << WrongPassword;
    QTest::newRow("PGPASSFILE, right") << u"PGPASSFILE"_s << RightPassword;
    QTest::newRow("PGPASSWORD, right") << u"PGPASSWORD"_s << RightPassword;
}

// A password from libpq's own sources logs in; a wrong one gives libpq's reason, in the
// memory's notices and the run's problems as on the terminal of a process, and neither
// password is shown anywhere.
void TestTeam::wrongPassword()
{
    QFETCH(QString, variable);
    QFETCH(QString, password);
    const QString user = u"translator"_s;
    static bool made = false;
    if (!made) {
        QVERIFY(FServer->AddPasswordUser(user, RightPassword));
        QVERIFY(FServer->CreateDatabase(u"translators"_s, user));
        made = true;
    }
    const QString url = FServer->Url(u"translators"_s, user);
    QTemporaryDir dir;
    QByteArray value = password.toUtf8();
    if (variable == u"PGPASSFILE") {
        value = QFile::encodeName(dir.filePath(u"pgpass"_s));
        QFile file(QString::fromLocal8Bit(value));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("*:*:*:" + user.toUtf8() + ':' + password.toUtf8() + '\n');
        file.close();
        // libpq reads no password file that others may read.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const bool right = password == RightPassword;
    const QString refused =
        u"team memory unreachable: password authentication failed for user \"translator\""_s;

    QStringList said;
    {
        TSetting setting(variable.toLatin1(), value);
        TTeamMemory team(url);
        QVERIFY2(team.IsReachable() == right, qPrintable(team.Notices().join(u'\n')));
        QCOMPARE(team.Notices(), right ? QStringList() : QStringList{refused});
        const auto lookup = team.Lookup(Spanish());
        lookup->Prepare({u"Message 1"_s}, 80);
        said << team.Notices() << lookup->Problems() << team.Name();
        QCOMPARE(lookup->Problems(), right ? QStringList() : QStringList{refused});
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, QString::fromLocal8Bit(value));
    QProcess* learner = StartLearner(url, u"pw"_s, 3, environment);
    QVERIFY(learner->waitForFinished(-1));
    const QString out = QString::fromUtf8(learner->readAllStandardOutput()).trimmed();
    const QString err = QString::fromUtf8(learner->readAllStandardError()).trimmed();
    QCOMPARE(learner->exitCode(), right ? 0 : 1);
    QCOMPARE(out, right ? QString() : refused);
    QCOMPARE(err, right ? QString() : refused);
    said << out << err;
    for (const QString& shown : said) {
        QVERIFY2(!shown.contains(RightPassword) && !shown.contains(WrongPassword),
                 qPrintable(shown));
    }
}

// A server that cannot be reached when the memory is opened: said once, the memory holds
// nothing and learns nothing; once the server is up, the next call connects.
void TestTeam::serverGoneAtTheStart()
{
    const QString url = FreshDatabase();
    QVERIFY(FServer->Stop());
    TTeamMemory team(url);
    QVERIFY(!team.IsReachable());
    QCOMPARE(team.Notices().size(), 1);
    const QString notice = team.Notices().front();
    // Over the socket, libpq finds no socket file of a stopped server.
    QVERIFY2(notice == u"team memory unreachable: no such file or directory"_s, qPrintable(notice));
    const TMemoryImport learned =
        team.LearnSaved(u"/a.po"_s, "msgid \"A\"\nmsgstr \"B\"\n", u"en"_s, u"es"_s);
    QCOMPARE(learned.Problems, QStringList{notice});
    const auto lookup = team.Lookup(Spanish());
    QCOMPARE(lookup->Count(), 0);
    QCOMPARE(lookup->Problems(), QStringList{notice});
    QCOMPARE(team.Notices().size(), 1);

    QVERIFY(FServer->Start());
    team.LearnSavedEntries(u"/a.po"_s, LearnedMessages(4), u"en"_s, u"es"_s);
    QVERIFY(team.IsReachable());
    QCOMPARE(team.RecordCount(), 4);
}

// The server stops after the view was made and before it is prepared: the view is empty and
// says why, and the run goes on. After a restart, the memory's next call connects again.
void TestTeam::serverStoppedBeforePrepare()
{
    const QString url = FreshDatabase();
    // A kept view would hold the whole selection before Prepare.
    TTeamMemory team(url, QString());
    team.LearnSavedEntries(u"/a.po"_s, LearnedMessages(20), u"en"_s, u"es"_s);
    const auto lookup = team.Lookup(Spanish());
    QCOMPARE(lookup->Count(), 20);
    QVERIFY(FServer->Stop());
    lookup->Prepare({u"Message 1"_s, u"Message 2"_s}, 80);
    QCOMPARE(lookup->Problems().size(), 1);
    QVERIFY2(lookup->Problems().front().startsWith(u"team memory unreachable: "_s),
             qPrintable(lookup->Problems().front()));
    QVERIFY(!lookup->Exact(std::nullopt, u"Message 1"_s, QString(), 1));
    QVERIFY(!lookup->Near(u"Message 2"_s, QString(), 1, 80));
    QCOMPARE(lookup->Count(), 0);

    QVERIFY(FServer->Start());
    const auto again = team.Lookup(Spanish());
    again->Prepare({u"Message 1"_s}, 80);
    QCOMPARE(again->Problems(), QStringList());
    QVERIFY(again->Exact(std::nullopt, u"Message 1"_s, QString(), 1));
    // A connection that a restart ended is made again within the call that finds it so.
    QVERIFY(FServer->Stop());
    QVERIFY(FServer->Start());
    QCOMPARE(team.RecordCount(), 20);
    QVERIFY(team.IsReachable());
}

PGconn* TestTeam::HoldTheRecords(const QString& url)
{
    PGconn* blocker = PQconnectdb(url.toUtf8().constData());
    if (PQstatus(blocker) != CONNECTION_OK)
        qFatal("cannot connect to %s", qPrintable(url));
    PQclear(PQexec(blocker, "BEGIN; LOCK TABLE quillbridge_records IN SHARE MODE"));
    return blocker;
}

void TestTeam::WaitForAWriteHeld(const QString& database, const std::atomic<bool>& done)
{
    while (FServer->Sql(u"SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                        "'quillbridge' AND wait_event_type = 'Lock'"_s,
                        nullptr, database) != u"1"_s &&
           !done)
        QTest::qWait(20);
}

// The server crashes while a write waits half done (its source row written, its records not
// yet): after the restart the memory holds what it held before, all of it and nothing of the
// new write; the same write then succeeds whole.
void TestTeam::serverStoppedDuringAWrite()
{
    const QString url = FreshDatabase();
    const QString name = url.section(u'/', -1);
    TTeamMemory team(url);
    constexpr int Before = 2000;
    constexpr int After = 5000;
    team.LearnSavedEntries(u"/big.po"_s, LearnedMessages(Before), u"en"_s, u"es"_s);
    QCOMPARE(team.RecordCount(), Before);

    PGconn* blocker = HoldTheRecords(url);
    std::vector<TMemoryEntry> entries = LearnedMessages(After);
    for (TMemoryEntry& entry : entries)
        entry.Forms = QStringList{entry.Forms.front() + u" (nuevo)"_s};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        team.LearnSavedEntries(u"/big.po"_s, entries, u"en"_s, u"es"_s);
        done = true;
    });
    WaitForAWriteHeld(name, done);
    QVERIFY(!done);
    QVERIFY(FServer->Stop(true));
    writer.join();
    PQfinish(blocker);
    QVERIFY(!team.Notices().isEmpty());
    QVERIFY2(team.Notices().back().startsWith(u"team memory unreachable: "_s),
             qPrintable(team.Notices().back()));

    QVERIFY(FServer->Start());
    QCOMPARE(team.RecordCount(), Before);
    QCOMPARE(FServer->Sql(u"SELECT count(*) FROM quillbridge_records WHERE "
                          "position(convert_to('nuevo', 'UTF8') IN forms) > 0"_s,
                          nullptr, name),
             u"0"_s);
    team.LearnSavedEntries(u"/big.po"_s, entries, u"en"_s, u"es"_s);
    QCOMPARE(team.RecordCount(), After);
    const auto lookup = team.Lookup(Spanish());
    lookup->Prepare({u"Message 4999"_s}, 100);
    QCOMPARE(lookup->Exact(std::nullopt, u"Message 4999"_s, QString(), 1)->Entry.Forms,
             QStringList{u"Mensaje 4999 (nuevo)"_s});
}
