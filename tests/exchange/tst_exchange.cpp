// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixtures.h"
#include "ExchangeTest.h"
#include "translation/ExchangeError.h"
#include "translation/WebExchange.h"

#include <optional>
#include <QTcpSocket>
#include <QTest>

// The fixture itself: two requests on one kept-open connection, a split, delayed answer.
void TExchangeTest::scriptedServerRecordsAndAnswers()
{
    // The handler gets the number of the request, counted from 0, and sends it back as the body.
    // Content-Length: 1 is right only while that number has one digit, which holds for the two
    // requests here.
    TScriptedHttpServer server([](const QByteArray&, int index) {
        TScriptedReply reply;
        reply.parts = {{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n", 0},
                       {QByteArray::number(index), 50}};
        // Request 0 leaves the connection open so that request 1 can be answered on it. The close
        // after request 1 is what ends the read loop below without waiting out its time limit.
        reply.close = index == 1;
        return reply;
    });
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.Port());
    QVERIFY(socket.waitForConnected(2000));
    // Both requests go out in one write, so the server has to part them at the blank line and
    // answer them in order.
    socket.write("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\r\n\r\n");
    QByteArray received;
    // Ends when the server closes, or after 2 seconds without new bytes. A single read would not
    // do, as the answers come in pieces.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(2000))
        received += socket.readAll();
    // Bytes can still lie in the buffer when the loop sees the connection closed; without this
    // last read the end of the second answer could be lost.
    received += socket.readAll();
    QCOMPARE(received, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0"
                       "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1");
    QCOMPARE(server.Requests(),
             QList<QByteArray>({"GET /a HTTP/1.1\r\nHost: x\r\n\r\n", "GET /b HTTP/1.1\r\n\r\n"}));
    QCOMPARE(server.ConnectionCount(), 1);
    // Connections count from 0 too: the second request, index 1, came in on the first connection,
    // index 0.
    QCOMPARE(server.ConnectionOfRequest(1), 0);
}

void TExchangeTest::formEncode_data()
{
    // The column names and types here have to match the QFETCH lines of the test function, which
    // looks them up by name at run time.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("space as plus") << u"Hello world"_s << QByteArray("Hello+world");
    // Left as they are, & and = would be read as the borders of form fields, so a message holding
    // them would be split.
    QTest::newRow("query delimiters") << u"a&b=c"_s << QByteArray("a%26b%3Dc");
    // The percent sign has to be escaped itself, or the server would take it for the start of an
    // escape. The tilde is escaped as well, unlike in many URL encoders.
    QTest::newRow("percent tilde slash question") << u"50% ~/?"_s << QByteArray("50%25+%7E%2F%3F");
    QTest::newRow("kept punctuation") << u"it's (ok)!"_s << QByteArray("it's+(ok)!");
    QTest::newRow("all kept marks") << u"!$'()*-.@_"_s << QByteArray("!$'()*-.@_");
    QTest::newRow("plus hash quote bar") << u"+#\"|"_s << QByteArray("%2B%23%22%7C");
    // A byte below 16 keeps its leading zero: tab is 9 and becomes %09, not %9.
    QTest::newRow("control bytes") << u"\t\n\x7f"_s << QByteArray("%09%0A%7F");
    QTest::newRow("two-byte character") << u"é"_s << QByteArray("%C3%A9");
    // The encoder works on UTF-8 bytes, not on the two UTF-16 halves that QString holds: this one
    // character gives four escapes.
    QTest::newRow("outside the BMP") << u"\U0001F600"_s << QByteArray("%F0%9F%98%80");
    // A message is sent whole or not at all, never cut.
    QTest::newRow("zero byte sent whole") << u"ab"_s + QChar(0) + u"cd"_s << QByteArray("ab%00cd");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TExchangeTest::formEncode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(FormEncode(text.toUtf8()), encoded);
}

using TMaybeFailure = std::optional<TExchangeFailure>;
// QTest::addColumn and QFETCH need a type known to Qt's meta-type system. The macro has to stand
// at global scope, ahead of the first use as a column.
Q_DECLARE_METATYPE(TMaybeFailure)

