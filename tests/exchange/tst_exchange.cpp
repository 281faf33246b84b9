#include "common/RefusingAddress.h"
#include "common/ScriptedHttpServer.h"
#include "translation/ExchangeError.h"
#include "translation/HttpClient.h"
#include "translation/ServiceSetting.h"
#include "translation/WebExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Untouched = u"(untouched)"_s;

// A body in the service's form around an already escaped script string.
QByteArray Page(const QByteArray& escaped)
{
    return "<html><script>var TRANSLATED_TEXT='" + escaped + "';</script></html>";
}

QByteArray Chunked(const QByteArray& body, int size)
{
    QByteArray chunked;
    for (qsizetype i = 0; i < body.size(); i += size) {
        const QByteArray piece = body.mid(i, size);
        chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return chunked + "0\r\n\r\n";
}

TScriptedReply Parts(const QList<QByteArray>& parts, int delayMs, bool close = true)
{
    TScriptedReply reply;
    for (const QByteArray& part : parts)
        reply.parts.append({part, delayMs});
    reply.close = close;
    return reply;
}

QByteArray RequestLine(const QByteArray& request)
{
    return request.left(request.indexOf("\r\n"));
}

QList<QByteArray> HeaderLines(const QByteArray& request)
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
const char SelfSignedCertificate[] =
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
const char SelfSignedKey[] = "-----BEGIN PRIVATE KEY-----\n"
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

// One client and answer stream as the run holds them, with time-outs short enough for tests.
struct TExchange
{
    TExchange()
    {
        client.SetConnectTimeout(3000);
        client.SetReadTimeout(3000);
    }

    // Translates text through server; returns the item's translation, Untouched when the
    // exchange did not write it.
    QString Translate(const QString& host, const QString& text = u"Hello"_s)
    {
        TTranslatableItem item(text, false);
        item.SetTranslation(Untouched);
        answer = "left over from an earlier exchange";
        TranslateItem(client, host, item, "en", "de", answer);
        return item.Translation();
    }

    THttpClient client;
    QByteArray answer;
};

} // namespace

class TExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void scriptedServerRecordsAndAnswers();

    void formEncode_data();
    void formEncode();
    void extractTranslation_data();
    void extractTranslation();
    void decodeEscapes_data();
    void decodeEscapes();
    void decodeEscapesFails_data();
    void decodeEscapesFails();
    void decodeEntities_data();
    void decodeEntities();
    void decodeEntitiesFails_data();
    void decodeEntitiesFails();
    void decodeUtf8_data();
    void decodeUtf8();

    void sendsExactRequest();
    void queryGoesOutByteForByte();
    void hostComesFromTheEnvironment();
    void answerFraming_data();
    void answerFraming();
    void failingStatus_data();
    void failingStatus();
    void decodingFailureLeavesItem_data();
    void decodingFailureLeavesItem();
    void translationPageRoundTrips();
    void followsRedirect_data();
    void followsRedirect();
    void fifteenthRedirectGivesEmptyAnswer_data();
    void fifteenthRedirectGivesEmptyAnswer();
    void refusesRedirectToOtherSchemes_data();
    void refusesRedirectToOtherSchemes();
    void cookiesSurviveRedirectsAndExchanges();
    void everyExchangeStartsOnNewConnection();
    void stalledServerTimesOut_data();
    void stalledServerTimesOut();
    void refusedConnectionFails();
    void connectTimeoutFails();
    void unverifiedCertificateFails();
    void waitHookRunsWhileServerHoldsAnswer();
    void timeInWaitHookDoesNotCount();
    void nestedGetFails();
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

void TExchangeTest::formEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("space as plus") << u"Hello world"_s << QByteArray("Hello+world");
    QTest::newRow("query delimiters") << u"a&b=c"_s << QByteArray("a%26b%3Dc");
    QTest::newRow("percent tilde slash question") << u"50% ~/?"_s << QByteArray("50%25+%7E%2F%3F");
    QTest::newRow("kept punctuation") << u"it's (ok)!"_s << QByteArray("it's+(ok)!");
    QTest::newRow("all kept marks") << u"!$'()*-.@_"_s << QByteArray("!$'()*-.@_");
    QTest::newRow("plus hash quote bar") << u"+#\"|"_s << QByteArray("%2B%23%22%7C");
    QTest::newRow("control bytes") << u"\t\n\x7f"_s << QByteArray("%09%0A%7F");
    QTest::newRow("two-byte character") << u"é"_s << QByteArray("%C3%A9");
    QTest::newRow("outside the BMP") << u"\U0001F600"_s << QByteArray("%F0%9F%98%80");
    QTest::newRow("stops at zero") << u"ab"_s + QChar(0) + u"cd"_s << QByteArray("ab");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TExchangeTest::formEncode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(FormEncode(EncodeUtf8(text)), encoded);
}

