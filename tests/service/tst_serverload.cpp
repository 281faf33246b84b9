// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLibreTranslate.h"
#include "ServiceClient.h"
#include "ServiceProcess.h"

#include <memory>
#include <netinet/in.h>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

// The service's connections: slow and idle clients, the framing of requests, the listening
// port, and the stop.
class TServerLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void slowHeadersHoldNoWorker();
    void stopsCleanly_data();
    void stopsCleanly();
    void stopAnswersRequestsUnderWay_data();
    void stopAnswersRequestsUnderWay();
    void requestFraming_data();
    void requestFraming();
    void refusesTakenPort_data();
    void refusesTakenPort();
    void listensAgainAfterStop();
};

namespace {
const QByteArray Request =
    "GET /translate_t?text=Hi&langpair=en|af HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Reads one whole answer of a keep-alive exchange (headers and a Content-Length body).
bool ReadAnswer(QTcpSocket& socket, QByteArray& answer)
{
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const qsizetype at = answer.toLower().indexOf("content-length:");
            if (at >= 0 && at < end) {
                const int length =
                    answer.mid(at + 15, answer.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                if (answer.size() >= end + 4 + length)
                    return true;
            }
        }
        if (!socket.waitForReadyRead(200) && socket.state() != QAbstractSocket::ConnectedState)
            return false;
        answer += socket.readAll();
    }
    return false;
}

QByteArray TranslateRequest(const QByteArray& text, const QByteArray& headers = {})
{
    return "GET /translate_t?text=" + text + "&langpair=en|af HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           headers + "\r\n";
}

// The answers that came on one connection until the service closed it (at most 15 s), each
// as its translation, or its status when it is not 200; "no close" when it stayed open.
QStringList AnswersUntilClose(QTcpSocket& socket)
{
    QByteArray raw = ReadUntilClosed(socket);
    QStringList answers;
    while (!raw.isEmpty()) {
        const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return answers << u"unframed: "_s + QString::fromUtf8(raw);
        const QByteArray head = raw.left(headerEnd).toLower();
        const qsizetype at = head.indexOf("\r\ncontent-length:");
        const qsizetype length =
            at < 0 ? 0
                   : head.mid(at + 17, head.indexOf("\r\n", at + 2) - at - 17).trimmed().toInt();
        const QByteArray body = raw.mid(headerEnd + 4, length);
        const QByteArray status = head.mid(9, 3);
        QString translation;
        answers << (status == "200" && DecodeTranslationPage(body, translation)
                        ? translation
                        : QString::fromLatin1(status));
        raw.remove(0, headerEnd + 4 + length);
    }
    if (socket.state() == QAbstractSocket::ConnectedState)
        answers << u"no close"_s;
    return answers;
}

// A socket listening on a free port of 127.0.0.1, with SO_REUSEPORT or without, as another
// program may hold one.
class TPortHolder
{
public:
    explicit TPortHolder(bool reusePort)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        if (reusePort)
            ::setsockopt(FSocket, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(FSocket, 5) == 0 &&
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            FPort = ntohs(address.sin_port);
    }
    ~TPortHolder() { ::close(FSocket); }
    TPortHolder(const TPortHolder&) = delete;
    TPortHolder& operator=(const TPortHolder&) = delete;
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};
} // namespace

// Clients that send their request a byte every two seconds, more of them than the library's
// default pool has threads: another client is still answered, and the service closes the slow
// ones although they keep sending.
void TServerLoadTest::slowHeadersHoldNoWorker()
{
    TServiceProcess service({u"--engine"_s, u"pseudo"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    constexpr int Slow = 12;
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < Slow; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->connectToHost(u"127.0.0.1"_s, static_cast<quint16>(service.Port()));
        QVERIFY(slow.back()->waitForConnected(5000));
        slow.back()->write(Request.left(1));
        QVERIFY(slow.back()->waitForBytesWritten(5000));
    }

    TRawAnswer answer;
    std::thread other(
        [&] { answer = SendRawGet(service.Port(), "/translate_t?text=Hi&langpair=en|af"); });

    // Going on a byte every two seconds, for at most a minute, while any slow one stays open.
    int sent = 1;
    const QDeadlineTimer deadline(60000);
    auto open = [&] {
        int count = 0;
        for (const auto& socket : slow)
            count += socket->state() == QAbstractSocket::ConnectedState;
        return count;
    };
    while (open() > 0 && !deadline.hasExpired() && sent < Request.size() - 1) {
        for (const auto& socket : slow) {
            socket->waitForReadyRead(2000 / Slow);
            socket->readAll();
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(Request.mid(sent, 1));
        }
        ++sent;
    }
    other.join();
    QCOMPARE(answer.Status, 200);
    QCOMPARE(open(), 0);
    QVERIFY2(sent < Request.size() - 1, "the slow clients sent their whole request");
    QVERIFY(service.Log().contains(u"closed a connection that sent no request"_s));
}

void TServerLoadTest::stopsCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("openConnection"); // 0 none, 1 connected only, 2 idle keep-alive
    QTest::newRow("SIGTERM") << int(SIGTERM) << 0;
    QTest::newRow("SIGINT") << int(SIGINT) << 0;
    QTest::newRow("SIGTERM with a connection that sent nothing") << int(SIGTERM) << 1;
    QTest::newRow("SIGTERM with an idle keep-alive connection") << int(SIGTERM) << 2;
}