// Where the translation is cut out of the page; no failure where a translation comes.
void TExchangeTest::translationOfAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<TMaybeFailure>("failure");
    const TMaybeFailure none;
    QTest::newRow("plain") << QByteArray("x TRANSLATED_TEXT='Bonjour le monde'; y")
                           << u"Bonjour le monde"_s << none;
    // The cut knows nothing of escapes: the page holds l\'homme, and the apostrophe after the
    // backslash ends the text, leaving l and the backslash.
    QTest::newRow("escaped apostrophe still ends")
        << QByteArray("TRANSLATED_TEXT='l\\'homme'") << u"l\\"_s << none;
    // One character after the equals sign is skipped, whatever it is, but only an apostrophe
    // closes the text.
    QTest::newRow("any opening quote") << QByteArray("TRANSLATED_TEXT=\"abc'") << u"abc"_s << none;
    QTest::newRow("first marker counts")
        << QByteArray("TRANSLATED_TEXT='one';TRANSLATED_TEXT='two'") << u"one"_s << none;
    QTest::newRow("no apostrophe after marker")
        << QByteArray("TRANSLATED_TEXT='abc") << QString()
        << TMaybeFailure(TExchangeFailure::UnclosedTranslation);
    // Here even the opening quote is missing, so skipping it must not lead past the end of the
    // answer.
    QTest::newRow("nothing after marker") << QByteArray("TRANSLATED_TEXT=") << QString()
                                          << TMaybeFailure(TExchangeFailure::UnclosedTranslation);
    QTest::newRow("empty answer") << QByteArray() << QString()
                                  << TMaybeFailure(TExchangeFailure::EmptyAnswer);
    // The quoted pieces after the marker leave its case as the sole reason for the failure.
    QTest::newRow("marker is case-sensitive")
        << QByteArray("translated_text='abc';'x'") << QString()
        << TMaybeFailure(TExchangeFailure::NoTranslation);
    // The page holds an apostrophe, so a cut that counted from a failed search would find an end
    // and return page text as a translation.
    QTest::newRow("no marker gives none, not the text from 17 on")
        << QByteArray("<html>0123456789abcdefgh'</html>") << QString()
        << TMaybeFailure(TExchangeFailure::NoTranslation);
}

void TExchangeTest::translationOfAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, translation);
    QFETCH(TMaybeFailure, failure);
    // One body serves both kinds of row: a return must match the translation and have no failure
    // expected, while a throw must match the failure kind. A throw in a row with none fails in the
    // catch, as an empty optional equals no kind.
    try {
        QCOMPARE(TranslationOfAnswer(answer), translation);
        QVERIFY(!failure);
    } catch (const EExchangeError& error) {
        QCOMPARE(TMaybeFailure(error.Kind()), failure);
    }
}

void TExchangeTest::decodeEscapes_data()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("octal") << QByteArray("\\101") << QByteArray("A");
    QTest::newRow("hex") << QByteArray("\\x41") << QByteArray("A");
    // At most two hex digits count, unlike in C, where the escape would run on: \x41 gives A and
    // the 4 stays text.
    QTest::newRow("hex takes two digits") << QByteArray("\\x414") << QByteArray("A4");
    QTest::newRow("hex one digit") << QByteArray("\\x4z") << QByteArray("\x04z");
    // Octal 123 is 64 + 16 + 3 = 83, the letter S; the fourth digit is text.
    QTest::newRow("octal takes three digits") << QByteArray("\\1234") << QByteArray("S4");
    QTest::newRow("octal 377") << QByteArray("\\377") << QByteArray("\xFF");
    // The length 5 is given because the constructor would otherwise stop at the zero byte and
    // expect only ab.
    QTest::newRow("octal zero") << QByteArray("ab\\0cd") << QByteArray("ab\0cd", 5);
    QTest::newRow("hex without digit") << QByteArray("\\xg") << QByteArray("\\xg");
    QTest::newRow("hex at end") << QByteArray("a\\x") << QByteArray("a\\x");
    QTest::newRow("unicode escape stays") << QByteArray("\\u00e9") << QByteArray("\\u00e9");
    QTest::newRow("eight and nine stay") << QByteArray("\\8\\9") << QByteArray("\\8\\9");
    QTest::newRow("backslash at end") << QByteArray("ab\\") << QByteArray("ab\\");
    QTest::newRow("letters") << QByteArray("\\a\\b\\f\\n\\r\\t\\v")
                             << QByteArray("\x07\x08\x0C\x0A\x0D\x09\x0B");
    QTest::newRow("quotes and marks") << QByteArray("\\\\\\\"\\'\\?") << QByteArray("\\\"'?");
    // The text is decoded in one pass: the pair of backslashes gives one, and the 101 after it is
    // not read again as an escape for A.
    QTest::newRow("escaped backslash before digit") << QByteArray("\\\\101") << QByteArray("\\101");
    // \x26 is the ampersand, so the result is a character reference. It stays as it is here;
    // DecodeEntities turns the same l&#39;homme into l'homme in its own rows.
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
    // Octal 400 is 256, one more than a byte holds; 377, or 255, still passes above. The position
    // is that of the first digit, counted from 1.
    QTest::newRow("400") << QByteArray("\\400")
                         << u"Numeric constant too large (256) at position 2."_s;
    // Only three digits are read, so the number is octal 777 = 511 and the last 1 plays no part.
    // The backslash is the third character, hence position 4.
    QTest::newRow("777 later") << QByteArray("ab\\7771")
                               << u"Numeric constant too large (511) at position 4."_s;
}

