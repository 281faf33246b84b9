// SPDX-License-Identifier: GPL-3.0-or-later
// A run with the team's memory beside this machine's own: which memory gets what, and a team
// memory that cannot be reached.

#include "common/PostgresServer.h"
#include "memory/MemoryStore.h"
#include "RunTest.h"
#include "RunTestSupport.h"
#include "session/TeamMemoryUrl.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Three messages: the installed catalogue holds the first.
const QStringList Catalogue = {
    u"msgid \"\""_s, u"msgstr \"\""_s,         u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
    QString(),       u"msgid \"Open file\""_s, u"msgstr \"\""_s,
    QString(),       u"msgid \"Save file\""_s, u"msgstr \"\""_s,
    QString(),       u"msgid \"Quit\""_s,      u"msgstr \"\""_s,
};

// This machine's installed Afrikaans catalogue, under Root, compiled by msgfmt; and a team
// memory URL that reaches no server: a socket folder where none listens.
struct TTeamFixture
{
    QTemporaryDir Folder;
    TTestHost Host;
    TScriptedHttpServer Server{
        [](const QByteArray& request, int) { return CapitalsPage(request); }};

    bool Prepare(bool team)
    {
        const QString root = Folder.filePath(u"installed"_s);
        const QString messages = root + u"/af/LC_MESSAGES"_s;
        if (!Folder.isValid() || !QDir().mkpath(messages) ||
            !QDir().mkpath(Folder.filePath(u"no-server"_s)))
            return false;
        const QString po = Folder.filePath(u"installed.po"_s);
        QFile file(po);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                   "msgid \"Open file\"\nmsgstr \"L\xC3\xAA\x65r oopmaak\"\n");
        file.close();
        QProcess msgfmt;
        msgfmt.start(QStandardPaths::findExecutable(u"msgfmt"_s),
                     {u"-o"_s, messages + u"/files.mo"_s, po});
        if (!msgfmt.waitForFinished(60000) || msgfmt.exitCode() != 0)
            return false;
        Host.MemoryOption.Use = true;
        Host.MemoryOption.System = true;
        Host.MemoryOption.SystemRoot = root;
        Host.MemoryOption.LearnOnSave = true;
        Host.MemoryOption.Database = Folder.filePath(u"memory.sqlite"_s);
        if (team)
            Host.MemoryOption.TeamDatabase =
                u"postgresql://tester@/translations?host=%1"_s.arg(Folder.filePath(u"no-server"_s));
        Host.DestinationOrdinal = *FindLanguage(u"af"_s);
        Host.Source = Lines(Catalogue);
        return true;
    }
};

// What translators saved in this machine's memory, in Afrikaans.
int SavedLocally(TQuillbridgeSession& session)
{
    TMemorySelection saved;
    saved.TargetLanguage = u"af"_s;
    saved.System = false;
    saved.Files = QStringList();
    return session.LocalMemory().Lookup(saved)->Count();
}

} // namespace

void TRunTest::teamMemoryUrlPasswords_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("password");

    QTest::newRow("user and host") << u"postgresql://alice@db.example:5432/tm"_s << false;
    QTest::newRow("no user information") << u"postgres://db.example/tm"_s << false;
    QTest::newRow("password after the user")
        << u"postgresql://alice:secret@db.example/tm"_s << true;
    QTest::newRow("empty password") << u"postgresql://alice:@db.example/tm"_s << true;
    QTest::newRow("password parameter")
        << u"postgresql://alice@db.example/tm?sslmode=require&password=secret"_s << true;
    QTest::newRow("password parameter percent-encoded")
        << u"postgresql://alice@db.example/tm?pass%77ord=secret"_s << true;
    QTest::newRow("password file parameter")
        << u"postgresql://alice@db.example/tm?passfile=/home/alice/.pgpass"_s << false;
    // A colon and an at sign past the host are the path's and the parameters', not a password.
    QTest::newRow("colon in a parameter")
        << u"postgresql://alice@db.example/tm?options=-c%20x:y&application_name=a@b"_s << false;
    QTest::newRow("socket folder as host")
        << u"postgresql://alice@/tm?host=/var/run/postgresql"_s << false;
    QTest::newRow("port without user") << u"postgresql://db.example:5433/tm"_s << false;
}

// A password in the URL would be seen on command lines and in settings files: it is found
// wherever libpq would read one.
void TRunTest::teamMemoryUrlPasswords()
{
    QFETCH(QString, url);
    QFETCH(bool, password);

    QCOMPARE(TeamMemoryUrlHoldsPassword(url), password);
}

void TRunTest::unreachableTeamMemoryLeavesTheLocalOne_data()
{
    QTest::addColumn<bool>("team");

    QTest::newRow("team memory unreachable") << true;
    QTest::newRow("this machine's memory alone") << false;
}

