// SPDX-License-Identifier: GPL-3.0-or-later
// Stop, a close, an edit or another file while a request is under way, and a stop from outside.

#include "common/LineLists.h"
#include "common/RefusingAddress.h"
#include "RunTest.h"
#include "RunTestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

void TRunTest::interruptionDuringFirstRequest_data()
{
    QTest::addColumn<TInterruption>("interruption");

    QTest::newRow("Stop") << Stop;
    QTest::newRow("Stop, then Translate again") << StopThenTranslate;
    QTest::newRow("source edited") << EditSource;
    QTest::newRow("another file opened") << OpenFile;
}

// The first request is held by the server while the interruption arrives during its wait. The
// request still completes and the run ends after it; another file ends it at once.
void TRunTest::interruptionDuringFirstRequest()
{
    QFETCH(TInterruption, interruption);

    TScriptedHttpServer server([](const QByteArray& request, int index) {
        return index == 0 ? Delayed(CapitalsPage(request), 800) : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());

    QTemporaryDir directory;
    const QString otherFile = directory.filePath(u"other.po"_s);
    QVERIFY(WriteOtherCatalogue(otherFile));

    bool interrupted = false;
    bool nestedStarted = true;
    host.DuringRun = [&] {
        if (interrupted || server.RequestCount() < 1)
            return;
        interrupted = true;
        switch (interruption) {
        case Stop:
            session.actStopExecute();
            break;
        case StopThenTranslate:
            session.actStopExecute();
            nestedStarted = session.actTranslateExecute();
            break;
        case EditSource:
            session.SourceEdited(false);
            break;
        case OpenFile:
            // The run is abandoned, the new source loaded, the destination emptied, Translate
            // enabled.
            session.FileOpen1Accept(otherFile);
            QCOMPARE(LinesOf(host.Source), QStringList({u"msgid \"Other\""_s, u"msgstr \"\""_s}));
            break;
        }
    };

    QVERIFY(TranslateToEnd(session, host));

    QVERIFY(interrupted);
    QCOMPARE(server.RequestCount(), 1);
    QVERIFY(run.Interrupted());
    QVERIFY(host.TranslateState);
    QVERIFY(!host.StopState);
    QCOMPARE(host.MaximumCalls, 1);
    QCOMPARE(host.Position, 0);
    QCOMPARE(host.Estimates.last(), QString());
    QCOMPARE(host.AbortedNotices,
             interruption == Stop || interruption == StopThenTranslate ? 1 : 0);
    if (interruption == StopThenTranslate)
        QVERIFY(!nestedStarted);
    if (interruption == OpenFile) {
        QCOMPARE(host.DestinationCalls, 0);
        QCOMPARE(host.Destination, QStringList());
        return;
    }
    QStringList expected = ThreeMessages;
    expected[1] = u"msgstr \"ALPHA\""_s;
    QCOMPARE(host.Destination, expected);
    QCOMPARE(host.DestinationCalls, 1);
}

void TRunTest::stopWithUnreachableService_data()
{
    QTest::addColumn<QString>("serviceHost");

    QTest::newRow("connection refused") << RefusingAddress();
    QTest::newRow("host name not resolved") << u"unresolvable.invalid"_s;
}

// Every request fails at once: Stop still gets its chance, the failures are paced rather than
// repeated in a tight loop, and Stop cuts the pause short.
void TRunTest::stopWithUnreachableService()
{
    QFETCH(QString, serviceHost);

    TTestHost host;
    host.Source = Lines(ThreeMessages);
    TQuillbridgeSession session(host, serviceHost, ShortLimits());
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());

    QElapsedTimer sinceStart;
    QElapsedTimer sinceStop;
    host.DuringRun = [&] {
        if (!sinceStop.isValid() && sinceStart.elapsed() >= 1000) {
            session.actStopExecute();
            sinceStop.start();
        }
    };
    sinceStart.start();
    QVERIFY(TranslateToEnd(session, host));

    QVERIFY(sinceStop.isValid());
    QVERIFY2(sinceStop.elapsed() < 1000, "Stop must end the pause after a failure at once");
    // 100, 200, 400 and 800 ms of pauses fill the first second: a handful of attempts.
    QVERIFY2(CountOf(run.Outcome().FailedAttempts) <= 6,
             "failed requests repeated without a pause");
    QCOMPARE(host.AbortedNotices, 1);
    QCOMPARE(host.DestinationCalls, 1);
    QCOMPARE(host.Destination, ThreeMessages);
    QVERIFY(run.Interrupted());
}

