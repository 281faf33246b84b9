// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fixtures of the exchange tests: page and framing helpers, servers that fail in particular
// ways, and the client as the run holds it.

#include "common/GetAndWait.h"
#include "common/ScriptedHttpServer.h"
#include "po/TranslatableItem.h"
#include "translation/HttpClient.h"
#include "translation/WebExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <QList>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QThread>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

inline const QString Untouched = u"(untouched)"_s;

// A body in the service's form around an already escaped script string.
inline QByteArray Page(const QByteArray& escaped)
{
    return "<html><script>var TRANSLATED_TEXT='" + escaped + "';</script></html>";
}

inline QByteArray Chunked(const QByteArray& body, int size)
{
    QByteArray chunked;
    for (qsizetype i = 0; i < body.size(); i += size) {
        const QByteArray piece = body.mid(i, size);
        chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return chunked + "0\r\n\r\n";
}

inline TScriptedReply Parts(const QList<QByteArray>& parts, int delayMs, bool close = true)
{
    TScriptedReply reply;
    for (const QByteArray& part : parts)
        reply.parts.append({part, delayMs});
    reply.close = close;
    return reply;
}

inline QByteArray RequestLine(const QByteArray& request)
{
    return request.left(request.indexOf("\r\n"));
}

inline QList<QByteArray> HeaderLines(const QByteArray& request)
{
    QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    lines.removeFirst();
    for (QByteArray& line : lines)
        line = line.trimmed();
    return lines;
}

// A listening socket whose accept queue is full, so that a further connection attempt is
// neither accepted nor refused: the kernel drops its SYN and the client keeps waiting.
class TFullBacklog
{
public:
    TFullBacklog()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        socklen_t length = sizeof address;
        if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(FListener, 0) != 0 ||
            ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("TFullBacklog: cannot listen");
        FPort = ntohs(address.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            FFillers.append(filler);
        }
        QThread::msleep(100);
    }
    ~TFullBacklog()
    {
        for (int filler : FFillers)
            ::close(filler);
        ::close(FListener);
    }
    quint16 Port() const { return FPort; }

private:
    int FListener = -1;
    QList<int> FFillers;
    quint16 FPort = 0;
};

// A throwaway self-signed identity for 127.0.0.1, trusted by no system.
inline constexpr char SelfSignedCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBjzCCATagAwIBAgIUMj4sJeLCQ4w405PdS6Idr1kQL2QwCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNjA5NDI1OVoYDzIxMjYxMTIy\n"
    "MDk0MjU5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
    "PQMBBwNCAATv2kABIqhSorWj1sUnI9vrMkxgSsU2AoL3bt4f+Rm/krEH/RGodF3k\n"
    "NjpmIFZWFjGI8oeWjTt7iUTAMP1KQU2Qo2QwYjAdBgNVHQ4EFgQUusuPV8tnEkUM\n"
    "iv998i3vpJSpeNUwHwYDVR0jBBgwFoAUusuPV8tnEkUMiv998i3vpJSpeNUwDwYD\n"
    "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC\n"
    "IBIUYjliJ+4m2I3Posp5KUUt84tz4retY27ew3w8dsXMAiBTdI7cWYJHWmAWmxJN\n"
    "3VXMyfu1OpX6pKFK81n6nHlVCA==\n"
    "-----END CERTIFICATE-----\n";
inline constexpr char SelfSignedKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgmrcA/oQSitsCJha1\n"
    "nOvlQr+esIVAGBUJsDnPtEN7syahRANCAATv2kABIqhSorWj1sUnI9vrMkxgSsU2\n"
    "AoL3bt4f+Rm/krEH/RGodF3kNjpmIFZWFjGI8oeWjTt7iUTAMP1KQU2Q\n"
    "-----END PRIVATE KEY-----\n";

// An https server on its own thread whose certificate no trusted root vouches for.
class TSelfSignedServer : public QThread
{
public:
    TSelfSignedServer()
    {
        start();
        FReady.acquire();
    }
    ~TSelfSignedServer() override
    {
        quit();
        wait();
    }
    quint16 Port() const { return FPort; }

private:
    void run() override
    {
        QSslServer server;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(SelfSignedCertificate));
        configuration.setPrivateKey(QSslKey(QByteArray(SelfSignedKey), QSsl::Ec));
        server.setSslConfiguration(configuration);
        server.listen(QHostAddress::LocalHost, 0);
        FPort = server.serverPort();
        FReady.release();
        exec();
    }

    QSemaphore FReady;
    quint16 FPort = 0;
};

// Time-outs short enough for tests, long enough for a loaded machine.
inline TExchangeLimits TestLimits()
{
    TExchangeLimits limits;
    limits.ConnectTimeout = 3000;
    limits.ReadTimeout = 3000;
    return limits;
}

// One client as the run holds it, and what its last exchange brought.
struct TExchange
{
    explicit TExchange(TExchangeLimits limits = TestLimits()) : client(limits) {}

    // Translates text through server; returns the item's translation, Untouched when the
    // exchange did not write it (failure then says why).
    QString Translate(const QString& host, const QString& text = u"Hello"_s)
    {
        TTranslatableItem item(text, false);
        item.SetTranslation(Untouched);
        answer = "left over from an earlier exchange";
        failure = TranslateAndWait(client, host, item, "en", "de", &answer);
        return item.Translation();
    }

    THttpClient client;
    QByteArray answer;
    std::optional<TExchangeFault> failure;
};