void TServerLoadTest::stopsCleanly()
{
    QFETCH(int, signal);
    QFETCH(int, openConnection);
    TServiceProcess service({u"--engine"_s, u"pseudo"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    QTcpSocket client;
    if (openConnection > 0) {
        client.connectToHost(u"127.0.0.1"_s, static_cast<quint16>(service.Port()));
        QVERIFY(client.waitForConnected(5000));
    }
    if (openConnection == 2) {
        client.write(Request);
        QByteArray answer;
        QVERIFY(ReadAnswer(client, answer));
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        QVERIFY(!answer.toLower().contains("connection: close"));
    }
    QVERIFY(service.Stop(signal, 10000));
    QCOMPARE(service.ExitCode(), 0);
    QVERIFY(service.Log().contains(u"stopped"_s));
    if (openConnection > 0) {
        client.waitForReadyRead(2000);
        QVERIFY(client.state() != QAbstractSocket::ConnectedState ||
                !client.waitForReadyRead(2000));
    }
}

void TServerLoadTest::stopAnswersRequestsUnderWay_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("engineAnswers"); // false: it never answers
    QTest::addColumn<QString>("timeout");    // --timeout: beyond any wait of the test, or short
    QTest::addColumn<int>("status");
    QTest::newRow("SIGTERM") << int(SIGTERM) << true << u"60000"_s << 200;
    QTest::newRow("SIGINT") << int(SIGINT) << true << u"60000"_s << 200;
    QTest::newRow("SIGTERM while the engine hangs") << int(SIGTERM) << false << u"1000"_s << 504;
}

// A request whose engine is still at work when the stop comes gets its answer, and the service
// still stops by itself. The LibreTranslate stand-in holds its answer until the stop has begun.
void TServerLoadTest::stopAnswersRequestsUnderWay()
{
    QFETCH(int, signal);
    QFETCH(bool, engineAnswers);
    QFETCH(QString, timeout);
    QFETCH(int, status);
    TFakeLibreTranslate upstream;
    upstream.Script(200, R"({"translatedText":"Hola mundo"})");
    upstream.Hold();
    TServiceProcess service({u"--engine"_s,
                             u"libretranslate=http://127.0.0.1:%1"_s.arg(upstream.Port()),
                             u"--timeout"_s, timeout});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    TRawAnswer answer;
    std::thread client([&] {
        answer = SendRawGet(service.Port(), "/translate_t?text=Hello+world&langpair=en|es");
    });
    const bool arrived = upstream.WaitForRequests(1, 15000);
    service.Stop(signal, 0);
    const bool stopping = service.WaitForLog(u"stopping"_s, 15000);
    if (engineAnswers)
        upstream.Release();
    client.join();
    QVERIFY(arrived);
    QVERIFY2(stopping, qPrintable(service.Log()));
    QCOMPARE(answer.Status, status);
    if (status == 200) {
        QString translation;
        QVERIFY(DecodeTranslationPage(answer.Body, translation));
        QCOMPARE(translation, u"Hola mundo"_s);
    }
    QVERIFY(service.WaitForExit(15000));
    QCOMPARE(service.ExitCode(), 0);
    QVERIFY(service.Log().contains(u"en|es -> %1"_s.arg(status)));
}

// Where one request ends and the next begins on a keep-alive connection. The HTTP library reads
// the body of no GET, so a body that held a request was answered as a second request.
void TServerLoadTest::requestFraming_data()
{
    QTest::addColumn<QList<QByteArray>>("writes"); // written one after the other
    QTest::addColumn<QStringList>("answers");

    const QByteArray hidden = TranslateRequest("Second");
    const QByteArray last = TranslateRequest("Last", "Connection: close\r\n");
    const QString first = u"⟦Ƒîŕšţ ··⟧"_s;
    const QString lastAnswer = u"⟦Ļåšţ ··⟧"_s;
    const QByteArray length = "Content-Length: " + QByteArray::number(hidden.size()) + "\r\n";

    QTest::newRow("GET whose body holds a request")
        << QList<QByteArray>{TranslateRequest("First", length) + hidden + last}
        << QStringList{first, lastAnswer};
    QTest::newRow("GET whose body comes in a write of its own")
        << QList<QByteArray>{TranslateRequest("First", length), hidden, last}
        << QStringList{first, lastAnswer};
    QTest::newRow("GET with an empty body")
        << QList<QByteArray>{TranslateRequest("First", "Content-Length: 0\r\n") + last}
        << QStringList{first, lastAnswer};
    // A body of unknown length cannot be skipped: the connection ends with the answer.
    QTest::newRow("GET with a chunked body holding a request")
        << QList<QByteArray>{TranslateRequest("First", "Transfer-Encoding: chunked\r\n") +
                             QByteArray::number(hidden.size(), 16) + "\r\n" + hidden +
                             "\r\n0\r\n\r\n" + last}
        << QStringList{first};
    QTest::newRow("GET with a malformed Content-Length")
        << QList<QByteArray>{TranslateRequest("First", "Content-Length: 12abc\r\n") + hidden + last}
        << QStringList{first};
    QTest::newRow("GET with two Content-Length fields")
        << QList<QByteArray>{TranslateRequest("First", length + length) + hidden + last}
        << QStringList{first};
    // The library's own stream, made for each request, dropped what it had read ahead.
    QTest::newRow("pipelined requests in one write")
        << QList<QByteArray>{TranslateRequest("One") + TranslateRequest("Two") + last}
        << QStringList{u"⟦Öñé ·⟧"_s, u"⟦Ţŵö ·⟧"_s, lastAnswer};
}

void TServerLoadTest::requestFraming()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, answers);
    TServiceProcess service({u"--engine"_s, u"pseudo"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    QTcpSocket client;
    client.connectToHost(u"127.0.0.1"_s, static_cast<quint16>(service.Port()));
    QVERIFY(client.waitForConnected(5000));
    for (const QByteArray& bytes : writes) {
        // A pause between writes lets the service read the headers alone, as a slow network
        // delivers them; the answers must be the same whether it does or not.
        if (&bytes != &writes.first())
            QThread::msleep(300);
        client.write(bytes);
        QVERIFY(client.waitForBytesWritten(5000));
    }
    QCOMPARE(AnswersUntilClose(client), answers);
    // Nothing else was taken for a request: one log line for each answer.
    QCOMPARE(service.Log().count(u" GET /translate_t "_s), answers.size());
}

void TServerLoadTest::refusesTakenPort_data()
{
    QTest::addColumn<int>("holder"); // 0 another service, 1 a socket with SO_REUSEPORT, 2 without
    QTest::newRow("another service") << 0;
    QTest::newRow("a listener with SO_REUSEPORT") << 1;
    QTest::newRow("a listener without SO_REUSEPORT") << 2;
}

// Two services on one port would share its connections, each answered by its own engine.
void TServerLoadTest::refusesTakenPort()
{
    QFETCH(int, holder);
    std::unique_ptr<TServiceProcess> first;
    std::unique_ptr<TPortHolder> socket;
    int port = 0;
    if (holder == 0) {
        first = std::make_unique<TServiceProcess>(QStringList{u"--engine"_s, u"pseudo"_s});
        QString why;
        QVERIFY2(first->Start(why), qPrintable(why));
        port = first->Port();
    } else {
        socket = std::make_unique<TPortHolder>(holder == 1);
        port = socket->Port();
        QVERIFY(port > 0);
    }

    TServiceProcess second(
        {u"--listen"_s, u"127.0.0.1:%1"_s.arg(port), u"--engine"_s, u"pseudo"_s});
    QString why;
    QVERIFY2(!second.Start(why), "a second service listens on a port that is taken");
    QVERIFY(second.Stop(SIGTERM, 10000));
    QCOMPARE(second.ExitCode(), 1);
    QCOMPARE(second.Log(),
             u"quillbridge-service: cannot listen on 127.0.0.1:%1: address already in use\n"_s.arg(
                 port));
    if (first) {
        // Every request still reaches the first service.
        const TRawAnswer answer = SendRawGet(port, "/translate_t?text=Hi&langpair=en|af");
        QCOMPARE(answer.Status, 200);
        QVERIFY(first->Log().contains(u"en|af -> 200"_s));
    }
}

// The port of a service that answered and stopped is free at once, although its closed
// connections linger in TIME_WAIT.
void TServerLoadTest::listensAgainAfterStop()
{
    int port = 0;
    {
        TServiceProcess first({u"--engine"_s, u"pseudo"_s});
        QString why;
        QVERIFY2(first.Start(why), qPrintable(why));
        port = first.Port();
        // "Connection: close": the service closes first, so its side lingers.
        QCOMPARE(SendRawGet(port, "/translate_t?text=Hi&langpair=en|af").Status, 200);
        QVERIFY(first.Stop(SIGTERM, 10000));
        QCOMPARE(first.ExitCode(), 0);
    }
    TServiceProcess second(
        {u"--listen"_s, u"127.0.0.1:%1"_s.arg(port), u"--engine"_s, u"pseudo"_s});
    QString why;
    QVERIFY2(second.Start(why), qPrintable(why));
    QCOMPARE(second.Port(), port);
    QCOMPARE(SendRawGet(port, "/translate_t?text=Hi&langpair=en|af").Status, 200);
}

int RunServerLoadTests(int argc, char** argv)
{
    TServerLoadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverload.moc"