// A team memory that cannot be reached is said when connecting and in the run's summary; the
// run goes on with this machine's installed catalogues and the engine. A save teaches the
// memory in use: the team's, never the local one, which keeps the installed catalogues.
void TRunTest::unreachableTeamMemoryLeavesTheLocalOne()
{
    QFETCH(bool, team);

    if (QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty())
        QSKIP("msgfmt is not installed");
    TTeamFixture fixture;
    QVERIFY(fixture.Prepare(team));
    TQuillbridgeSession session(fixture.Host, fixture.Server.HostAndPort(), ShortLimits());
    QCOMPARE(&session.Memory() == &session.LocalMemory(), !team);
    QVERIFY(TranslateToEnd(session, fixture.Host));

    const QString translated = u"3 translated: 1 from memory (1 exact, 0 near), 2 by machine "
                               "translation"_s;
    const QString summary = fixture.Host.RunEnds.value(0);
    if (team) {
        QVERIFY2(summary.startsWith(translated + u"; team memory unreachable: "_s),
                 qPrintable(summary));
        QVERIFY2(fixture.Host.MemoryProblems.value(0).startsWith(u"team memory unreachable: "_s),
                 qPrintable(fixture.Host.MemoryProblems.join(u'\n')));
    } else {
        QCOMPARE(summary, translated);
        QCOMPARE(fixture.Host.MemoryProblems, QStringList());
    }
    QCOMPARE(fixture.Server.RequestCount(), 2);
    QVERIFY(fixture.Host.Destination.contains(u"msgstr \"Lêer oopmaak\""_s));
    QVERIFY(fixture.Host.Destination.contains(u"msgstr \"QUIT\""_s));

    // The translator's own translation of every message, saved.
    QStringList corrected = fixture.Host.Destination;
    corrected.replaceInStrings(u"msgstr \"QUIT\""_s, u"msgstr \"Verlaat\""_s);
    corrected.replaceInStrings(u"msgstr \"SAVE FILE\""_s, u"msgstr \"Stoor l\u00EAer\""_s);
    fixture.Host.Destination = corrected;
    session.DestinationEdited(false);
    session.SaveDestinationAs(fixture.Folder.filePath(u"files.af.po"_s));
    QCOMPARE(SavedLocally(session), team ? 0 : 3);
}

// The team memory fills what this machine's does not hold; a server gone between connecting and
// the run is said in the summary and the run goes on with the local memory and the engine, and
// once it is back the next run finds the team's translations again.
void TRunTest::teamMemoryGoneBeforeTheRun()
{
    if (QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty())
        QSKIP("msgfmt is not installed");
    TPostgresServer postgres;
    QVERIFY2(postgres.Error().isEmpty(), qPrintable(postgres.Error()));
    TTeamFixture fixture;
    QVERIFY(fixture.Prepare(false));
    fixture.Host.MemoryOption.TeamDatabase = postgres.Url();
    TQuillbridgeSession session(fixture.Host, fixture.Server.HostAndPort(), ShortLimits());
    session.Memory().LearnSavedEntries(
        u"colleague.af.po"_s, {TMemoryEntry{std::nullopt, u"Save file"_s, {}, {u"Stoor lêer"_s}}},
        u"en"_s, u"af"_s);
    QCOMPARE(fixture.Host.MemoryProblems, QStringList());
    const auto expected = [](const QString& save) {
        return QStringList{u"msgid \"Open file\""_s,
                           u"msgstr \"Lêer oopmaak\""_s,
                           QString(),
                           u"msgid \"Save file\""_s,
                           save,
                           QString(),
                           u"msgid \"Quit\""_s,
                           u"msgstr \"QUIT\""_s};
    };

    QVERIFY(postgres.Stop());
    QVERIFY(TranslateToEnd(session, fixture.Host));
    const QString gone = fixture.Host.RunEnds.value(0);
    QVERIFY2(gone.startsWith(u"3 translated: 1 from memory (1 exact, 0 near), 2 by machine "
                             "translation; team memory unreachable: "_s),
             qPrintable(gone));
    QCOMPARE(
        fixture.Host.Destination.mid(fixture.Host.Destination.indexOf(u"msgid \"Open file\""_s)),
        expected(u"msgstr \"SAVE FILE\""_s));

    QVERIFY(postgres.Start());
    QVERIFY(TranslateToEnd(session, fixture.Host));
    QCOMPARE(fixture.Host.RunEnds.value(1),
             u"3 translated: 2 from memory (2 exact, 0 near), 1 by machine translation"_s);
    QCOMPARE(
        fixture.Host.Destination.mid(fixture.Host.Destination.indexOf(u"msgid \"Open file\""_s)),
        expected(u"msgstr \"Stoor lêer\""_s));
    QCOMPARE(fixture.Server.RequestCount(), 3);
}
