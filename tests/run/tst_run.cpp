#include "common/RefusingAddress.h"
#include "RunTest.h"
#include "RunTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

void TRunTest::translatesEveryEntry_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::addColumn<bool>("intelligent");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("destination");

    const QStringList catalogue = {
        u"msgid \"\""_s,
        u"msgstr \"\""_s,
        u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
        QString(),
        u"msgid \"Hello %s\""_s,
        u"msgstr \"\""_s,
        QString(),
        u"msgid \"&Open\""_s,
        u"msgstr \"Offen\""_s,
    };
    auto with = [&](const QString& hello, const QString& open) {
        QStringList lines = catalogue;
        lines[5] = u"msgstr \"%1\""_s.arg(hello);
        lines[8] = u"msgstr \"%1\""_s.arg(open);
        return lines;
    };
    QTest::newRow("intelligent, every message")
        << catalogue << false << true << QStringList{u"Hello [1]."_s, u"Open."_s}
        << with(u"HELLO %s"_s, u"OPEN"_s);
    QTest::newRow("intelligent, skip translated")
        << catalogue << true << true << QStringList{u"Hello [1]."_s}
        << with(u"HELLO %s"_s, u"Offen"_s);
    QTest::newRow("texts sent as they stand")
        << catalogue << false << false << QStringList{u"Hello %s"_s, u"&Open"_s}
        << with(u"HELLO %S"_s, u"&OPEN"_s);
    const QStringList translated = with(u"Hallo %s"_s, u"Offen"_s);
    QTest::newRow("nothing untranslated")
        << translated << true << true << QStringList() << translated;
}

// Every entry is one pass with its step and estimate, items or not, and the destination is
// assembled once from the work list.
void TRunTest::translatesEveryEntry()
{
    QFETCH(QStringList, source);
    QFETCH(bool, untranslatedOnly);
    QFETCH(bool, intelligent);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, destination);

    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    TTestHost host;
    host.Source = Lines(source);
    host.UntranslatedOnlyOption = untranslatedOnly;
    host.IntelligentOption = intelligent;
    TQuillbridgeSession session(host, server.HostAndPort());
    TTranslationRun& run = session.Run();
    UseShortTimeouts(run);

    QVERIFY(session.actTranslateExecute());

    QCOMPARE(RequestedTexts(server), sent);
    for (const QByteArray& request : server.Requests())
        QCOMPARE(LanguagePair(request), "en|af");
    QCOMPARE(host.Destination, destination);
    QCOMPARE(host.DestinationCalls, 1);
    QVERIFY(host.SaveEnabled);
    QCOMPARE(host.Maximum, source.size());
    QCOMPARE(host.Steps, source.size());
    QCOMPARE(host.Estimates.size(), source.size() + 1);
    QCOMPARE(host.Estimates[source.size() - 1], u"Estimated time: 00:00:00"_s);
    QCOMPARE(host.Estimates.last(), QString());
    QCOMPARE(host.Position, 0);
    QVERIFY(host.EventPumps >= source.size());
    QCOMPARE(run.ItemTimes().Count(), source.size());
    QVERIFY(host.TranslateState);
    QVERIFY(!host.StopState);
    QVERIFY(!run.Interrupted());
    QVERIFY(!run.IsRunning());
}

void TRunTest::emptyWorkListSkipsTheLoop()
{
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    TTestHost host;
    host.Destination = QStringList{u"old text"_s};
    TQuillbridgeSession session(host, server.HostAndPort());
    TTranslationRun& run = session.Run();

    QVERIFY(session.actTranslateExecute());

    QCOMPARE(server.RequestCount(), 0);
    QCOMPARE(host.Maximum, 0);
    QCOMPARE(host.Steps, 0);
    QCOMPARE(host.Estimates, QStringList{QString()});
    QCOMPARE(run.ItemTimes().Count(), 0);
    QCOMPARE(host.DestinationCalls, 1);
    QCOMPARE(host.Destination, QStringList());
    QVERIFY(!host.SaveEnabled);
    QVERIFY(host.TranslateState);
}

void TRunTest::retriesTheSameItem_data()
{
    QTest::addColumn<int>("failure");

    QTest::newRow("HTTP error status") << 0;
    QTest::newRow("connection closed without answer") << 1;
    QTest::newRow("answer later than the read time-out") << 2;
    QTest::newRow("escape that cannot be decoded") << 3;
}

