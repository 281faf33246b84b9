// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RefusingAddress.h"
#include "RunTest.h"
#include "RunTestSupport.h"

#include <QElapsedTimer>

// Checks how a service's list of language pairs is parsed and how a session asks a page for it.
// The parsing rows go straight through TEnginePairs::Parse, while most session tests talk to a
// scripted server whose answer to GET /pairs the test chooses. AskEnginePairs returns before the
// answer is in, so a test must let events run, through WaitForPairs or a fixed wait, before it
// looks at what the host was shown. This declaration lets TKind be stored in a QVariant, which the
// columns of the test tables rely on.
Q_DECLARE_METATYPE(TEnginePairs::TKind)

namespace {
using TKind = TEnginePairs::TKind;

// What the local service lists with Apertium's English and Spanish installed.
const QByteArray AutoList = "en|es apertium\nes|en apertium\n*|* pseudo\n";

int Language(const QString& code)
{
    // A code that is not found becomes -1, which the caller has to rule out before it uses the
    // result as an ordinal.
    const std::optional<int> ordinal = FindLanguage(code);
    return ordinal ? *ordinal : -1;
}

// Answers GET /pairs with reply and every other request with capitals.
TScriptedHttpServer::THandler PairsAnswer(const TScriptedReply& reply)
{
    // The reply is captured by value because the handler is called long after the argument, often
    // a temporary, is gone. The space that ends the prefix keeps longer paths such as /pairsx from
    // matching.
    return [reply](const QByteArray& request, int) {
        return request.startsWith("GET /pairs ") ? reply : CapitalsPage(request);
    };
}

TScriptedReply PlainText(const QByteArray& body)
{
    return TScriptedReply::Bytes(
        TScriptedHttpServer::Answer("200 OK", body, "Content-Type: text/plain; charset=utf-8\r\n"));
}

// Handles events until the host has been shown count lists; false when it has not within a
// minute.
bool WaitForPairs(const TTestHost& host, int count)
{
    QElapsedTimer waited;
    waited.start();
    // Each short wait runs the event loop, without which the answer could not arrive. The loop
    // stops at count or more, so a test that needs an exact number compares the size itself.
    while (host.EnginePairsShown.size() < count && waited.elapsed() < 60000)
        QTest::qWait(5);
    return host.EnginePairsShown.size() >= count;
}
} // namespace