void TExchangeTest::extractTranslation_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("plain") << QByteArray("x TRANSLATED_TEXT='Bonjour le monde'; y")
                           << QByteArray("Bonjour le monde");
    QTest::newRow("escaped apostrophe still ends")
        << QByteArray("TRANSLATED_TEXT='l\\'homme'") << QByteArray("l\\");
    QTest::newRow("any opening quote") << QByteArray("TRANSLATED_TEXT=\"abc'") << QByteArray("abc");
    QTest::newRow("first marker counts")
        << QByteArray("TRANSLATED_TEXT='one';TRANSLATED_TEXT='two'") << QByteArray("one");
    QTest::newRow("no apostrophe after marker")
        << QByteArray("TRANSLATED_TEXT='abc") << QByteArray();
    QTest::newRow("nothing after marker") << QByteArray("TRANSLATED_TEXT=") << QByteArray();
    QTest::newRow("empty answer") << QByteArray() << QByteArray();
    QTest::newRow("marker is case-sensitive")
        << QByteArray("translated_text='abc';'x'") << QByteArray();
    QTest::newRow("no marker gives empty, not the text from 17 on")
        << QByteArray("<html>0123456789abcdefgh'</html>") << QByteArray();
}

void TExchangeTest::extractTranslation()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, escaped);
    QCOMPARE(ExtractTranslation(answer), escaped);
}

void TExchangeTest::decodeEscapes_data()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("octal") << QByteArray("\\101") << QByteArray("A");
    QTest::newRow("hex") << QByteArray("\\x41") << QByteArray("A");
    QTest::newRow("hex takes two digits") << QByteArray("\\x414") << QByteArray("A4");
    QTest::newRow("hex one digit") << QByteArray("\\x4z") << QByteArray("\x04z");
    QTest::newRow("octal takes three digits") << QByteArray("\\1234") << QByteArray("S4");
    QTest::newRow("octal 377") << QByteArray("\\377") << QByteArray("\xFF");
    QTest::newRow("octal zero") << QByteArray("ab\\0cd") << QByteArray("ab\0cd", 5);
    QTest::newRow("hex without digit") << QByteArray("\\xg") << QByteArray("\\xg");
    QTest::newRow("hex at end") << QByteArray("a\\x") << QByteArray("a\\x");
    QTest::newRow("unicode escape stays") << QByteArray("\\u00e9") << QByteArray("\\u00e9");
    QTest::newRow("eight and nine stay") << QByteArray("\\8\\9") << QByteArray("\\8\\9");
    QTest::newRow("backslash at end") << QByteArray("ab\\") << QByteArray("ab\\");
    QTest::newRow("letters") << QByteArray("\\a\\b\\f\\n\\r\\t\\v")
                             << QByteArray("\x07\x08\x0C\x0A\x0D\x09\x0B");
    QTest::newRow("quotes and marks") << QByteArray("\\\\\\\"\\'\\?") << QByteArray("\\\"'?");
    QTest::newRow("escaped backslash before digit") << QByteArray("\\\\101") << QByteArray("\\101");
    QTest::newRow("escaped reference")
        << QByteArray("l\\x26#39;homme") << QByteArray("l&#39;homme");
}

void TExchangeTest::decodeEscapes()
{
    QFETCH(QByteArray, escaped);
    QFETCH(QByteArray, decoded);
    QCOMPARE(DecodeEscapes(escaped), decoded);
}

void TExchangeTest::decodeEscapesFails_data()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QString>("message");
    QTest::newRow("400") << QByteArray("\\400")
                         << u"Numeric constant too large (256) at position 2."_s;
    QTest::newRow("777 later") << QByteArray("ab\\7771")
                               << u"Numeric constant too large (511) at position 4."_s;
}

void TExchangeTest::decodeEscapesFails()
{
    QFETCH(QByteArray, escaped);
    QFETCH(QString, message);
    try {
        DecodeEscapes(escaped);
        QFAIL("no failure");
    } catch (const EExchangeError& error) {
        QCOMPARE(error.Message(), message);
    }
}

