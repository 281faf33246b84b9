// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RefusingAddress.h"
#include "RunTest.h"
#include "RunTestSupport.h"

#include <QElapsedTimer>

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
        // The header says the destination's language, rule and time of the run.
        lines.removeAt(2);
        for (qsizetype k = 0; k < AfrikaansHeaderFields.size(); ++k)
            lines.insert(2 + k, AfrikaansHeaderFields[k]);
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
    QStringList translatedSource = catalogue;
    translatedSource[5] = u"msgstr \"Hallo %s\""_s;
    QTest::newRow("nothing untranslated")
        << translatedSource << true << true << QStringList() << translated;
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
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());

    QVERIFY(TranslateToEnd(session, host));

    QCOMPARE(RequestedTexts(server), sent);
    for (const QByteArray& request : server.Requests())
        QCOMPARE(LanguagePair(request), "en|af");
    QCOMPARE(host.Destination, destination);
    QCOMPARE(host.DestinationCalls, 1);
    QVERIFY(host.SaveEnabled);
    // One step for each entry of the work list: the source's lines, its header as the
    // destination has it.
    const int entries = run.WorkList().Count();
    QCOMPARE(entries, destination.size());
    QCOMPARE(host.Maximum, entries);
    QCOMPARE(host.Steps, entries);
    QCOMPARE(host.Estimates.size(), entries + 1);
    QCOMPARE(host.Estimates[entries - 1], u"Estimated time: 00:00:00"_s);
    QCOMPARE(host.Estimates.last(), QString());
    QCOMPARE(host.Position, 0);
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

    QVERIFY(TranslateToEnd(session, host));

    QCOMPARE(server.RequestCount(), 0);
    QCOMPARE(host.Maximum, 0);
    QCOMPARE(host.Steps, 0);
    QCOMPARE(host.Estimates, QStringList{QString()});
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
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits(400));
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());

    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(TranslateToEnd(session, host));

    QCOMPARE(host.Destination, QStringList({u"msgid \"Save\""_s, u"msgstr \"SAVE\""_s}));
    QCOMPARE(RequestedTexts(server), QStringList({u"Save"_s, u"Save"_s, u"Save"_s}));
    // The failed attempts are no passes for the estimate.
    QCOMPARE(host.Steps, 2);
    QVERIFY(elapsed.elapsed() >= TTranslationRun::FirstFailurePause * 3);
    QVERIFY(!run.Interrupted());
}

// A language changed during the run applies to the following requests.
void TRunTest::languagesAreReadOnEveryPass()
{
    // The first answer is held, so that the change comes while its request waits.
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        return index == 0 ? Delayed(CapitalsPage(request), 300) : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    host.DuringRun = [&] {
        if (server.RequestCount() == 1) {
            host.SourceOrdinal = static_cast<int>(TLanguages::German);
            host.DestinationOrdinal = static_cast<int>(TLanguages::Chinese);
        }
    };

    QVERIFY(TranslateToEnd(session, host));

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
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());

    QVERIFY(TranslateToEnd(session, host));
    QCOMPARE(host.Engines,
             QStringList{u"Pseudo-localisation: no offline engine for English → Afrikaans"_s});
    // A new run says it again; a page without the mark says nothing.
    QVERIFY(TranslateToEnd(session, host));
    QCOMPARE(host.Engines.size(), 2);
    QVERIFY(TranslateToEnd(session, host));
    QCOMPARE(host.Engines.size(), 2);
    QCOMPARE(server.RequestCount(), 9);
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
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());

    QVERIFY(TranslateToEnd(session, host));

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
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return BetaAloneAnswered(request); });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());
    run.SetAttemptLimit(2);

    QVERIFY(TranslateToEnd(session, host));

    QCOMPARE(RequestedTexts(server),
             QStringList({u"Alpha."_s, u"Alpha."_s, u"Beta."_s, u"Gamma."_s, u"Gamma."_s}));
    QCOMPARE(run.Outcome().GivenUpCount(), 2);
    QCOMPARE(CountedReasons(run.Outcome().GivenUp), u"HTTP status 503 (2)"_s);
    QVERIFY(!run.Interrupted());
    QCOMPARE(host.Steps, ThreeMessages.size());
    QStringList expected = ThreeMessages;
    expected[4] = u"msgstr \"BETA\""_s;
    QCOMPARE(host.Destination, expected);
}

QTEST_GUILESS_MAIN(TRunTest)
