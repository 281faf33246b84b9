// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FreshMemory.h"
#include "TeamTest.h"

#include <QCoreApplication>

void TestTeam::initTestCase()
{
    FServer = std::make_unique<TPostgresServer>();
    QVERIFY2(FServer->Error().isEmpty(), qPrintable(FServer->Error()));
}

void TestTeam::cleanupTestCase()
{
    FServer.reset();
}

// The cluster answers on its socket, goes away when stopped and comes back when started, and
// a role with a password is asked for it.
void TestTeam::serverRuns()
{
    bool ok = false;
    QCOMPARE(FServer->Sql(u"SELECT 40 + 2"_s, &ok), u"42"_s);
    QVERIFY(ok);
    QVERIFY(FServer->Stop());
    FServer->Sql(u"SELECT 1"_s, &ok);
    QVERIFY(!ok);
    QVERIFY(FServer->Start());
    QCOMPARE(FServer->Sql(u"SELECT current_database()"_s), u"quillbridge_test"_s);
    QVERIFY(FServer->AddPasswordUser(u"fixture_user"_s, u"fixture secret"_s));
    QCOMPARE(FServer->Sql(u"SELECT rolpassword LIKE 'SCRAM-SHA-256$%' FROM pg_authid WHERE "
                          "rolname = 'fixture_user'"_s),
             u"t"_s);
    QVERIFY(FServer->Url().startsWith(u"postgresql://quillbridge@%2F"_s));
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // No test reads or writes the user's own memory.
    TFreshMemory memory;
    TestTeam test;
    return QTest::qExec(&test, argc, argv);
}
