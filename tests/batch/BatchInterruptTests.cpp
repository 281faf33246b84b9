// SPDX-License-Identifier: GPL-3.0-or-later
// Signals to the batch command: the first writes what was translated, the second ends it.

#include "BatchTest.h"

#include <csignal>
#include <QProcess>
#include <QTest>

// Ctrl+C during the first request: that request completes, the run stops, and the file holds
// its translation.
void TBatchTest::interruptWritesTheTranslatedPart_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("Ctrl+C") << SIGINT;
    // What timeout, CI runners and systemd send, and a closed terminal.
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TBatchTest::interruptWritesTheTranslatedPart()
{
    QFETCH(int, signalNumber);

    const QString sourceFile = FDirectory.filePath(u"interrupt-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"interrupt-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        TScriptedReply reply = CapitalsPage(request);
        if (index == 0)
            reply.parts.first().delayMs = 1000;
        return reply;
    });

    TBatch batch(server, {u"--to"_s, u"af"_s, sourceFile, destinationFile});
    QVERIFY(server.WaitForRequests(1, 10000));
    QCOMPARE(::kill(pid_t(batch.Process.processId()), signalNumber), 0);
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.Process.exitCode(), 2);
    QCOMPARE(server.RequestCount(), 1);
    // The items not reached stay as the source has them: "&Open" keeps its translation.
    QCOMPARE(RunTimeOf(ReadFile(destinationFile)), Translated("HELLO %s", "Offen", ""));
    QVERIFY(batch.Process.readAllStandardError().contains("Operation aborted"));
}

// A second signal of any of the three kinds ends the program at once; the destination is
// left as it was.
void TBatchTest::secondSignalEndsAtOnce()
{
    const QString sourceFile = FDirectory.filePath(u"twice-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"twice-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    WriteFile(destinationFile, "earlier work\n");
    TScriptedHttpServer server([](const QByteArray& request, int) {
        TScriptedReply reply = CapitalsPage(request);
        reply.parts.first().delayMs = 5000;
        return reply;
    });

    TBatch batch(server, {u"--to"_s, u"af"_s, sourceFile, destinationFile});
    QVERIFY(server.WaitForRequests(1, 10000));
    const pid_t pid = pid_t(batch.Process.processId());
    QCOMPARE(::kill(pid, SIGINT), 0);
    QTest::qWait(200);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(ReadFile(destinationFile), QByteArray("earlier work\n"));
}
