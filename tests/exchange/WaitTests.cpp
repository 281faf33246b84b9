// SPDX-License-Identifier: GPL-3.0-or-later
// The waits of an exchange against real loopback servers: time-outs, refused and untrusted
// connections, and the event loop that goes on while an exchange waits.

#include "common/RefusingAddress.h"
#include "ExchangeFixtures.h"
#include "ExchangeTest.h"
#include "translation/ExchangeError.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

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
    TExchangeLimits limits = TestLimits();
    limits.ReadTimeout = 600;
    TExchange exchange(limits);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(exchange.Translate(server.HostAndPort()), Untouched);
    QVERIFY(exchange.failure);
    QCOMPARE(exchange.failure->Message, u"Read timed out."_s);
    QCOMPARE(exchange.failure->Kind, TExchangeFailure::Timeout);
    QVERIFY2(timer.elapsed() >= 550 && timer.elapsed() < 5000,
             QByteArray::number(timer.elapsed()).constData());
}

void TExchangeTest::refusedConnectionFails()
{
    TExchange exchange;
    QCOMPARE(exchange.Translate(RefusingAddress()), Untouched);
    QVERIFY(exchange.failure);
    QCOMPARE(exchange.failure->Kind, TExchangeFailure::Refused);
    QCOMPARE(exchange.failure->Status, 0);
    QVERIFY(!exchange.failure->Message.isEmpty());
}

void TExchangeTest::connectTimeoutFails()
{
    TFullBacklog unanswered;
    TExchangeLimits limits = TestLimits();
    limits.ConnectTimeout = 700;
    TExchange exchange(limits);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(exchange.Translate(u"127.0.0.1:%1"_s.arg(unanswered.Port())), Untouched);
    QVERIFY(exchange.failure);
    QCOMPARE(exchange.failure->Message, u"Connect timed out."_s);
    QCOMPARE(exchange.failure->Kind, TExchangeFailure::Timeout);
    QVERIFY2(timer.elapsed() >= 650 && timer.elapsed() < 5000,
             QByteArray::number(timer.elapsed()).constData());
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
    QCOMPARE(exchange.Translate(server.HostAndPort()), Untouched);
    QVERIFY(exchange.failure);
    QVERIFY2(exchange.failure->Message.contains(u"certificate"_s),
             qPrintable(exchange.failure->Message));
    QCOMPARE(exchange.failure->Kind, TExchangeFailure::Tls);
    QCOMPARE(server.RequestCount(), 1);
}

// The thread's event loop goes on while a GET waits on a stalled server: a timer of the test
// fires again and again before the GET ends, and the GET still ends by its own time-out.
void TExchangeTest::timerFiresWhileAnExchangeStalls()
{
    TScriptedHttpServer server([](const QByteArray&, int) { return TScriptedReply::Stall(20000); });
    TExchangeLimits limits = TestLimits();
    limits.ReadTimeout = 1500;
    THttpClient client(limits);
    int ticks = 0;
    std::optional<int> ticksAtTheEnd;
    std::optional<TExchangeFault> failure;
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(50);
    client.StartGet(server.Url("/stalled"), [&](THttpClient::TFinishedGet finished) {
        ticksAtTheEnd = ticks;
        failure = finished.Failure;
        loop.quit();
    });
    loop.exec();
    QVERIFY(ticksAtTheEnd);
    // About thirty on an idle machine; a client that blocked the thread would let none through.
    QVERIFY2(*ticksAtTheEnd >= 3, QByteArray::number(*ticksAtTheEnd).constData());
    QVERIFY(failure);
    QCOMPARE(failure->Kind, TExchangeFailure::Timeout);
    QCOMPARE(failure->Message, u"Read timed out."_s);
}