// A close during a run abandons it at once: the exchange under way is dropped, and the
// destination is not refilled for a front end that is going away.
void TRunTest::closeDuringRunAbandonsIt()
{
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        return index == 0 ? Delayed(CapitalsPage(request), 5000) : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits(10000));

    session.Close();
    QElapsedTimer sinceClose;
    host.DuringRun = [&] {
        if (server.RequestCount() < 1 || sinceClose.isValid())
            return;
        sinceClose.start();
        session.Close();
        QVERIFY(!session.Run().IsRunning());
    };
    QVERIFY(TranslateToEnd(session, host));

    QVERIFY(sinceClose.isValid());
    QVERIFY(sinceClose.elapsed() < 4000);
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(host.DestinationCalls, 0);
    QVERIFY(host.RunEnds.isEmpty());
    QVERIFY(session.Run().Interrupted());
    QVERIFY(host.TranslateState);
}

// The batch's Ctrl+C: a stop that is no command ends the run after the pass under way, the
// destination holds what was translated, and the notice comes once, after the run.
void TRunTest::stopFromOutsideEndsTheRunWithNotice()
{
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        return index == 0 ? Delayed(CapitalsPage(request), 300) : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    int noticesDuringRun = -1;
    host.DuringRun = [&] {
        if (server.RequestCount() >= 1 && noticesDuringRun < 0) {
            session.Interrupt();
            noticesDuringRun = host.AbortedNotices;
        }
    };

    QVERIFY(TranslateToEnd(session, host));

    QCOMPARE(noticesDuringRun, 0);
    QCOMPARE(host.AbortedNotices, 1);
    QCOMPARE(server.RequestCount(), 1);
    QVERIFY(session.Run().Interrupted());
    QStringList expected = ThreeMessages;
    expected[1] = u"msgstr \"ALPHA\""_s;
    QCOMPARE(host.Destination, expected);
    QVERIFY(host.TranslateState);
    QVERIFY(!host.StopState);
}

// A page that trickles its answer byte by byte would hold a stopped run for as long as the
// exchange's deadline: once the grace after the stop is over, the exchange ends, and while it
// stalls the thread's timers go on firing.
void TRunTest::stopEndsAStalledExchange()
{
    TScriptedReply trickle;
    trickle.parts = {{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<html>", 0}};
    for (int i = 0; i < 1000; ++i)
        trickle.parts.append({"x", 100});
    TScriptedHttpServer server([&](const QByteArray&, int) { return trickle; });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    TExchangeLimits limits = ShortLimits();
    limits.ExchangeDeadline = 3600 * 1000;
    TQuillbridgeSession session(host, server.HostAndPort(), limits);
    TTranslationRun& run = session.Run();
    QElapsedTimer sinceStop;
    int ticksWhileStalled = 0;
    host.DuringRun = [&] {
        if (sinceStop.isValid())
            ++ticksWhileStalled;
        else if (server.RequestCount() >= 1) {
            sinceStop.start();
            session.actStopExecute();
        }
    };

    QVERIFY(TranslateToEnd(session, host));

    QVERIFY(run.Interrupted());
    QVERIFY2(sinceStop.elapsed() >= TTranslationRun::StopGrace - 100,
             qPrintable(QString::number(sinceStop.elapsed())));
    QVERIFY(ticksWhileStalled > 10);
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(host.Destination, ThreeMessages);
    QCOMPARE(run.Outcome().Translated, 0);
}