void TExchangeTest::decodeEntities_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("names") << QByteArray("&lt;b&gt; &amp; &quot;") << QByteArray("<b> & \"");
    QTest::newRow("decimal") << QByteArray("l&#39;homme") << QByteArray("l'homme");
    QTest::newRow("x hex") << QByteArray("&#x27;") << QByteArray("'");
    QTest::newRow("dollar hex") << QByteArray("&#$27;") << QByteArray("'");
    QTest::newRow("0X hex") << QByteArray("&#0X27;") << QByteArray("'");
    QTest::newRow("spaces and plus") << QByteArray("&#  +39;") << QByteArray("'");
    QTest::newRow("stray character ends number") << QByteArray("&#39x;") << QByteArray("'");
    QTest::newRow("no digits is zero") << QByteArray("a&#;b") << QByteArray("a\0b", 3);
    QTest::newRow("reference at end ends decoding") << QByteArray("x&#65") << QByteArray("xA");
    QTest::newRow("stops at zero byte") << QByteArray("ab\0&nbsp;", 9) << QByteArray("ab");
    QTest::newRow("a not a name") << QByteArray("&amp without") << QByteArray("&amp without");
    QTest::newRow("g l q not names") << QByteArray("&g &l &q") << QByteArray("&g &l &q");
    QTest::newRow("letter at end") << QByteArray("x&a") << QByteArray("x&a");
    QTest::newRow("above 127 is the character") << QByteArray("&#233;") << QByteArray("\xC3\xA9");
    QTest::newRow("outside the BMP") << QByteArray("&#x1F600;") << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("surrogate is no character")
        << QByteArray("&#xD800;") << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("negative is no character") << QByteArray("&#-5;") << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("huge is no character")
        << QByteArray("&#99999999999999999999;") << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("partly negative reads digits") << QByteArray("&#-5a;") << QByteArray("\x05");
}

void TExchangeTest::decodeEntities()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, decoded);
    QCOMPARE(DecodeEntities(text), decoded);
}

void TExchangeTest::decodeEntitiesFails_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("nbsp") << QByteArray("a &nbsp;")
                          << u"Invalid HTML encoded character (&n) at position 2"_s;
    QTest::newRow("lone at end") << QByteArray("a&")
                                 << u"Invalid HTML encoded character (&) at position 1"_s;
    QTest::newRow("two ampersands")
        << QByteArray("&&") << u"Invalid HTML encoded character (&&) at position 0"_s;
}

void TExchangeTest::decodeEntitiesFails()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    try {
        DecodeEntities(text);
        QFAIL("no failure");
    } catch (const EExchangeError& error) {
        QCOMPARE(error.Message(), message);
    }
}

void TExchangeTest::decodeUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9") << u"é"_s;
    QTest::newRow("surrogate pair") << QByteArray("\xF0\x9F\x98\x80") << u"\U0001F600"_s;
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBFx") << u"\uFEFFx"_s;
    QTest::newRow("lone E9") << QByteArray("caf\xE9") << QString();
    QTest::newRow("truncated") << QByteArray("ab\xE2\x82") << QString();
    QTest::newRow("overlong") << QByteArray("\xC0\x80") << QString();
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QString();
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QString();
}

void TExchangeTest::decodeUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeUtf8(bytes), text);
}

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
    QByteArray answer;
    TranslateItem(client, server.HostAndPort(), item, "zh-CN", "iw", answer);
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
    QTest::newRow("204 is an empty answer")
        << TScriptedReply::Bytes("HTTP/1.1 204 No Content\r\n\r\n", false) << QString();
    QTest::newRow("no marker") << TScriptedReply::Bytes(TScriptedHttpServer::Answer(
                                      "200 OK", "<html>0123456789abcdefghij'x'</html>"))
                               << QString();
    QTest::newRow("single-byte page")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("caf\xE9")))
        << QString();
    QTest::newRow("escape then reference")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("l\\x26#39;homme")))
        << u"l'homme"_s;
    QTest::newRow("zero byte ends text")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("ab\\0cd"))) << u"ab"_s;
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
    if (reply.parts.first().bytes.startsWith("HTTP/1.1 204"))
        QCOMPARE(exchange.answer, QByteArray());
    else
        QVERIFY(exchange.answer.startsWith("<html>"));
}

