// SPDX-License-Identifier: GPL-3.0-or-later
// The exchanges against real loopback servers: the request, the answer's framing, failing
// statuses, redirects, cookies and connections.

#include "ExchangeFixtures.h"
#include "ExchangeTest.h"
#include "translation/ExchangeError.h"
#include "translation/ServiceSetting.h"

#include <QTest>

void TExchangeTest::sendsExactRequest()
{
    TScriptedHttpServer server([](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s));
    });
    TExchange exchange;
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    QCOMPARE(server.Requests(),
             QList<QByteArray>({"GET /translate_t?text=Hello&hl=en&ie=UTF8&oe=UTF8&submit="
                                "Translate&langpair=en|de HTTP/1.1\r\n"
                                "Host: " +
                                server.HostAndPort().toLatin1() +
                                "\r\n"
                                "Accept: text/html, */*\r\n"
                                "Accept-Charset: UTF-8\r\n"
                                "Accept-Encoding: identity\r\n"
                                "User-Agent: Mozilla/5.0\r\n"
                                "\r\n"}));
    QCOMPARE(exchange.answer,
             TScriptedHttpServer::TranslationPage(u"Hallo"_s)
                 .mid(TScriptedHttpServer::TranslationPage(u"Hallo"_s).indexOf("<html>")));
}

// The client must not normalise what the form encoding left alone.
void TExchangeTest::queryGoesOutByteForByte()
{
    TScriptedHttpServer server([](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"x"_s));
    });
    THttpClient client;
    TTranslatableItem item(u"it's (ok)! *$@_-. 50% ~/? é \U0001F600"_s, false);
    QVERIFY(!TranslateAndWait(client, server.HostAndPort(), item, "zh-CN", "iw"));
    QCOMPARE(RequestLine(server.Requests().value(0)),
             "GET /translate_t?text=it's+(ok)!+*$@_-.+50%25+%7E%2F%3F+%C3%A9+%F0%9F%98%80"
             "&hl=en&ie=UTF8&oe=UTF8&submit=Translate&langpair=zh-CN|iw HTTP/1.1");
}

void TExchangeTest::hostComesFromTheEnvironment()
{
    TScriptedHttpServer server([](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s));
    });
    const QByteArray saved = qgetenv("QUILLBRIDGE_SERVICE");
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toLatin1());
    const QString host = TranslationServiceHost();
    qputenv("QUILLBRIDGE_SERVICE", saved);
    TExchange exchange;
    QCOMPARE(exchange.Translate(host), u"Hallo"_s);
    QCOMPARE(server.RequestCount(), 1);
}

void TExchangeTest::answerFraming_data()
{
    QTest::addColumn<TScriptedReply>("reply");
    QTest::addColumn<QString>("translation");
    const QByteArray body = Page("Guten Tag, sch\xC3\xB6ne Welt");
    const QString text = u"Guten Tag, schöne Welt"_s;
    QTest::newRow("length") << TScriptedReply::Bytes("HTTP/1.1 200 OK\r\nContent-Length: " +
                                                     QByteArray::number(body.size()) + "\r\n\r\n" +
                                                     body)
                            << text;
    QTest::newRow("length in pieces")
        << Parts({"HTTP/1.1 200 OK\r\nContent-Le",
                  "ngth: " + QByteArray::number(body.size()) + "\r\n\r\n" + body.left(20),
                  body.mid(20)},
                 40, false)
        << text;
    QTest::newRow("chunked in pieces")
        << Parts({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                  Chunked(body, 7).left(30), Chunked(body, 7).mid(30)},
                 40, false)
        << text;
    QTest::newRow("close") << Parts({"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n",
                                     body.left(10), body.mid(10)},
                                    40)
                           << text;
    QTest::newRow("HTTP/1.0 close")
        << TScriptedReply::Bytes("HTTP/1.0 200 OK\r\n\r\n" + body) << text;
    QTest::newRow("100 then 200") << Parts({"HTTP/1.1 100 Continue\r\n\r\n",
                                            "HTTP/1.1 200 OK\r\nContent-Length: " +
                                                QByteArray::number(body.size()) + "\r\n\r\n" +
                                                body},
                                           40)
                                  << text;
    QTest::newRow("203 counts as success")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("203 Non-Authoritative", body))
        << text;
    QTest::newRow("escape then reference")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("l\\x26#39;homme")))
        << u"l'homme"_s;
    // A backslash and a zero as text are no NUL to the exchange; the checks judge the PO
    // escape they make.
    QTest::newRow("escaped backslash before a zero")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("ab\\\\0cd")))
        << u"ab\\0cd"_s;
    QTest::newRow("gzip neither asked for nor decoded")
        << TScriptedReply::Bytes(
               TScriptedHttpServer::Answer("200 OK", Page("plain"), "Content-Encoding: gzip\r\n"))
        << u"plain"_s;
}