void TExchangeTest::decodeEscapesFails()
{
    QFETCH(QByteArray, escaped);
    QFETCH(QString, message);
    try {
        DecodeEscapes(escaped);
        // Reached only when nothing was thrown. QFAIL records the failure, so a silent return
        // cannot pass as success.
        QFAIL("no failure");
    } catch (const EExchangeError& error) {
        QCOMPARE(error.Message(), message);
        QCOMPARE(error.Kind(), TExchangeFailure::BadEscape);
        QCOMPARE(error.Status(), 0);
    }
}

void TExchangeTest::decodeEntities_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("names") << QByteArray("&lt;b&gt; &amp; &quot;") << QByteArray("<b> & \"");
    QTest::newRow("decimal") << QByteArray("l&#39;homme") << QByteArray("l'homme");
    QTest::newRow("x hex") << QByteArray("&#x27;") << QByteArray("'");
    // The dollar sign marks hex just as x does: 27 hex is 39, the apostrophe.
    QTest::newRow("dollar hex") << QByteArray("&#$27;") << QByteArray("'");
    QTest::newRow("0X hex") << QByteArray("&#0X27;") << QByteArray("'");
    QTest::newRow("spaces and plus") << QByteArray("&#  +39;") << QByteArray("'");
    // The x ends the number 39, and what follows up to the semicolon is dropped rather than
    // copied.
    QTest::newRow("stray character ends number") << QByteArray("&#39x;") << QByteArray("'");
    QTest::newRow("no digits is zero") << QByteArray("a&#;b") << QByteArray("a\0b", 3);
    QTest::newRow("reference at end ends decoding") << QByteArray("x&#65") << QByteArray("xA");
    // Eight bytes in, four out: the explicit lengths keep the zero byte and all after it in both
    // values.
    QTest::newRow("zero byte kept") << QByteArray("ab\0&amp;", 8) << QByteArray("ab\0&", 4);
    // A name counts only with its semicolon; otherwise the ampersand and the letters are copied
    // unchanged.
    QTest::newRow("a not a name") << QByteArray("&amp without") << QByteArray("&amp without");
    QTest::newRow("g l q not names") << QByteArray("&g &l &q") << QByteArray("&g &l &q");
    QTest::newRow("letter at end") << QByteArray("x&a") << QByteArray("x&a");
    // The number is a code point, written as UTF-8. A bare E9 byte would make the text invalid for
    // TranslationFromUtf8, as its "lone E9" row shows.
    QTest::newRow("above 127 is the character") << QByteArray("&#233;") << QByteArray("\xC3\xA9");
    QTest::newRow("outside the BMP") << QByteArray("&#x1F600;") << QByteArray("\xF0\x9F\x98\x80");
    // Numbers that name no character become U+FFFD, the bytes EF BF BD, instead of a failure.
    QTest::newRow("surrogate is no character")
        << QByteArray("&#xD800;") << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("negative is no character") << QByteArray("&#-5;") << QByteArray("\xEF\xBF\xBD");
    // Twenty nines exceed even 64 bits, so the reader must not let the value wrap round into a
    // valid character.
    QTest::newRow("huge is no character")
        << QByteArray("&#99999999999999999999;") << QByteArray("\xEF\xBF\xBD");
    // With a stray character after the digits the minus sign has no effect and 5 comes out, while
    // the plain -5 above gives U+FFFD.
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
    // The letter n begins none of the known names, so this fails, whereas a, g, l and q after an
    // ampersand are left as text. Positions here count from 0 and point at the ampersand, unlike
    // those of DecodeEscapes.
    QTest::newRow("nbsp") << QByteArray("a &nbsp;")
                          << u"Invalid HTML encoded character (&n) at position 2"_s;
    // With nothing after the ampersand, the message quotes it alone.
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
        QCOMPARE(error.Kind(), TExchangeFailure::BadEntity);
        QCOMPARE(error.Status(), 0);
    }
}