void TExchangeTest::failingStatus_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    const QByteArray page = TScriptedHttpServer::TranslationPage(u"x"_s);
    const QByteArray body = page.mid(page.indexOf("<html>"));
    QTest::newRow("404") << TScriptedHttpServer::Answer("404 Not Found", body)
                         << u"HTTP/1.1 404 Not Found"_s;
    QTest::newRow("500") << TScriptedHttpServer::Answer("500 Internal Server Error", body)
                         << u"HTTP/1.1 500 Internal Server Error"_s;
    QTest::newRow("302 without Location")
        << TScriptedHttpServer::Answer("302 Found", body) << u"HTTP/1.1 302 Found"_s;
    QTest::newRow("304 even with Location")
        << QByteArray("HTTP/1.1 304 Not Modified\r\nLocation: /next\r\n\r\n")
        << u"HTTP/1.1 304 Not Modified"_s;
    QTest::newRow("401") << TScriptedHttpServer::Answer("401 Unauthorized", body,
                                                        "WWW-Authenticate: Basic realm=\"x\"\r\n")
                         << u"HTTP/1.1 401 Unauthorized"_s;
    QTest::newRow("407") << TScriptedHttpServer::Answer("407 Proxy Authentication Required", body)
                         << u"HTTP/1.1 407 Proxy Authentication Required"_s;
    QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << QString();
}

void TExchangeTest::failingStatus()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    TScriptedHttpServer server(
        [answer](const QByteArray&, int) { return TScriptedReply::Bytes(answer); });
    THttpClient client;
    TTranslatableItem item(u"Hello"_s, false);
    item.SetTranslation(Untouched);
    QByteArray stream;
    try {
        TranslateItem(client, server.HostAndPort(), item, "en", "de", stream);
        QFAIL("no failure");
    } catch (const EExchangeError& error) {
        if (!message.isEmpty())
            QCOMPARE(error.Message(), message);
    }
    QCOMPARE(item.Translation(), Untouched);
    QCOMPARE(server.RequestCount(), 1);
}

void TExchangeTest::decodingFailureLeavesItem_data()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("octal above 255") << QByteArray("a\\400");
    QTest::newRow("unknown reference") << QByteArray("a&nbsp;b");
    QTest::newRow("lone ampersand at end") << QByteArray("a&");
}

// Every attempt fails the same way, so the run's retry never gets a translation for the item.
void TExchangeTest::decodingFailureLeavesItem()
{
    QFETCH(QByteArray, escaped);
    TScriptedHttpServer server([escaped](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page(escaped)));
    });
    TExchange exchange;
    for (int attempt = 0; attempt < 2; ++attempt)
        QVERIFY_THROWS_EXCEPTION(EExchangeError, exchange.Translate(server.HostAndPort()));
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

void TExchangeTest::fifteenthRedirectGivesEmptyAnswer_data()
{
    QTest::addColumn<int>("redirects");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<int>("requests");
    QTest::newRow("14 then the page") << 14 << u"Hallo"_s << 15;
    QTest::newRow("15 in a row") << 15 << QString() << 15;
    QTest::newRow("endless") << 1000 << QString() << 15;
}

void TExchangeTest::fifteenthRedirectGivesEmptyAnswer()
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
    QCOMPARE(exchange.Translate(server.HostAndPort()), translation);
    QCOMPARE(server.RequestCount(), requests);
    if (translation.isEmpty())
        QCOMPARE(exchange.answer, QByteArray());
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
    QVERIFY_THROWS_EXCEPTION(EExchangeError, exchange.Translate(server.HostAndPort()));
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
    }
    QVERIFY2(timer.elapsed() >= 550 && timer.elapsed() < 5000,
             QByteArray::number(timer.elapsed()).constData());
}

void TExchangeTest::refusedConnectionFails()
{
    TExchange exchange;
    QVERIFY_THROWS_EXCEPTION(EExchangeError, exchange.Translate(RefusingAddress()));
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
        } catch (const EExchangeError&) {
            ++nestedFailures;
        }
    });
    QCOMPARE(exchange.Translate(server.HostAndPort()), u"Hallo"_s);
    QVERIFY(nestedFailures > 0);
    QCOMPARE(server.RequestCount(), 1);
}

QTEST_GUILESS_MAIN(TExchangeTest)
#include "tst_exchange.moc"
