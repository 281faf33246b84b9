// SPDX-License-Identifier: GPL-3.0-or-later
#include "TeamTest.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

// Waits for a learner to end; whether it ended well, with what it said in output.
bool Finished(QProcess& process, QString& output)
{
    const bool ended = process.waitForFinished(-1);
    output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
                 .trimmed();
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

// What one process learned, another finds: exact, as saved, and near.
void TestTeam::learnInOneProcessMatchInAnother()
{
    const QString url = FreshDatabase();
    QProcess* learner = StartLearner(url, u"one"_s, 50);
    QString output;
    QVERIFY2(Finished(*learner, output), qPrintable(output));

    TTeamMemory team(url);
    const auto lookup = team.Lookup(Spanish());
    QCOMPARE(lookup->Count(), 101);
    lookup->Prepare({u"Message 7"_s, u"Message 42!"_s}, 80);
    const auto exact = lookup->Exact(std::nullopt, u"Message 7"_s, QString(), 1);
    QVERIFY(exact);
    QCOMPARE(exact->Entry.Forms, QStringList{u"Mensaje 7"_s});
    QVERIFY(exact->Saved);
    QVERIFY(!exact->Disagreeing);
    QCOMPARE(exact->Source, u"/shared/messages.es.po"_s);
    const auto near = lookup->Near(u"Message 42!"_s, QString(), 1, 80);
    QVERIFY(near);
    QCOMPARE(near->Entry.Msgid, u"Message 42"_s);
    QCOMPARE(near->Similarity, 90);
}

void TestTeam::processesLearnAtOnce_data()
{
    QTest::addColumn<int>("processes");
    QTest::newRow("two") << 2;
    QTest::newRow("eight") << 8;
}

// Processes that learn the same messages into the same file and their own files at once, into
// a database that none has used yet: every record is there once, none lost, none doubled, and
// the schema was made once.
void TestTeam::processesLearnAtOnce()
{
    QFETCH(int, processes);
    constexpr int Count = 300;
    const QString url = FreshDatabase();
    const QString name = url.section(u'/', -1);
    std::vector<QProcess*> learners;
    // None is left running when a comparison below fails.
    const auto waited = qScopeGuard([&] {
        for (QProcess* learner : learners)
            learner->waitForFinished(-1);
    });
    for (int at = 0; at < processes; ++at)
        learners.push_back(StartLearner(url, u"learner%1"_s.arg(at), Count));
    for (QProcess* learner : learners) {
        QString output;
        QVERIFY2(Finished(*learner, output), qPrintable(output));
        QCOMPARE(output, QString());
    }

    // The shared file as one learner left it, each learner's own, and one message of the
    // file they all learned one message at a time.
    TTeamMemory team(url);
    QCOMPARE(team.RecordCount(), Count * (processes + 1) + 1);
    QCOMPARE(FServer->Sql(u"SELECT count(*) FROM quillbridge_sources"_s, nullptr, name),
             QString::number(processes + 2));
    QCOMPARE(FServer->Sql(u"SELECT count(*) FROM (SELECT DISTINCT source, msgid FROM "
                          "quillbridge_records) AS d"_s,
                          nullptr, name),
             QString::number(Count * (processes + 1) + 1));
    QCOMPARE(FServer->Sql(u"SELECT count(*) FROM quillbridge_schema"_s, nullptr, name), u"1"_s);
    const auto lookup = team.Lookup(Spanish());
    lookup->Prepare({u"Message 0"_s, u"Message 299"_s}, 100);
    for (const QString& msgid : {u"Message 0"_s, u"Message 299"_s}) {
        const auto match = lookup->Exact(std::nullopt, msgid, QString(), 1);
        QVERIFY(match);
        QVERIFY(!match->Disagreeing);
    }
}