void TRunTest::pairsListRead_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("known");
    // Source and destination codes joined by a bar. The engine column is filled only in rows whose
    // kind is Engine; elsewhere EngineFor has to give an empty string.
    QTest::addColumn<QString>("pair");
    QTest::addColumn<TKind>("kind");
    QTest::addColumn<QString>("engine");

    QTest::newRow("auto, installed pair")
        << AutoList << true << u"en|es"_s << TKind::Engine << u"apertium"_s;
    QTest::newRow("auto, the way back")
        << AutoList << true << u"es|en"_s << TKind::Engine << u"apertium"_s;
    // No line names en|de, so the *|* line decides, and it offers only pseudo.
    QTest::newRow("auto, any other pair")
        << AutoList << true << u"en|de"_s << TKind::PseudoOnly << QString();
    QTest::newRow("pseudo alone") << "*|* pseudo\n"_ba << true << u"en|es"_s << TKind::PseudoOnly
                                  << QString();
    // The list itself is good, so it is known, but without a *|* line a pair it does not name
    // stays Unknown and is not taken for PseudoOnly.
    QTest::newRow("apertium alone, a pair it refuses")
        << "en|es apertium\n"_ba << true << u"en|af"_s << TKind::Unknown << QString();
    QTest::newRow("a remote engine for every pair")
        << "*|* libretranslate\n"_ba << true << u"en|de"_s << TKind::Engine << u"libretranslate"_s;
    // The line naming the pair wins over *|* although it comes later, so the order of lines does
    // not decide. The last line counts without its line break too.
    QTest::newRow("a pair's own line before the rest, without a final line break")
        << "*|* pseudo\nen|es apertium"_ba << true << u"en|es"_s << TKind::Engine << u"apertium"_s;
    QTest::newRow("one side for every language")
        << "*|* pseudo\nen|* libretranslate\n"_ba << true << u"en|de"_s << TKind::Engine
        << u"libretranslate"_s;
    // The star stands only on the destination side: en|* covers en to de but not de to en, which
    // falls back to *|*.
    QTest::newRow("one side for every language, the other way")
        << "*|* pseudo\nen|* libretranslate\n"_ba << true << u"de|en"_s << TKind::PseudoOnly
        << QString();
    QTest::newRow("CRLF lines") << "en|es apertium\r\n*|* pseudo\r\n"_ba << true << u"en|es"_s
                                << TKind::Engine << u"apertium"_s;
    // Codes are matched without regard to case, so EN and zh-cn find the table's en and zh-CN.
    QTest::newRow("codes in another case")
        << "EN|zh-cn apertium\n"_ba << true << u"en|zh-CN"_s << TKind::Engine << u"apertium"_s;
    // What follows the engine's name is ignored, so a line may carry more fields and still be
    // read.
    QTest::newRow("later fields") << "en|es apertium eng-spa\n*|* pseudo extra\n"_ba << true
                                  << u"en|es"_s << TKind::Engine << u"apertium"_s;

    QTest::newRow("empty body") << QByteArray() << false << u"en|es"_s << TKind::Unknown
                                << QString();
    // Blank lines do not spoil a list, but a body with nothing else is no list.
    QTest::newRow("blank lines alone")
        << "\n\r\n"_ba << false << u"en|es"_s << TKind::Unknown << QString();
    // The body holds the text of a good line inside its markup, which must not be enough to make
    // it a list.
    QTest::newRow("another page's HTML")
        << "<!DOCTYPE html>\n<html><body>en|es apertium</body></html>\n"_ba << false << u"en|es"_s
        << TKind::Unknown << QString();
    QTest::newRow("a reason of refusal")
        << "not found: this service answers GET /translate_t only\n"_ba << false << u"en|es"_s
        << TKind::Unknown << QString();
    // One bad line makes the whole answer unknown: en|es has a good line of its own here and is
    // still Unknown.
    QTest::newRow("code the table lacks, among good lines")
        << "en|es apertium\nen|xx apertium\n*|* pseudo\n"_ba << false << u"en|es"_s
        << TKind::Unknown << QString();
    QTest::newRow("no engine") << "en|es\n"_ba << false << u"en|es"_s << TKind::Unknown
                               << QString();
    QTest::newRow("three languages")
        << "en|es|ca apertium\n"_ba << false << u"en|es"_s << TKind::Unknown << QString();
    // The pair is valid here, so it is the engine's name alone that gets the line refused.
    QTest::newRow("markup for an engine")
        << "en|es <b>\n"_ba << false << u"en|es"_s << TKind::Unknown << QString();
    QTest::newRow("display names for codes")
        << "English|Spanish apertium\n"_ba << false << u"en|es"_s << TKind::Unknown << QString();
}

// The list as the service writes it, and whatever else a page may answer with.
void TRunTest::pairsListRead()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, known);
    QFETCH(QString, pair);
    QFETCH(TKind, kind);
    QFETCH(QString, engine);

    const TEnginePairs pairs = TEnginePairs::Parse(body);
    QCOMPARE(pairs.Known(), known);
    const int source = Language(pair.section(u'|', 0, 0));
    const int destination = Language(pair.section(u'|', 1, 1));
    // A mistyped code in a row would give -1, for which the kind is Unknown, and a row expecting
    // Unknown would then pass for the wrong reason.
    QVERIFY(source >= 0 && destination >= 0);
    QCOMPARE(pairs.For(source, destination), kind);
    QCOMPARE(pairs.EngineFor(source, destination), engine);
    // Languages outside the table are never known.
    QCOMPARE(pairs.For(-1, destination), TKind::Unknown);
    // LanguageCount is one past the last ordinal, so together with -1 both ends of the range are
    // tried.
    QCOMPARE(pairs.For(source, LanguageCount), TKind::Unknown);
}

