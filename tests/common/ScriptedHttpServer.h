// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QThread>

// What the server does with one request: write the parts in order (waiting each part's delay
// before writing it), then hold the connection for stallMs without writing, then close the
// connection or keep it open for the next request on it.
struct TScriptedReply
{
    struct TPart
    {
        QByteArray bytes;
        int delayMs = 0;
    };
    QList<TPart> parts;
    int stallMs = 0;
    bool close = true;

    // The whole answer in one write.
    static TScriptedReply Bytes(const QByteArray& bytes, bool close = true);
    // No answer at all: the connection is held for milliseconds, then closed.
    static TScriptedReply Stall(int milliseconds);
};
Q_DECLARE_METATYPE(TScriptedReply)

// A real HTTP/1.x server on 127.0.0.1 (ephemeral port) for tests. It runs on its own thread,
// so it answers whatever the test's thread is doing. Every request received
// (request line, headers and any Content-Length body, raw bytes) is recorded, and the handler
// decides the answer. The handler runs on the server's thread; index counts requests from 0
// over the server's lifetime, across connections. Without a handler every request gets 404.
// Several connections are served at the same time; requests on one connection are answered in
// turn. The destructor stops the server at once, also while replies are still pending.
//
//     TScriptedHttpServer server([](const QByteArray&, int) {
//         return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s));
//     });
//     TranslateAndWait(client, server.HostAndPort(), item);
//     QCOMPARE(server.RequestCount(), 1);
class TScriptedHttpServer
{
public:
    using THandler = std::function<TScriptedReply(const QByteArray& rawRequest, int index)>;
    // Refusing: the port is taken but every connection is refused until Listen() is called, so
    // that a test can show a service that comes up during a run at the same address.
    enum TStart
    {
        Listening,
        Refusing
    };

    explicit TScriptedHttpServer(THandler handler = {}, TStart start = Listening);
    ~TScriptedHttpServer();
    TScriptedHttpServer(const TScriptedHttpServer&) = delete;
    TScriptedHttpServer& operator=(const TScriptedHttpServer&) = delete;

    // Replaces the handler; requests that arrive from now on use the new one.
    void SetHandler(THandler handler);
    // Starts accepting connections on the port of a server made Refusing; may be called from any
    // thread, also from a handler. No effect on a server that listens already.
    void Listen();

    quint16 Port() const { return FPort; }
    // "127.0.0.1:<port>", the form the translation page's host setting takes.
    QString HostAndPort() const;
    // "http://127.0.0.1:<port>" followed by path (which starts with "/").
    QByteArray Url(const QByteArray& path = "/") const;

    // Recorded requests, in the order they were complete.
    QList<QByteArray> Requests() const;
    // When each recorded request was complete, in milliseconds since the epoch (wall clock, so
    // that it can be held against an HTTP date).
    QList<qint64> ArrivalTimes() const;
    int RequestCount() const;
    // The 0-based number of the connection that carried request index.
    int ConnectionOfRequest(int index) const;
    // Connections accepted so far.
    int ConnectionCount() const;
    // Waits (processing no events) until count requests have arrived or milliseconds passed;
    // true when they have arrived.
    bool WaitForRequests(int count, int milliseconds) const;

    // A complete "200 OK" answer with Content-Length whose HTML body carries
    // TRANSLATED_TEXT='...'; with translation escaped so that the client's escape decoding,
    // reference decoding and UTF-8 decoding give it back: & < > " become references, then
    // the apostrophe, the backslash and the control characters become backslash escapes,
    // every other character goes as its UTF-8 bytes. (The client's reference decoding stops at
    // a zero byte, so a translation comes back only up to its first U+0000.)
    static QByteArray TranslationPage(const QString& translation);
    // The escaped script string alone, as TranslationPage puts it between the quotes.
    static QByteArray EscapeTranslation(const QString& translation);
    // "HTTP/1.1 <status>\r\n" + headers (each ending in "\r\n") + "Content-Length" + body.
    static QByteArray Answer(const QByteArray& status, const QByteArray& body = {},
                             const QByteArray& headers = {});

private:
    class TWorker;

    TScriptedReply Reply(const QByteArray& rawRequest, int connection);
    void NoteConnection();

    QThread FThread;
    TWorker* FWorker = nullptr; // lives on FThread, deleted there when it finishes
    quint16 FPort = 0;
    mutable QMutex FMutex;
    THandler FHandler;
    QList<QByteArray> FRequests;
    QList<qint64> FArrivals;
    QList<int> FRequestConnections;
    int FConnections = 0;
};