void TExchangeTest::answerFraming()
{
    QFETCH(TScriptedReply, reply);
    QFETCH(QString, translation);
    TScriptedHttpServer server([reply](const QByteArray&, int) { return reply; });
    TExchange exchange;
    QCOMPARE(exchange.Translate(server.HostAndPort()), translation);
    QCOMPARE(server.RequestCount(), 1);
    QVERIFY(exchange.answer.startsWith("<html>"));
}

void TExchangeTest::failingStatus_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<TExchangeFailure>("kind");
    QTest::addColumn<int>("status");
    const QByteArray page = TScriptedHttpServer::TranslationPage(u"x"_s);
    const QByteArray body = page.mid(page.indexOf("<html>"));
    constexpr TExchangeFailure Status = TExchangeFailure::HttpStatus;
    QTest::newRow("404") << TScriptedHttpServer::Answer("404 Not Found", body)
                         << u"HTTP/1.1 404 Not Found"_s << Status << 404;
    QTest::newRow("500") << TScriptedHttpServer::Answer("500 Internal Server Error", body)
                         << u"HTTP/1.1 500 Internal Server Error"_s << Status << 500;
    QTest::newRow("302 without Location") << TScriptedHttpServer::Answer("302 Found", body)
                                          << u"HTTP/1.1 302 Found"_s << Status << 302;
    QTest::newRow("304 even with Location")
        << QByteArray("HTTP/1.1 304 Not Modified\r\nLocation: /next\r\n\r\n")
        << u"HTTP/1.1 304 Not Modified"_s << Status << 304;
    QTest::newRow("401") << TScriptedHttpServer::Answer("401 Unauthorized", body,
                                                        "WWW-Authenticate: Basic realm=\"x\"\r\n")
                         << u"HTTP/1.1 401 Unauthorized"_s << Status << 401;
    QTest::newRow("407") << TScriptedHttpServer::Answer("407 Proxy Authentication Required", body)
                         << u"HTTP/1.1 407 Proxy Authentication Required"_s << Status << 407;
    QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << QString()
                              << TExchangeFailure::BadAnswer << 0;
}

void TExchangeTest::failingStatus()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QFETCH(TExchangeFailure, kind);
    QFETCH(int, status);
    TScriptedHttpServer server(
        [answer](const QByteArray&, int) { return TScriptedReply::Bytes(answer); });
    THttpClient client;
    TTranslatableItem item(u"Hello"_s, false);
    item.SetTranslation(Untouched);
    const std::optional<TExchangeFault> failure =
        TranslateAndWait(client, server.HostAndPort(), item);
    QVERIFY(failure);
    if (!message.isEmpty())
        QCOMPARE(failure->Message, message);
    QCOMPARE(failure->Kind, kind);
    QCOMPARE(failure->Status, status);
    QCOMPARE(item.Translation(), Untouched);
    QCOMPARE(server.RequestCount(), 1);
}

void TExchangeTest::decodingFailureLeavesItem_data()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<TExchangeFailure>("kind");
    QTest::newRow("octal above 255") << QByteArray("a\\400") << TExchangeFailure::BadEscape;
    QTest::newRow("unknown reference") << QByteArray("a&nbsp;b") << TExchangeFailure::BadEntity;
    QTest::newRow("lone ampersand at end") << QByteArray("a&") << TExchangeFailure::BadEntity;
}

// Every attempt fails the same way, so the run's retry never gets a translation for the item.
void TExchangeTest::decodingFailureLeavesItem()
{
    QFETCH(QByteArray, escaped);
    QFETCH(TExchangeFailure, kind);
    TScriptedHttpServer server([escaped](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page(escaped)));
    });
    TExchange exchange;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QCOMPARE(exchange.Translate(server.HostAndPort()), Untouched);
        QVERIFY(exchange.failure);
        QCOMPARE(exchange.failure->Kind, kind);
    }
    QCOMPARE(server.RequestCount(), 2);
}

void TExchangeTest::translationPageRoundTrips()
{
    const QString tricky =
        u"l'homme \"dit\" <b>&amp;</b> \\n\\x41 \\ tab\there\nnew é 😀 &#39; ok'"_s;
    TScriptedHttpServer server([tricky](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(tricky));
    });
    TExchange exchange;
    QCOMPARE(exchange.Translate(server.HostAndPort()), tricky);
}

void TExchangeTest::followsRedirect_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("requestLine");
    QTest::newRow("302 absolute path") << QByteArray("302 Found") << QByteArray("/next?a=1")
                                       << QByteArray("GET /next?a=1 HTTP/1.1");
    QTest::newRow("301 relative") << QByteArray("301 Moved Permanently") << QByteArray("other")
                                  << QByteArray("GET /other HTTP/1.1");
    QTest::newRow("303 dot segments")
        << QByteArray("303 See Other") << QByteArray("./a/../b") << QByteArray("GET /b HTTP/1.1");
    QTest::newRow("307 query only") << QByteArray("307 Temporary Redirect") << QByteArray("?q=2")
                                    << QByteArray("GET /translate_t?q=2 HTTP/1.1");
    QTest::newRow("300 full address")
        << QByteArray("300 Multiple Choices") << QByteArray("http://127.0.0.1:%PORT%/full")
        << QByteArray("GET /full HTTP/1.1");
}