void TRunTest::pseudoLocalisationQuestion_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("question");

    // The question gives the languages by name and not by code, in the direction of the
    // translation.
    QTest::newRow("English to German")
        << static_cast<int>(TLanguages::English) << static_cast<int>(TLanguages::German)
        << u"No offline engine for English → German: the run will pseudo-localise. Continue?"_s;
    QTest::newRow("Spanish to Afrikaans")
        << static_cast<int>(TLanguages::Spanish) << static_cast<int>(TLanguages::Afrikaans)
        << u"No offline engine for Spanish → Afrikaans: the run will pseudo-localise. Continue?"_s;
}

void TRunTest::pseudoLocalisationQuestion()
{
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(QString, question);

    QCOMPARE(PseudoLocalisationQuestion(source, destination), question);
}

void TRunTest::sessionAsksThePageForItsPairs_data()
{
    QTest::addColumn<TScriptedReply>("reply");
    QTest::addColumn<bool>("known");
    // The kinds expected for English to Spanish and English to Afrikaans. The service's list names
    // the first pair and leaves the second to its *|* line.
    QTest::addColumn<TKind>("spanish");
    QTest::addColumn<TKind>("afrikaans");

    QTest::newRow("the service's list")
        << PlainText(AutoList) << true << TKind::Engine << TKind::PseudoOnly;
    QTest::newRow("pseudo-localisation alone")
        << PlainText("*|* pseudo\n") << true << TKind::PseudoOnly << TKind::PseudoOnly;
    QTest::newRow("not found") << TScriptedReply::Bytes(
                                      TScriptedHttpServer::Answer("404 Not Found", "not found\n"))
                               << false << TKind::Unknown << TKind::Unknown;
    QTest::newRow("server error") << TScriptedReply::Bytes(
                                         TScriptedHttpServer::Answer("500 Internal Server Error"))
                                  << false << TKind::Unknown << TKind::Unknown;
    // This answer arrives without an HTTP error, so it is the content that has to be turned down.
    QTest::newRow("a page that answers every path")
        << TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s)) << false
        << TKind::Unknown << TKind::Unknown;
    QTest::newRow("connection closed without an answer")
        << TScriptedReply::Bytes(QByteArray()) << false << TKind::Unknown << TKind::Unknown;
    // The line is 15 bytes long and repeated limit / 8 times, which makes nearly twice the limit.
    // Every line is valid, so only the size can make the answer unknown.
    QTest::newRow("a list larger than any the service writes")
        << PlainText(QByteArray("en|es apertium\n").repeated(EnginePairsAnswerLimit / 8)) << false
        << TKind::Unknown << TKind::Unknown;
}

// The session asks GET /pairs at the run's host, returns at once, and tells the host once what
// the page answered: the list, or that it could not say.
void TRunTest::sessionAsksThePageForItsPairs()
{
    QFETCH(TScriptedReply, reply);
    QFETCH(bool, known);
    QFETCH(TKind, spanish);
    QFETCH(TKind, afrikaans);

    TScriptedHttpServer server(PairsAnswer(reply));
    TTestHost host;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());

    session.AskEnginePairs();
    // No events have run since the question, so a list shown by now would mean the host was called
    // from within AskEnginePairs.
    QVERIFY(host.EnginePairsShown.isEmpty());
    QVERIFY(WaitForPairs(host, 1));

    QCOMPARE(server.RequestCount(), 1);
    // The check runs up to the line break, so a query after the path or another HTTP version would
    // fail it.
    QVERIFY2(server.Requests()[0].startsWith("GET /pairs HTTP/1.1\r\n"),
             server.Requests()[0].constData());
    QCOMPARE(host.EnginePairsShown.size(), 1);
    const int english = static_cast<int>(TLanguages::English);
    // The list handed to the host and the one the session keeps must say the same.
    for (const TEnginePairs& pairs : {host.EnginePairsShown[0], session.EnginePairs()}) {
        QCOMPARE(pairs.Known(), known);
        QCOMPARE(pairs.For(english, static_cast<int>(TLanguages::Spanish)), spanish);
        QCOMPARE(pairs.For(english, static_cast<int>(TLanguages::Afrikaans)), afrikaans);
    }
}

