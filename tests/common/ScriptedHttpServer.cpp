// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

TScriptedReply TScriptedReply::Bytes(const QByteArray& bytes, bool close)
{
    TScriptedReply reply;
    reply.parts.append({bytes, 0});
    reply.close = close;
    return reply;
}

TScriptedReply TScriptedReply::Stall(int milliseconds)
{
    TScriptedReply reply;
    reply.stallMs = milliseconds;
    return reply;
}

// Lives on the server's thread: accepts connections, cuts requests out of the byte stream and
// plays the scripted replies with timers, so that a delay or stall on one connection never
// holds up another.
class TScriptedHttpServer::TWorker : public QObject
{
public:
    explicit TWorker(TScriptedHttpServer& owner) : FOwner(owner) {}
    ~TWorker() override
    {
        if (FHolder >= 0)
            ::close(FHolder);
    }

    quint16 Start(TStart start)
    {
        FServer = new QTcpServer(this);
        QObject::connect(FServer, &QTcpServer::newConnection, this, &TWorker::Accept);
        if (start == Listening) {
            if (!FServer->listen(QHostAddress::LocalHost, 0))
                qFatal("TScriptedHttpServer: cannot listen on 127.0.0.1");
            return FServer->serverPort();
        }
        // Bound but not listening: the kernel refuses every connection, and no other program
        // can take the port meanwhile.
        FHolder = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (FHolder < 0 || ::bind(FHolder, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(FHolder, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("TScriptedHttpServer: cannot bind on 127.0.0.1");
        return ntohs(address.sin_port);
    }

    void Listen()
    {
        if (FHolder < 0)
            return;
        if (::listen(FHolder, SOMAXCONN) != 0 || !FServer->setSocketDescriptor(FHolder))
            qFatal("TScriptedHttpServer: cannot listen on the refusing port");
        // The server owns the socket from here.
        FHolder = -1;
    }

private:
    struct TConnection
    {
        int number = 0;
        QByteArray buffer;
        bool busy = false;
        bool closing = false;
    };

    void Accept()
    {
        while (QTcpSocket* socket = FServer->nextPendingConnection()) {
            auto* state = new TConnection;
            state->number = FConnections++;
            FOwner.NoteConnection();
            QObject::connect(socket, &QObject::destroyed, [state] { delete state; });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
                const QByteArray received = socket->readAll();
                if (state->closing)
                    return;
                state->buffer += received;
                Serve(socket, state);
            });
        }
    }

    // Takes one complete request off the buffer: the head up to the empty line and, when the
    // head declares one, a Content-Length body.
    static std::optional<QByteArray> TakeRequest(QByteArray& buffer)
    {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        qsizetype length = headEnd + 4;
        for (const QByteArray& line : buffer.left(headEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length += line.mid(colon + 1).trimmed().toLongLong();
        }
        if (buffer.size() < length)
            return std::nullopt;
        QByteArray request = buffer.left(length);
        buffer.remove(0, length);
        return request;
    }

    void Serve(QTcpSocket* socket, TConnection* state)
    {
        if (state->busy)
            return;
        const std::optional<QByteArray> request = TakeRequest(state->buffer);
        if (!request)
            return;
        state->busy = true;
        Play(socket, state, FOwner.Reply(*request, state->number), 0);
    }

    void Play(QTcpSocket* socket, TConnection* state, const TScriptedReply& reply, int part)
    {
        if (part < reply.parts.size()) {
            const TScriptedReply::TPart& step = reply.parts[part];
            auto write = [this, socket, state, reply, part] {
                socket->write(reply.parts[part].bytes);
                Play(socket, state, reply, part + 1);
            };
            if (step.delayMs > 0)
                QTimer::singleShot(step.delayMs, socket, write);
            else
                write();
            return;
        }
        auto finish = [this, socket, state, reply] {
            if (reply.close) {
                Close(socket, state);
                return;
            }
            state->busy = false;
            Serve(socket, state);
        };
        if (reply.stallMs > 0)
            QTimer::singleShot(reply.stallMs, socket, finish);
        else
            finish();
    }

    // Closes the way HTTP servers close a connection: the answer is flushed, then only the
    // sending half is shut, and whatever the client still sends is read and dropped. Closing
    // outright with unread input would make the kernel reset the connection, and a client
    // that had just sent its next request on it would see that reset instead of the end.
    static void Close(QTcpSocket* socket, TConnection* state)
    {
        state->closing = true;
        auto shut = [socket] {
            if (socket->bytesToWrite() == 0)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, shut);
        socket->flush();
        shut();
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    }

    TScriptedHttpServer& FOwner;
    QTcpServer* FServer = nullptr;
    // The socket of a server made Refusing, until Listen().
    int FHolder = -1;
    int FConnections = 0;
};

TScriptedHttpServer::TScriptedHttpServer(THandler handler, TStart start)
    : FHandler(std::move(handler))
{
    FThread.setObjectName(QStringLiteral("TScriptedHttpServer"));
    FThread.start();
    FWorker = new TWorker(*this);
    FWorker->moveToThread(&FThread);
    QMetaObject::invokeMethod(
        FWorker, [this, start] { FPort = FWorker->Start(start); }, Qt::BlockingQueuedConnection);
}

void TScriptedHttpServer::Listen()
{
    TWorker* worker = FWorker;
    if (QThread::currentThread() == &FThread)
        worker->Listen();
    else
        QMetaObject::invokeMethod(
            worker, [worker] { worker->Listen(); }, Qt::BlockingQueuedConnection);
}

TScriptedHttpServer::~TScriptedHttpServer()
{
    // Deleting the worker on its own thread closes the listening socket and every connection
    // and drops the timers of pending replies with them.
    TWorker* worker = FWorker;
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

void TScriptedHttpServer::SetHandler(THandler handler)
{
    QMutexLocker lock(&FMutex);
    FHandler = std::move(handler);
}

QString TScriptedHttpServer::HostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(FPort);
}

QByteArray TScriptedHttpServer::Url(const QByteArray& path) const
{
    return "http://127.0.0.1:" + QByteArray::number(FPort) + path;
}

QList<QByteArray> TScriptedHttpServer::Requests() const
{
    QMutexLocker lock(&FMutex);
    return FRequests;
}

QList<qint64> TScriptedHttpServer::ArrivalTimes() const
{
    QMutexLocker lock(&FMutex);
    return FArrivals;
}

int TScriptedHttpServer::RequestCount() const
{
    QMutexLocker lock(&FMutex);
    return int(FRequests.size());
}

int TScriptedHttpServer::ConnectionOfRequest(int index) const
{
    QMutexLocker lock(&FMutex);
    return FRequestConnections.value(index, -1);
}

int TScriptedHttpServer::ConnectionCount() const
{
    QMutexLocker lock(&FMutex);
    return FConnections;
}

bool TScriptedHttpServer::WaitForRequests(int count, int milliseconds) const
{
    const QDeadlineTimer deadline(milliseconds);
    while (RequestCount() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

TScriptedReply TScriptedHttpServer::Reply(const QByteArray& rawRequest, int connection)
{
    THandler handler;
    int index = 0;
    {
        QMutexLocker lock(&FMutex);
        index = int(FRequests.size());
        FRequests.append(rawRequest);
        FArrivals.append(QDateTime::currentMSecsSinceEpoch());
        FRequestConnections.append(connection);
        handler = FHandler;
    }
    // Called without the lock, so that a handler may ask the server what it has recorded.
    if (!handler)
        return TScriptedReply::Bytes(Answer("404 Not Found"));
    return handler(rawRequest, index);
}

void TScriptedHttpServer::NoteConnection()
{
    QMutexLocker lock(&FMutex);
    ++FConnections;
}

QByteArray TScriptedHttpServer::EscapeTranslation(const QString& translation)
{
    QByteArray referenced;
    for (const char byte : translation.toUtf8()) {
        switch (byte) {
        case '&':
            referenced += "&amp;";
            break;
        case '<':
            referenced += "&lt;";
            break;
        case '>':
            referenced += "&gt;";
            break;
        case '"':
            referenced += "&quot;";
            break;
        default:
            referenced += byte;
        }
    }
    QByteArray escaped;
    for (const char byte : referenced) {
        const auto value = static_cast<unsigned char>(byte);
        // The apostrophe ends the script string even behind a backslash, so it travels as a
        // hexadecimal escape; \x takes at most two digits, so what follows cannot join it.
        if (byte == '\'' || value < 0x20 || value == 0x7F)
            escaped += "\\x" + QByteArray::number(value, 16).rightJustified(2, '0');
        else if (byte == '\\')
            escaped += "\\\\";
        else
            escaped += byte;
    }
    return escaped;
}

QByteArray TScriptedHttpServer::TranslationPage(const QString& translation)
{
    const QByteArray body = "<html><head><title>Translate</title></head><body>\n"
                            "<script>var TRANSLATED_TEXT='" +
                            EscapeTranslation(translation) +
                            "';var INPUT_TOOL_PATH='//x';</script>\n</body></html>\n";
    return Answer("200 OK", body, "Content-Type: text/html; charset=UTF-8\r\n");
}

QByteArray TScriptedHttpServer::Answer(const QByteArray& status, const QByteArray& body,
                                       const QByteArray& headers)
{
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