void TExchangeTest::followsRedirect()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, requestLine);
    TScriptedHttpServer server;
    location.replace("%PORT%", QByteArray::number(server.Port()));
    server.SetHandler([&](const QByteArray&, int index) {
        if (index == 0)
            return TScriptedReply::Bytes(
                TScriptedHttpServer::Answer(status, Page("wrong"),
                                            "Location: " + location + "\r\n"),
                false);
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s));
    });
    TExchange exchange;
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    QCOMPARE(server.RequestCount(), 2);
    QCOMPARE(RequestLine(server.Requests()[1]), requestLine);
    QVERIFY(!exchange.answer.contains("wrong"));
}

void TExchangeTest::fifteenthRedirectFails_data()
{
    QTest::addColumn<int>("redirects");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<int>("requests");
    QTest::newRow("14 then the page") << 14 << u"Hallo"_s << 15;
    // The 15th fails the exchange without being followed.
    QTest::newRow("15 in a row") << 15 << QString() << 15;
    QTest::newRow("endless") << 1000 << QString() << 15;
}

void TExchangeTest::fifteenthRedirectFails()
{
    QFETCH(int, redirects);
    QFETCH(QString, translation);
    QFETCH(int, requests);
    TScriptedHttpServer server([redirects](const QByteArray&, int index) {
        if (index < redirects)
            return TScriptedReply::Bytes(
                TScriptedHttpServer::Answer("302 Found", Page("wrong"),
                                            "Location: /hop" + QByteArray::number(index) + "\r\n"),
                index % 2 == 0);
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s));
    });
    TExchange exchange;
    if (translation.isEmpty()) {
        QCOMPARE(exchange.Translate(server.HostAndPort()), Untouched);
        QVERIFY(exchange.failure);
        QCOMPARE(exchange.failure->Kind, TExchangeFailure::TooManyRedirects);
    } else {
        QCOMPARE(exchange.Translate(server.HostAndPort()), translation);
    }
    QCOMPARE(server.RequestCount(), requests);
}

void TExchangeTest::refusesRedirectToOtherSchemes_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::newRow("file") << QByteArray("file:///etc/hostname");
    QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x");
    QTest::newRow("unknown scheme") << QByteArray("foo://bar/baz");
}

void TExchangeTest::refusesRedirectToOtherSchemes()
{
    QFETCH(QByteArray, location);
    TScriptedHttpServer server([location](const QByteArray&, int) {
        return TScriptedReply::Bytes(
            TScriptedHttpServer::Answer("302 Found", {}, "Location: " + location + "\r\n"));
    });
    TExchange exchange;
    QCOMPARE(exchange.Translate(server.HostAndPort()), Untouched);
    QVERIFY(exchange.failure);
    QCOMPARE(exchange.failure->Kind, TExchangeFailure::BadAddress);
    QCOMPARE(server.RequestCount(), 1);
}

void TExchangeTest::cookiesSurviveRedirectsAndExchanges()
{
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        if (RequestLine(request).startsWith("GET /translate_t"))
            return TScriptedReply::Bytes(
                TScriptedHttpServer::Answer("302 Found", {},
                                            "Set-Cookie: sid=abc; Path=/; HttpOnly\r\n"
                                            "Set-Cookie: gone=1; Max-Age=0\r\n"
                                            "Set-Cookie: other=x; Path=/elsewhere\r\n"
                                            "Set-Cookie: foreign=1; Domain=example.com\r\n"
                                            "Location: /next" +
                                                QByteArray::number(index) + "\r\n"));
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s));
    });
    TExchange exchange;
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    const QList<QByteArray> requests = server.Requests();
    QCOMPARE(requests.size(), 4);
    QVERIFY(!requests[0].contains("Cookie"));
    // Set on the redirect, sent on the next hop and on the next exchange, always last.
    for (int index : {1, 2, 3})
        QCOMPARE(HeaderLines(requests[index]).last(), "Cookie: sid=abc");
    QCOMPARE(HeaderLines(requests[2]).first(), "Host: " + server.HostAndPort().toLatin1());
}

void TExchangeTest::everyExchangeStartsOnNewConnection()
{
    TScriptedHttpServer server([](const QByteArray& request, int) {
        if (RequestLine(request).startsWith("GET /translate_t"))
            return TScriptedReply::Bytes(
                TScriptedHttpServer::Answer("302 Found", {}, "Location: /next\r\n"), false);
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"Hallo"_s), false);
    });
    TExchange exchange;
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    QCOMPARE(server.RequestCount(), 4);
    // The redirect stays on the connection the server keeps open; the next exchange does not.
    QCOMPARE(server.ConnectionOfRequest(1), server.ConnectionOfRequest(0));
    QVERIFY(server.ConnectionOfRequest(2) != server.ConnectionOfRequest(1));
}
