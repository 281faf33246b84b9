// The waits of an exchange against real loopback servers: time-outs, refused and untrusted
// connections, and the wait hook.

#include "common/RefusingAddress.h"
#include "ExchangeFixtures.h"
#include "ExchangeTest.h"
#include "translation/ExchangeError.h"

#include <QElapsedTimer>
#include <QTest>

void TExchangeTest::stalledServerTimesOut_data()
{
    QTest::addColumn<TScriptedReply>("reply");
    QTest::newRow("before the status line") << TScriptedReply::Stall(20000);
    TScriptedReply midBody;
    midBody.parts = {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<html>", 0}};
    midBody.stallMs = 20000;
    QTest::newRow("in the body") << midBody;
}

void TExchangeTest::stalledServerTimesOut()
{
    QFETCH(TScriptedReply, reply);
    TScriptedHttpServer server([reply](const QByteArray&, int) { return reply; });
    TExchange exchange;
    exchange.client.SetReadTimeout(600);
    QElapsedTimer timer;
    timer.start();
    try {
        exchange.Translate(server.HostAndPort());
        QFAIL("no failure");
    } catch (const EExchangeError& error) {
        QCOMPARE(error.Message(), u"Read timed out."_s);
        QCOMPARE(error.Kind(), TExchangeFailure::Timeout);
    }
    QVERIFY2(timer.elapsed() >= 550 && timer.elapsed() < 5000,
             QByteArray::number(timer.elapsed()).constData());
}

void TExchangeTest::refusedConnectionFails()
{
    TExchange exchange;
    try {
        exchange.Translate(RefusingAddress());
        QFAIL("no failure");
    } catch (const EExchangeError& error) {
        QCOMPARE(error.Kind(), TExchangeFailure::Refused);
        QCOMPARE(error.Status(), 0);
    }
}

void TExchangeTest::connectTimeoutFails()
{
    TFullBacklog unanswered;
    TExchange exchange;
    exchange.client.SetConnectTimeout(700);
    QList<qint64> calls;
    QElapsedTimer timer;
    exchange.client.SetWaitHook([&] { calls.append(timer.elapsed()); });
    timer.start();
    try {
        exchange.Translate(u"127.0.0.1:%1"_s.arg(unanswered.Port()));
        QFAIL("no failure");
    } catch (const EExchangeError& error) {
        QCOMPARE(error.Message(), u"Connect timed out."_s);
        QCOMPARE(error.Kind(), TExchangeFailure::Timeout);
    }
    QVERIFY2(timer.elapsed() >= 650 && timer.elapsed() < 5000,
             QByteArray::number(timer.elapsed()).constData());
    // Steps of 125 ms while connecting; longer gaps only on a machine too busy to schedule us.
    QVERIFY2(calls.size() >= 4, QByteArray::number(calls.size()).constData());
    qint64 longest = calls.first();
    for (qsizetype i = 1; i < calls.size(); ++i)
        longest = std::max(longest, calls[i] - calls[i - 1]);
    QVERIFY2(longest < 500, QByteArray::number(longest).constData());
}

void TExchangeTest::unverifiedCertificateFails()
{
    TSelfSignedServer tls;
    TScriptedHttpServer server([&tls](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer(
            "302 Found", {},
            "Location: https://127.0.0.1:" + QByteArray::number(tls.Port()) + "/x\r\n"));
    });
    TExchange exchange;
    try {
        exchange.Translate(server.HostAndPort());
        QFAIL("no failure");
    } catch (const EExchangeError& error) {
        QVERIFY2(error.Message().contains(u"certificate"_s), qPrintable(error.Message()));
        QCOMPARE(error.Kind(), TExchangeFailure::Tls);
    }
    QCOMPARE(server.RequestCount(), 1);
}

void TExchangeTest::waitHookRunsWhileServerHoldsAnswer()
{
    TScriptedHttpServer server([](const QByteArray&, int) {
        TScriptedReply reply;
        reply.parts = {{TScriptedHttpServer::TranslationPage(u"Hallo"_s), 1200}};
        return reply;
    });
    TExchange exchange;
    QList<qint64> calls;
    QElapsedTimer timer;
    exchange.client.SetWaitHook([&] { calls.append(timer.elapsed()); });
    timer.start();
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    QVERIFY2(calls.size() >= 4, QByteArray::number(calls.size()).constData());
    // Gaps beyond the 250 ms step only come from a machine too busy to schedule us.
    qint64 longest = calls.first();
    for (qsizetype i = 1; i < calls.size(); ++i)
        longest = std::max(longest, calls[i] - calls[i - 1]);
    QVERIFY2(longest < 800, QByteArray::number(longest).constData());
}

// Exchanges that end at once, one after the other, run the hook at most every 10 ms in all:
// a page on the same machine does not pay for a pass over the window's events each time.
void TExchangeTest::waitHookIsSparseForQuickExchanges()
{
    TScriptedHttpServer server([](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s));
    });
    TExchange exchange;
    qint64 hooks = 0;
    exchange.client.SetWaitHook([&] { ++hooks; });
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 200; ++i)
        QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(hooks <= elapsed / 10 + 1,
             qPrintable(u"%1 hook runs in %2 ms"_s.arg(hooks).arg(elapsed)));
}

// A nested command that runs for a long time (a message box, say) uses up no time-out.
void TExchangeTest::timeInWaitHookDoesNotCount()
{
    TScriptedHttpServer server([](const QByteArray&, int) {
        TScriptedReply reply;
        reply.parts = {{TScriptedHttpServer::TranslationPage(u"Hallo"_s), 1500}};
        return reply;
    });
    TExchange exchange;
    exchange.client.SetReadTimeout(1000);
    exchange.client.SetWaitHook([] { QThread::msleep(300); });
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
}

void TExchangeTest::nestedGetFails()
{
    TScriptedHttpServer server([](const QByteArray&, int) {
        TScriptedReply reply;
        reply.parts = {{TScriptedHttpServer::TranslationPage(u"Hallo"_s), 400}};
        return reply;
    });
    TExchange exchange;
    int nestedFailures = 0;
    exchange.client.SetWaitHook([&] {
        QByteArray answer;
        try {
            exchange.client.Get(server.Url(), answer);
        } catch (const EExchangeError& error) {
            if (error.Kind() == TExchangeFailure::Other)
                ++nestedFailures;
        }
    });
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    QVERIFY(nestedFailures > 0);
    QCOMPARE(server.RequestCount(), 1);
}