void TExchangeTest::translationFromUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9") << u"é"_s;
    QTest::newRow("surrogate pair") << QByteArray("\xF0\x9F\x98\x80") << u"\U0001F600"_s;
    // Many decoders drop a leading byte-order mark; here it has to survive as a character of the
    // text.
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBFx") << u"\uFEFFx"_s;
    // From here on the bytes are not valid UTF-8, and the whole result is empty: the good caf
    // before the bad byte is not kept, nor is a replacement character put in.
    QTest::newRow("lone E9") << QByteArray("caf\xE9") << QString();
    QTest::newRow("truncated") << QByteArray("ab\xE2\x82") << QString();
    QTest::newRow("overlong") << QByteArray("\xC0\x80") << QString();
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QString();
    // These bytes would encode U+110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QString();
}

void TExchangeTest::translationFromUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // QCOMPARE treats a null and an empty QString as equal, so the rows do not tell which of the
    // two comes back.
    QCOMPARE(TranslationFromUtf8(bytes), text);
}

void TExchangeTest::failureText_data()
{
    QTest::addColumn<TExchangeFailure>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("connection") << TExchangeFailure::Connection << 0 << u"connection failed"_s;
    QTest::newRow("refused") << TExchangeFailure::Refused << 0 << u"connection refused"_s;
    QTest::newRow("cut short") << TExchangeFailure::TruncatedAnswer << 0 << u"answer cut short"_s;
    QTest::newRow("time-out") << TExchangeFailure::Timeout << 0 << u"time-out"_s;
    QTest::newRow("TLS") << TExchangeFailure::Tls << 0 << u"secure connection failed"_s;
    // The status code shows up in the text for this kind alone; the last row passes 500 with
    // another kind to check that it is left out.
    QTest::newRow("status with its code")
        << TExchangeFailure::HttpStatus << 503 << u"HTTP status 503"_s;
    QTest::newRow("redirects") << TExchangeFailure::TooManyRedirects << 0
                               << u"too many redirects"_s;
    QTest::newRow("address") << TExchangeFailure::BadAddress << 0 << u"address not allowed"_s;
    QTest::newRow("not HTTP") << TExchangeFailure::BadAnswer << 0 << u"not an HTTP answer"_s;
    QTest::newRow("no marker") << TExchangeFailure::NoTranslation << 0
                               << u"no translation in the page"_s;
    QTest::newRow("escape") << TExchangeFailure::BadEscape << 0
                            << u"bad escape in the translation"_s;
    QTest::newRow("reference") << TExchangeFailure::BadEntity << 0
                               << u"bad character reference in the translation"_s;
    QTest::newRow("encoding") << TExchangeFailure::BadEncoding << 0
                              << u"translation is not UTF-8"_s;
    QTest::newRow("NUL") << TExchangeFailure::NulCharacter << 0
                         << u"translation holds a NUL character"_s;
    QTest::newRow("other ignores a code") << TExchangeFailure::Other << 500 << u"exchange failed"_s;
}

void TExchangeTest::failureText()
{
    QFETCH(TExchangeFailure, kind);
    QFETCH(int, status);
    QFETCH(QString, text);
    QCOMPARE(ExchangeFailureText(kind, status), text);
}

// Supplies a main with a QCoreApplication, which the sockets and event loops need, but without a
// GUI. It runs the private slots of the class, pairing each test with its _data function by name.
QTEST_GUILESS_MAIN(TExchangeTest)
