#include "common/ScriptedHttpServer.h"

#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

class TExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void scriptedServerRecordsAndAnswers();
};

// The fixture itself: two requests on one kept-open connection, a split, delayed answer.
void TExchangeTest::scriptedServerRecordsAndAnswers()
{
    TScriptedHttpServer server([](const QByteArray&, int index) {
        TScriptedReply reply;
        reply.parts = {{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n", 0},
                       {QByteArray::number(index), 50}};
        reply.close = index == 1;
        return reply;
    });
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.Port());
    QVERIFY(socket.waitForConnected(2000));
    socket.write("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\r\n\r\n");
    QByteArray received;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(2000))
        received += socket.readAll();
    received += socket.readAll();
    QCOMPARE(received, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0"
                       "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1");
    QCOMPARE(server.Requests(),
             QList<QByteArray>({"GET /a HTTP/1.1\r\nHost: x\r\n\r\n", "GET /b HTTP/1.1\r\n\r\n"}));
    QCOMPARE(server.ConnectionCount(), 1);
    QCOMPARE(server.ConnectionOfRequest(1), 0);
}

QTEST_GUILESS_MAIN(TExchangeTest)
#include "tst_exchange.moc"