// Two failed attempts for the item, then its translation: the item is not skipped, the failed
// passes are timed, and a short pause lies between the attempts.
void TRunTest::retriesTheSameItem()
{
    QFETCH(int, failure);

    const TScriptedReply failures[] = {
        TScriptedReply::Bytes(TScriptedHttpServer::Answer("500 Internal Server Error")),
        TScriptedReply::Bytes(QByteArray()),
        TScriptedReply::Stall(1500),
        TScriptedReply::Bytes(
            TScriptedHttpServer::Answer("200 OK", "<script>TRANSLATED_TEXT='\\777';</script>")),
    };
    const TScriptedReply failed = failures[failure];
    TScriptedHttpServer server([failed](const QByteArray& request, int index) {
        return index < 2 ? failed : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines({u"msgid \"Save\""_s, u"msgstr \"\""_s});
    host.IntelligentOption = false;
    TQuillbridgeSession session(host, server.HostAndPort());
    TTranslationRun& run = session.Run();
    UseShortTimeouts(run, 400);

    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(session.actTranslateExecute());

    QCOMPARE(host.Destination, QStringList({u"msgid \"Save\""_s, u"msgstr \"SAVE\""_s}));
    QCOMPARE(RequestedTexts(server), QStringList({u"Save"_s, u"Save"_s, u"Save"_s}));
    // The failed attempts are no passes for the estimate.
    QCOMPARE(run.ItemTimes().Count(), 2);
    QCOMPARE(host.Steps, 2);
    QVERIFY(elapsed.elapsed() >= TTranslationRun::FirstFailurePause * 3);
    QVERIFY(!run.Interrupted());
}

void TRunTest::interruptionDuringFirstRequest_data()
{
    QTest::addColumn<TInterruption>("interruption");

    QTest::newRow("Stop") << Stop;
    QTest::newRow("Stop, then Translate again") << StopThenTranslate;
    QTest::newRow("source edited") << EditSource;
    QTest::newRow("another file opened") << OpenFile;
}

// The first request is held by the server while the interruption arrives nested in its wait.
// The request still completes and the run ends after that pass.
void TRunTest::interruptionDuringFirstRequest()
{
    QFETCH(TInterruption, interruption);

    TScriptedHttpServer server([](const QByteArray& request, int index) {
        return index == 0 ? Delayed(CapitalsPage(request), 800) : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    TQuillbridgeSession session(host, server.HostAndPort());
    TTranslationRun& run = session.Run();
    UseShortTimeouts(run);

    QTemporaryDir directory;
    const QString otherFile = directory.filePath(u"other.po"_s);
    QFile other(otherFile);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("msgid \"Other\"\nmsgstr \"\"");
    other.close();

    bool interrupted = false;
    bool nestedStarted = true;
    host.OnProcessEvents = [&] {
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
            QCOMPARE(host.Source.Lines(), QStringList({u"msgid \"Other\""_s, u"msgstr \"\""_s}));
            break;
        }
    };

    QVERIFY(session.actTranslateExecute());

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
    TQuillbridgeSession session(host, serviceHost);
    TTranslationRun& run = session.Run();
    UseShortTimeouts(run);

    QElapsedTimer sinceStart;
    QElapsedTimer sinceStop;
    host.OnProcessEvents = [&] {
        if (!sinceStop.isValid() && sinceStart.elapsed() >= 1000) {
            session.actStopExecute();
            sinceStop.start();
        }
    };
    sinceStart.start();
    QVERIFY(session.actTranslateExecute());

    QVERIFY(sinceStop.isValid());
    QVERIFY2(sinceStop.elapsed() < 1000, "Stop must end the pause after a failure at once");
    // 100, 200, 400 and 800 ms of pauses fill the first second: a handful of attempts.
    QVERIFY2(run.ItemTimes().Count() <= 1 + 6, "failed requests repeated without a pause");
    QCOMPARE(host.AbortedNotices, 1);
    QCOMPARE(host.DestinationCalls, 1);
    QCOMPARE(host.Destination, ThreeMessages);
    QVERIFY(run.Interrupted());
}

// A language changed during the run applies to the following requests.
void TRunTest::languagesAreReadOnEveryPass()
{
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    TQuillbridgeSession session(host, server.HostAndPort());
    TTranslationRun& run = session.Run();
    UseShortTimeouts(run);
    host.OnProcessEvents = [&] {
        if (server.RequestCount() == 1) {
            host.SourceOrdinal = static_cast<int>(TLanguages::German);
            host.DestinationOrdinal = static_cast<int>(TLanguages::Chinese);
        }
    };

    QVERIFY(session.actTranslateExecute());

    const QList<QByteArray> requests = server.Requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(LanguagePair(requests[0]), "en|af");
    QCOMPARE(LanguagePair(requests[1]), "de|zh-CN");
    QCOMPARE(LanguagePair(requests[2]), "de|zh-CN");
}

// The page's engine mark is shown once for a run of answers from one engine, again in the next
// run, and not at all for pages without it.
void TRunTest::engineShownWhenItChanges()
{
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        // Two runs of three answers with the mark, then answers without it.
        const QByteArray engine = index < 6 ? "pseudo; no offline pair for en|af" : "";
        const QByteArray page =
            TScriptedHttpServer::TranslationPage(RequestedText(request).toUpper());
        // The body framed again: the mark makes it longer than its Content-Length said.
        QByteArray body = page.mid(page.indexOf("\r\n\r\n") + 4);
        if (!engine.isEmpty())
            body.replace("<head>",
                         "<head><meta name=\"translation-engine\" content=\"" + engine + "\">");
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", body));
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    TQuillbridgeSession session(host, server.HostAndPort());
    UseShortTimeouts(session.Run());

    QVERIFY(session.actTranslateExecute());
    QCOMPARE(host.Engines,
             QStringList{u"Pseudo-localisation: no offline engine for English → Afrikaans"_s});
    // A new run says it again; a page without the mark says nothing.
    QVERIFY(session.actTranslateExecute());
    QCOMPARE(host.Engines.size(), 2);
    QVERIFY(session.actTranslateExecute());
    QCOMPARE(host.Engines.size(), 2);
    QCOMPARE(server.RequestCount(), 9);
}

// A close asked for during a run abandons it; the front end closes once the run has returned,
// and the destination is not refilled for a window that is going away.
void TRunTest::closeDuringRunWaitsForIt()
{
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        return index == 0 ? Delayed(CapitalsPage(request), 500) : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    TQuillbridgeSession session(host, server.HostAndPort());
    UseShortTimeouts(session.Run());

    bool closeAnswered = false;
    bool closeNow = true;
    host.OnProcessEvents = [&] {
        if (closeAnswered || server.RequestCount() < 1)
            return;
        closeAnswered = true;
        closeNow = session.RequestClose();
        QCOMPARE(host.CloseCalls, 0);
    };

    QVERIFY(session.RequestClose());
    QVERIFY(session.actTranslateExecute());

    QVERIFY(closeAnswered);
    QVERIFY(!closeNow);
    QCOMPARE(host.CloseCalls, 1);
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(host.DestinationCalls, 0);
    QVERIFY(session.RequestClose());
    QCOMPARE(host.CloseCalls, 1);
}

// The batch's Ctrl+C: a stop that is no command ends the run after the pass under way, the
// destination holds what was translated, and the notice comes once, after the run.
void TRunTest::stopFromOutsideEndsTheRunWithNotice()
{
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    TQuillbridgeSession session(host, server.HostAndPort());
    UseShortTimeouts(session.Run());
    int noticesDuringRun = -1;
    host.OnProcessEvents = [&] {
        if (server.RequestCount() >= 1 && !host.ExternalStop) {
            host.ExternalStop = true;
            noticesDuringRun = host.AbortedNotices;
        }
    };

    QVERIFY(session.actTranslateExecute());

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
// exchange's deadline: once the grace after the stop is over, the exchange ends.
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
    TQuillbridgeSession session(host, server.HostAndPort());
    TTranslationRun& run = session.Run();
    UseShortTimeouts(run);
    run.Client().SetExchangeDeadline(3600 * 1000);
    run.SetStopGrace(100);
    host.OnProcessEvents = [&] {
        if (server.RequestCount() >= 1)
            host.ExternalStop = true;
    };

    QVERIFY(session.actTranslateExecute());

    QVERIFY(run.Interrupted());
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(host.Destination, ThreeMessages);
    QCOMPARE(run.Outcome().Translated, 0);
}

// A NUL character would cut the text sent and the answer: the message is not sent at all, its
// msgstr stays as it was, and the summary says why.
void TRunTest::messageWithNulIsNotSent()
{
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    TTestHost host;
    QStringList source = ThreeMessages;
    source[3] = u"msgid \"Be"_s + QChar(0) + u"ta\""_s;
    host.Source = Lines(source);
    host.IntelligentOption = false;
    TQuillbridgeSession session(host, server.HostAndPort());
    UseShortTimeouts(session.Run());

    QVERIFY(session.actTranslateExecute());

    QCOMPARE(RequestedTexts(server), QStringList({u"Alpha"_s, u"Gamma"_s}));
    QStringList expected = source;
    expected[1] = u"msgstr \"ALPHA\""_s;
    expected[7] = u"msgstr \"GAMMA\""_s;
    QCOMPARE(host.Destination, expected);
    QCOMPARE(session.RunSummary(),
             u"2 translated; 1 message left untranslated: it holds a NUL character (line 5)"_s);
}

void TRunTest::commandStatesFollowTheTexts_data()
{
    QTest::addColumn<bool>("sourceEmpty");
    QTest::addColumn<bool>("destinationEmpty");

    QTest::newRow("both texts") << false << false;
    QTest::newRow("source emptied") << true << false;
    QTest::newRow("destination emptied") << false << true;
}

// An edit enables the source's Save; Translate needs a source, the destination's Save a
// destination; Stop is only for a run.
void TRunTest::commandStatesFollowTheTexts()
{
    QFETCH(bool, sourceEmpty);
    QFETCH(bool, destinationEmpty);

    TTestHost host;
    TQuillbridgeSession session(host, RefusingAddress());
    QCOMPARE(session.Commands(), TCommandStates());

    session.SourceEdited(sourceEmpty);
    session.DestinationEdited(destinationEmpty);

    const TCommandStates expected{true, !destinationEmpty, !sourceEmpty, false};
    QCOMPARE(session.Commands(), expected);
    QCOMPARE(host.TranslateState, !sourceEmpty);
    QCOMPARE(host.SaveEnabled, !destinationEmpty);
}

void TRunTest::attemptLimitGivesUpItems()
{
    TScriptedHttpServer server([](const QByteArray& request, int) {
        return RequestedText(request) == u"Beta."_s
                   ? CapitalsPage(request)
                   : TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    TQuillbridgeSession session(host, server.HostAndPort());
    TTranslationRun& run = session.Run();
    UseShortTimeouts(run);
    run.SetAttemptLimit(2);

    QVERIFY(session.actTranslateExecute());

    QCOMPARE(RequestedTexts(server),
             QStringList({u"Alpha."_s, u"Alpha."_s, u"Beta."_s, u"Gamma."_s, u"Gamma."_s}));
    QCOMPARE(run.GivenUpCount(), 2);
    QCOMPARE(run.GivenUpReasons(), (QList<std::pair<QString, int>>{{u"HTTP status 503"_s, 2}}));
    QVERIFY(!run.Interrupted());
    QCOMPARE(host.Steps, ThreeMessages.size());
    QStringList expected = ThreeMessages;
    expected[4] = u"msgstr \"BETA\""_s;
    QCOMPARE(host.Destination, expected);
}

// The pass durations are kept for the owner's lifetime: the mean covers every run.
void TRunTest::itemTimesCoverEveryRun()
{
    TTestHost host;
    host.Source = Lines({u"# comment"_s, u"msgid \"A\""_s, u"msgstr \"B\""_s});
    host.UntranslatedOnlyOption = true;
    TQuillbridgeSession session(host, RefusingAddress());
    TTranslationRun& run = session.Run();

    QVERIFY(session.actTranslateExecute());
    QVERIFY(session.actTranslateExecute());

    QCOMPARE(run.ItemTimes().Count(), 6);
    for (int index = 0; index < run.ItemTimes().Count(); ++index)
        QVERIFY(run.ItemTimes().At(index) >= 1);
}

void TRunTest::estimateText_data()
{
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<qint64>("average");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing left") << qint64(0) << qint64(5000) << u"Estimated time: 00:00:00"_s;
    QTest::newRow("no pass timed yet") << qint64(12) << qint64(0) << u"Estimated time: 00:00:00"_s;
    QTest::newRow("milliseconds cut off")
        << qint64(3) << qint64(1999) << u"Estimated time: 00:00:05"_s;
    QTest::newRow("a second short of an hour")
        << qint64(1) << qint64(3599999) << u"Estimated time: 00:59:59"_s;
    QTest::newRow("a day and more")
        << qint64(1) << qint64(97390000) << u"Estimated time: 27:03:10"_s;
    QTest::newRow("product beyond 32 bits")
        << qint64(100000) << qint64(50000) << u"Estimated time: 1388:53:20"_s;
}

void TRunTest::estimateText()
{
    QFETCH(qint64, remaining);
    QFETCH(qint64, average);
    QFETCH(QString, text);

    QCOMPARE(EstimateText(remaining, average), text);
}

void TRunTest::averageItemTime_data()
{
    QTest::addColumn<QList<qint64>>("passes");
    QTest::addColumn<qint64>("average");

    QTest::newRow("no pass") << QList<qint64>() << qint64(0);
    QTest::newRow("instant passes count 1 ms") << QList<qint64>{0, 0} << qint64(1);
    QTest::newRow("mean truncated") << QList<qint64>{0, 1} << qint64(1);
    QTest::newRow("long passes") << QList<qint64>{2000000000, 2000000000, 2000000000}
                                 << qint64(2000000001);
}

void TRunTest::averageItemTime()
{
    QFETCH(QList<qint64>, passes);
    QFETCH(qint64, average);

    TItemTimes times;
    for (const qint64 pass : passes)
        times.AddPass(pass);
    QCOMPARE(times.Count(), passes.size());
    QCOMPARE(times.AverageItemTime(), average);
}

QTEST_GUILESS_MAIN(TRunTest)
