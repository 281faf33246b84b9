// SPDX-License-Identifier: GPL-3.0-or-later
// Several GETs on the wire at once from one client: each ends on its own, on connections of its
// own, with its own failure and time-outs; their ends come from the event loop, where a done
// function may start and cancel GETs.

#include "ExchangeFixtures.h"
#include "ExchangeTest.h"
#include "translation/ExchangeError.h"

#include <map>
#include <QEventLoop>
#include <QTest>

namespace {

// Collects the ends of GETs: the answers (or failure kinds) by ticket, in the order they ended.
struct TEnded
{
    QList<int> Order;
    std::map<int, QByteArray> Answers;
    std::map<int, TExchangeFailure> Failures;
    QEventLoop Loop;

    THttpClient::TDone Done()
    {
        return [this](THttpClient::TFinishedGet finished) {
            Order.append(finished.Ticket);
            if (finished.Failure)
                Failures[finished.Ticket] = finished.Failure->Kind;
            else
                Answers[finished.Ticket] = finished.Answer;
            Loop.quit();
        };
    }

    // Runs the event loop until client has no GET in flight.
    void WaitForAll(THttpClient& client)
    {
        while (client.GetsInFlight() > 0)
            Loop.exec();
    }
};

} // namespace

// The slow GET does not hold back the quick ones; the redirect stays on the connection its GET
// opened, and no GET uses a connection another one opened, though every server keeps them open.
void TExchangeTest::severalGetsEachOnTheirOwnConnection()
{
    TScriptedHttpServer server([](const QByteArray& request, int) {
        const QByteArray line = RequestLine(request);
        if (line.startsWith("GET /slow"))
            return Parts({TScriptedHttpServer::Answer("200 OK", "slow")}, 600, false);
        if (line.startsWith("GET /moved"))
            return TScriptedReply::Bytes(
                TScriptedHttpServer::Answer("302 Found", {}, "Location: /target\r\n"), false);
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", line.mid(4, 7)), false);
    });
    THttpClient client;
    TEnded ended;
    const int slow = client.StartGet(server.Url("/slow"), ended.Done());
    const int quick = client.StartGet(server.Url("/quick"), ended.Done());
    const int moved = client.StartGet(server.Url("/moved"), ended.Done());
    QCOMPARE(client.GetsInFlight(), 3);

    ended.WaitForAll(client);

    QCOMPARE(client.GetsInFlight(), 0);
    QCOMPARE(ended.Order.size(), 3);
    QCOMPARE(ended.Order.last(), slow);
    QCOMPARE(ended.Answers.at(slow), "slow");
    QCOMPARE(ended.Answers.at(quick), "/quick ");
    QCOMPARE(ended.Answers.at(moved), "/target");
    QVERIFY(ended.Failures.empty());
    QCOMPARE(server.RequestCount(), 4);
    QCOMPARE(server.ConnectionCount(), 3);
    QList<int> hops; // the connection of each request of the moved GET
    for (int index = 0; index < server.RequestCount(); ++index) {
        const QByteArray line = RequestLine(server.Requests()[index]);
        if (line.startsWith("GET /moved") || line.startsWith("GET /target"))
            hops.append(server.ConnectionOfRequest(index));
    }
    QCOMPARE(hops.size(), 2);
    QCOMPARE(hops[0], hops[1]);

    // A GET after them opens a connection of its own again.
    const THttpClient::TFinishedGet after = GetAndWait(client, server.Url("/after"));
    QVERIFY(!after.Failure);
    QCOMPARE(after.Answer, "/after ");
    QCOMPARE(server.ConnectionCount(), 4);
}

void TExchangeTest::manyGetsAtOnce_data()
{
    QTest::addColumn<int>("gets");
    QTest::newRow("one") << 1;
    QTest::newRow("sixteen") << 16;
}

// One GET and sixteen go the same way: on the wire together, each on a connection of its own
// that the server keeps open, each with its own answer.
void TExchangeTest::manyGetsAtOnce()
{
    QFETCH(int, gets);
    TScriptedHttpServer server([](const QByteArray& request, int) {
        return Parts(
            {TScriptedHttpServer::Answer("200 OK", RequestLine(request).split(' ').value(1))}, 200,
            false);
    });
    THttpClient client;
    TEnded ended;
    std::map<int, QByteArray> paths;
    for (int i = 0; i < gets; ++i) {
        const QByteArray path = "/get" + QByteArray::number(i);
        paths[client.StartGet(server.Url(path), ended.Done())] = path;
    }
    QCOMPARE(client.GetsInFlight(), gets);

    ended.WaitForAll(client);

    QVERIFY(ended.Failures.empty());
    QCOMPARE(ended.Answers.size(), std::size_t(gets));
    for (const auto& [ticket, path] : paths)
        QCOMPARE(ended.Answers.at(ticket), path);
    QCOMPARE(server.RequestCount(), gets);
    QCOMPARE(server.ConnectionCount(), gets);
}

