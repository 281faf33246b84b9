// Several GETs on the wire at once from one client: each ends on its own, on connections of its
// own, with its own failure and time-outs.

#include "ExchangeFixtures.h"
#include "ExchangeTest.h"
#include "translation/ExchangeError.h"

#include <map>
#include <QTest>

namespace {

// Drives every GET in flight to its end; the answers (or failure kinds) by ticket, in the order
// they ended.
struct TEnded
{
    QList<int> Order;
    std::map<int, QByteArray> Answers;
    std::map<int, TExchangeFailure> Failures;
};

TEnded WaitForAll(THttpClient& client)
{
    TEnded ended;
    while (std::optional<THttpClient::TFinishedGet> finished = client.WaitForGet()) {
        ended.Order.append(finished->Ticket);
        if (!finished->Failure) {
            ended.Answers[finished->Ticket] = finished->Answer;
            continue;
        }
        try {
            std::rethrow_exception(finished->Failure);
        } catch (const EExchangeError& error) {
            ended.Failures[finished->Ticket] = error.Kind();
        }
    }
    return ended;
}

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
    const int slow = client.StartGet(server.Url("/slow"));
    const int quick = client.StartGet(server.Url("/quick"));
    const int moved = client.StartGet(server.Url("/moved"));
    QCOMPARE(client.GetsInFlight(), 3);

    const TEnded ended = WaitForAll(client);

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
    QByteArray answer;
    client.Get(server.Url("/after"), answer);
    QCOMPARE(answer, "/after ");
    QCOMPARE(server.ConnectionCount(), 4);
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
    THttpClient client;
    client.SetReadTimeout(800);
    const int error = client.StartGet(server.Url("/error"));
    const int stall = client.StartGet(server.Url("/stall"));
    const int refused = client.StartGet("file:///etc/passwd");
    const int fine = client.StartGet(server.Url("/fine"));

    const TEnded ended = WaitForAll(client);

    QCOMPARE(ended.Order.first(), refused);
    QCOMPARE(ended.Order.last(), stall);
    QCOMPARE(ended.Failures.at(error), TExchangeFailure::HttpStatus);
    QCOMPARE(ended.Failures.at(stall), TExchangeFailure::Timeout);
    QCOMPARE(ended.Failures.at(refused), TExchangeFailure::BadAddress);
    QCOMPARE(ended.Answers.at(fine), "fine");
    QCOMPARE(ended.Answers.size(), std::size_t(1));
}

// A limited wait returns empty-handed while the answer is held, and the GET goes on; a Get
// meanwhile is refused, and a cancel drops what is in flight.
void TExchangeTest::waitForGetWithLimit()
{
    TScriptedHttpServer server([](const QByteArray&, int) {
        return Parts({TScriptedHttpServer::Answer("200 OK", "late")}, 800);
    });
    THttpClient client;
    int hooks = 0;
    client.SetWaitHook([&hooks] { ++hooks; });
    const int ticket = client.StartGet(server.Url("/late"));

    QVERIFY(!client.WaitForGet(50));
    QCOMPARE(client.GetsInFlight(), 1);
    QByteArray answer;
    QVERIFY_THROWS_EXCEPTION(EExchangeError, client.Get(server.Url("/other"), answer));

    const std::optional<THttpClient::TFinishedGet> finished = client.WaitForGet();
    QVERIFY(finished);
    QCOMPARE(finished->Ticket, ticket);
    QCOMPARE(finished->Answer, "late");
    QVERIFY(hooks > 0);
    QVERIFY(!client.WaitForGet());

    client.StartGet(server.Url("/dropped"));
    client.CancelGets();
    QCOMPARE(client.GetsInFlight(), 0);
    QVERIFY(!client.WaitForGet(0));
}
