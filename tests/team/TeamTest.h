// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The team memory's tests, against a real PostgreSQL that the test starts (TPostgresServer):
// the store beside the local one (tst_team.cpp), its schema and address (SchemaTests.cpp),
// several processes at once (ProcessTests.cpp), a server that goes away or refuses the login
// (ServerTests.cpp), the view kept on this machine (KeptViewTests.cpp), and the lookups of both
// memories together (CombinedTests.cpp).

#include "common/PostgresServer.h"
#include "memory/TeamMemory.h"

#include <atomic>
#include <memory>
#include <QObject>
#include <QProcess>
#include <QTest>

struct pg_conn;

using namespace Qt::StringLiterals;

// The argument with which the test program runs as another process that learns into a team
// memory; see main().
inline const QString LearnerArgument = u"--learn-into-team"_s;

// The messages a learner process learns: count of them, "Message N" translated "Mensaje N".
std::vector<TMemoryEntry> LearnedMessages(int count);

// What a memory holds and finds for a few messages (a context, a plural, near ones), one line
// each; prepared, when given, is what the view held once prepared for them.
QStringList Described(const TTranslationMemory& memory, const TMemorySelection& selection,
                      int* prepared = nullptr);

inline TMemorySelection Spanish()
{
    TMemorySelection selection;
    selection.TargetLanguage = u"es"_s;
    return selection;
}

class TestTeam : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // The fixture itself, and the store beside the local one (tst_team.cpp).
    void serverRuns();
    void storeAsTheLocalOne();
    void selection_data();
    void selection();
    void sameMatchesAsTheLocalStore_data();
    void sameMatchesAsTheLocalStore();
    void nearWithFewTrigramsShared_data();
    void nearWithFewTrigramsShared();
    void nearByLengthLoadsOnlyWhatMatches_data();
    void nearByLengthLoadsOnlyWhatMatches();
    void tooShortForAnEditLoadsNoOther_data();
    void tooShortForAnEditLoadsNoOther();

    // The schema and the address (SchemaTests.cpp).
    void schemaOfVersion1Migrated();
    void schemaOfANewerVersionLeftAlone();
    void trigramExtensionRefused();
    void addressWithAPasswordRefused_data();
    void addressWithAPasswordRefused();

    // Other processes (ProcessTests.cpp).
    void learnInOneProcessMatchInAnother();
    void processesLearnAtOnce_data();
    void processesLearnAtOnce();

    // The view kept on this machine (KeptViewTests.cpp).
    void keptViewFollowsTheMemory_data();
    void keptViewFollowsTheMemory();
    void writeUnderWayWhenKept();
    void keptViewOfAnotherDatabase();
    void keptFilesDamaged_data();
    void keptFilesDamaged();

    // The server gone or refusing (ServerTests.cpp).
    void wrongPassword_data();
    void wrongPassword();
    void serverGoneAtTheStart();
    void serverStoppedBeforePrepare();
    void serverStoppedDuringAWrite();

    // Both memories at once (CombinedTests.cpp).
    void combined_data();
    void combined();

private:
    // A new, empty database of the test's server; its URL.
    QString FreshDatabase();
    // Runs this program as a learner (see main()) with environment; its exit code, and its
    // stdout and stderr in output.
    QProcess* StartLearner(const QString& url, const QString& name, int count,
                           const QProcessEnvironment& environment = {});

    // Another session of url that holds the records, so that a write stops inside its
    // transaction (its source's row written, its records not) until the session commits or
    // ends; and the wait until one does, or done.
    static pg_conn* HoldTheRecords(const QString& url);
    void WaitForAWriteHeld(const QString& database, const std::atomic<bool>& done);

    std::unique_ptr<TPostgresServer> FServer;
    int FDatabases = 0;
};