// A failing status, a stalled answer and an address that is not allowed each end their own GET
// with their own kind of failure; the good GET beside them is answered.
void TExchangeTest::failureEndsOnlyItsGet()
{
    TScriptedHttpServer server([](const QByteArray& request, int) {
        const QByteArray line = RequestLine(request);
        if (line.startsWith("GET /error"))
            return TScriptedReply::Bytes(TScriptedHttpServer::Answer("500 Internal Server Error"));
        if (line.startsWith("GET /stall"))
            return TScriptedReply::Stall(20000);
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", "fine"));
    });
    TExchangeLimits limits;
    limits.ReadTimeout = 800;
    THttpClient client(limits);
    TEnded ended;
    const int error = client.StartGet(server.Url("/error"), ended.Done());
    const int stall = client.StartGet(server.Url("/stall"), ended.Done());
    const int refused = client.StartGet("file:///etc/passwd", ended.Done());
    const int fine = client.StartGet(server.Url("/fine"), ended.Done());

    ended.WaitForAll(client);

    QCOMPARE(ended.Order.first(), refused);
    QCOMPARE(ended.Order.last(), stall);
    QCOMPARE(ended.Failures.at(error), TExchangeFailure::HttpStatus);
    QCOMPARE(ended.Failures.at(stall), TExchangeFailure::Timeout);
    QCOMPARE(ended.Failures.at(refused), TExchangeFailure::BadAddress);
    QCOMPARE(ended.Answers.at(fine), "fine");
    QCOMPARE(ended.Answers.size(), std::size_t(1));
}

// A GET never ends inside StartGet, not even one that cannot start; its done function, called
// from the event loop, may start the next GET and cancel the others, whose ends are then never
// reported, also those that had ended already.
void TExchangeTest::doneMayStartAndCancelGets()
{
    TScriptedHttpServer server([](const QByteArray& request, int) {
        return TScriptedReply::Bytes(
            TScriptedHttpServer::Answer("200 OK", RequestLine(request).split(' ').value(1)));
    });
    THttpClient client;
    QEventLoop loop;
    QList<QByteArray> ends;
    THttpClient::TDone noted = [&](THttpClient::TFinishedGet finished) {
        ends.append(finished.Failure ? "failed" : finished.Answer);
        loop.quit();
    };
    client.StartGet("file:///first", [&](THttpClient::TFinishedGet finished) {
        ends.append(finished.Failure ? "first failed" : "first");
        client.CancelGets();
        QCOMPARE(client.GetsInFlight(), 0);
        client.StartGet(server.Url("/next"), noted);
    });
    // Ended before the first is reported, and dropped by its cancel with the one on the wire.
    client.StartGet("file:///second", noted);
    client.StartGet(server.Url("/dropped"), noted);
    QVERIFY(ends.isEmpty());
    QCOMPARE(client.GetsInFlight(), 3);

    loop.exec();

    QCOMPARE(ends, QList<QByteArray>({"first failed", "/next"}));
    QCOMPARE(client.GetsInFlight(), 0);
}

// A cancel drops a GET whose server holds the answer, long before its time-outs: its done is
// not called and the client is idle at once.
void TExchangeTest::cancelEndsAStalledGet()
{
    TScriptedHttpServer server([](const QByteArray&, int) { return TScriptedReply::Stall(60000); });
    TExchangeLimits limits;
    limits.ReadTimeout = 60000;
    THttpClient client(limits);
    bool reported = false;
    client.StartGet(server.Url("/stalled"), [&](THttpClient::TFinishedGet) { reported = true; });
    QTRY_VERIFY_WITH_TIMEOUT(server.RequestCount() == 1, 20000);
    client.CancelGets();
    QCOMPARE(client.GetsInFlight(), 0);
    // The client goes on serving after the cancel.
    server.SetHandler([](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", "again"));
    });
    const THttpClient::TFinishedGet again = GetAndWait(client, server.Url("/again"));
    QCOMPARE(again.Answer, "again");
    QVERIFY(!reported);
    QCOMPARE(server.ConnectionCount(), 2);
}