void TRunTest::pairsOfAnUnreachablePageAreUnknown()
{
    TTestHost host;
    TQuillbridgeSession session(host, RefusingAddress(), ShortLimits());

    session.AskEnginePairs();
    // A failed connection is reported to the host as well, as a list that is not known; otherwise
    // this wait would run out.
    QVERIFY(WaitForPairs(host, 1));
    QCOMPARE(host.EnginePairsShown.size(), 1);
    QVERIFY(!host.EnginePairsShown[0].Known());
    QVERIFY(!session.EnginePairs().Known());
}

// A second question while the first is on its way is not asked; one after the answer is, and
// a page that stopped answering makes the pairs unknown again.
void TRunTest::pairsAskedOnceAtATime()
{
    TScriptedHttpServer server(PairsAnswer(PlainText(AutoList)));
    TTestHost host;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());

    session.AskEnginePairs();
    session.AskEnginePairs();
    QVERIFY(WaitForPairs(host, 1));
    // Gives a second request or a second report time to turn up. Without the wait the counts below
    // could be 1 merely because it was too early.
    QTest::qWait(100);
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(host.EnginePairsShown.size(), 1);
    QVERIFY(session.EnginePairs().Known());

    server.SetHandler(PairsAnswer(
        TScriptedReply::Bytes(TScriptedHttpServer::Answer("404 Not Found", "not found\n"))));
    session.AskEnginePairs();
    // The host keeps every list it was shown, so the second answer brings the size to 2 and stands
    // at index 1.
    QVERIFY(WaitForPairs(host, 2));
    QCOMPARE(server.RequestCount(), 2);
    QVERIFY(!host.EnginePairsShown[1].Known());
    // The failed answer replaces the good list of the first question; the session does not hold on
    // to the old one.
    QVERIFY(!session.EnginePairs().Known());
}

// A page that never answers the question leaves a run to go its way: the run ends while the
// question still waits.
void TRunTest::slowPairsDoNotDelayARun()
{
    // Only the pairs question stalls, for ten minutes; the run's own requests still get their
    // capitals at once.
    TScriptedHttpServer server(PairsAnswer(TScriptedReply::Stall(10 * 60 * 1000)));
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    // Nothing gives up on the question while the run goes on.
    TExchangeLimits limits;
    // With shorter limits the question could time out during the run and the host would be told of
    // it, which the check for an empty list at the end rules out.
    limits.ReadTimeout = 10 * 60 * 1000;
    limits.ExchangeDeadline = 10 * 60 * 1000;
    TQuillbridgeSession session(host, server.HostAndPort(), limits);

    session.AskEnginePairs();
    // The question must have reached the server before the run starts, so that it is the first
    // request there.
    QVERIFY(server.WaitForRequests(1, 60000));
    QVERIFY(TranslateToEnd(session, host));

    // The first request is the pairs question, so it is skipped; the rest are the run's three
    // messages in order.
    QCOMPARE(RequestedTexts(server).mid(1), QStringList({u"Alpha"_s, u"Beta"_s, u"Gamma"_s}));
    QVERIFY(host.Destination.contains(u"msgstr \"GAMMA\""_s));
    QVERIFY(host.EnginePairsShown.isEmpty());
    QVERIFY(!session.EnginePairs().Known());
}

// The front end that closes is not told the answer of a question it asked.
void TRunTest::closeDropsThePairsQuestion()
{
    TScriptedHttpServer server(PairsAnswer(PlainText(AutoList)));
    TTestHost host;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());

    session.AskEnginePairs();
    // Closed before any events are handled, so the question is still open at this point.
    session.Close();
    // Leaves time for a late answer to arrive, which must then change neither the host nor the
    // session.
    QTest::qWait(300);
    QVERIFY(host.EnginePairsShown.isEmpty());
    QVERIFY(!session.EnginePairs().Known());
}
