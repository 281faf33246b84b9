// SPDX-License-Identifier: GPL-3.0-or-later
// Answers that carry no translation, the server's Retry-After, and the bounds of one exchange:
// its deadline and the answer's size limit.

#include "ExchangeFixtures.h"
#include "ExchangeTest.h"
#include "translation/WebExchange.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

namespace {

// The failure of one exchange against reply with a client of limits, or nullopt when it
// succeeded.
std::optional<TExchangeFault> FailureOf(const TExchangeLimits& limits, const TScriptedReply& reply)
{
    // The reply is captured by value and given to every request, whatever its content or number.
    TScriptedHttpServer server([reply](const QByteArray&, int) { return reply; });
    THttpClient client(limits);
    // The item starts with a marker text, so a write during a failed exchange can be told from no
    // write at all.
    TTranslatableItem item(u"Hello"_s, false);
    item.SetTranslation(Untouched);
    std::optional<TExchangeFault> failure = TranslateAndWait(client, server.HostAndPort(), item);
    // A failure never writes the item.
    if (failure && item.Translation() != Untouched)
        return TExchangeFault{TExchangeFailure::Other, 0, u"item written"_s, 0};
    return failure;
}

// Formats a moment as an HTTP date. It is converted to UTC first because GMT is only literal text
// in the pattern, and the C locale keeps day and month names English on any system.
QByteArray HttpDate(const QDateTime& when)
{
    return QLocale::c().toString(when.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s).toLatin1();
}

} // namespace

void TExchangeTest::answerWithoutTranslationFails_data()
{
    QTest::addColumn<TScriptedReply>("reply");
    QTest::addColumn<TExchangeFailure>("kind");
    const QByteArray page = TScriptedHttpServer::TranslationPage(u"Hallo"_s);
    // The 4 skips the blank line that ends the header, leaving the bare body for the rows that
    // send it cut short.
    const QByteArray body = page.mid(page.indexOf("\r\n\r\n") + 4);
    QTest::newRow("204") << TScriptedReply::Bytes("HTTP/1.1 204 No Content\r\n\r\n", false)
                         << TExchangeFailure::EmptyAnswer;
    QTest::newRow("empty body") << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK"))
                                << TExchangeFailure::EmptyAnswer;
    // The page has a quoted string but no TRANSLATED_TEXT, so quotes alone must not pass for a
    // translation.
    QTest::newRow("sorry page without marker")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer(
               "200 OK", "<html>Sorry, unusual traffic from your network.'x'</html>"))
        << TExchangeFailure::NoTranslation;
    QTest::newRow("string never closes") << TScriptedReply::Bytes(TScriptedHttpServer::Answer(
                                                "200 OK", "<script>TRANSLATED_TEXT='Hallo"))
                                         << TExchangeFailure::UnclosedTranslation;
    // The header announces the full length while only half the body follows.
    QTest::newRow("body cut short of its Content-Length")
        << TScriptedReply::Bytes(
               "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body.left(body.size() / 2))
        << TExchangeFailure::TruncatedAnswer;
    // Only the first 40 bytes are sent, so the zero-length chunk that ends a chunked body never
    // comes.
    QTest::newRow("chunked body cut short")
        << TScriptedReply::Bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                 Chunked(body, 16).left(40))
        << TExchangeFailure::TruncatedAnswer;
    // In UTF-8, E9 opens a three-byte sequence, and the two bytes it needs do not follow.
    QTest::newRow("not UTF-8") << TScriptedReply::Bytes(
                                      TScriptedHttpServer::Answer("200 OK", Page("caf\xE9")))
                               << TExchangeFailure::BadEncoding;
    // However it comes, a NUL would cut the compiled message short.
    QTest::newRow("NUL as an octal escape")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("ab\\0cd")))
        << TExchangeFailure::NulCharacter;
    // The doubled backslash sends the escape itself as text; the NUL appears only once the client
    // decodes it.
    QTest::newRow("NUL as a hexadecimal escape")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("\\x00")))
        << TExchangeFailure::NulCharacter;
    QTest::newRow("NUL as a character reference")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("ab&#0;")))
        << TExchangeFailure::NulCharacter;
    // The length 5 is needed: without it the QByteArray would end at the NUL and hold just "ab".
    QTest::newRow("NUL as a raw byte") << TScriptedReply::Bytes(TScriptedHttpServer::Answer(
                                              "200 OK", Page(QByteArray("ab\0cd", 5))))
                                       << TExchangeFailure::NulCharacter;
    // Here the marker is present and the string closes, which sets this kind apart from a page
    // without a translation.
    QTest::newRow("empty translation")
        << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", Page("")))
        << TExchangeFailure::EmptyTranslation;
}

void TExchangeTest::answerWithoutTranslationFails()
{
    QFETCH(TScriptedReply, reply);
    QFETCH(TExchangeFailure, kind);
    TExchangeLimits limits;
    // A client that wrongly waited for more data would end with a time-out, and the kind compared
    // below would not match.
    limits.ReadTimeout = 5000;
    const std::optional<TExchangeFault> failure = FailureOf(limits, reply);
    QVERIFY(failure);
    QCOMPARE(failure->Kind, kind);
    QVERIFY(!ExchangeFailureText(kind).isEmpty());
}

void TExchangeTest::retryAfterValue_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("milliseconds");
    // A fixed clock keeps the date rows exact. It must equal the number that retryAfterValue
    // passes as the current time.
    const std::time_t now = 1700000000;
    QTest::newRow("seconds") << QByteArray("3") << 3000;
    QTest::newRow("none") << QByteArray() << 0;
    // 86400 s would be 86,400,000 ms, which is cut to 600,000.
    QTest::newRow("capped at ten minutes") << QByteArray("86400") << 600000;
    QTest::newRow("negative") << QByteArray("-5") << 0;
    QTest::newRow("garbage") << QByteArray("soon") << 0;
    const QDateTime base = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    // 90 s after the fixed clock gives 90,000 ms; the same distance before it gives 0, not a
    // negative wait; two days ahead meets the cap.
    QTest::newRow("date in 90 s") << HttpDate(base.addSecs(90)) << 90000;
    QTest::newRow("date past") << HttpDate(base.addSecs(-90)) << 0;
    QTest::newRow("date far ahead") << HttpDate(base.addDays(2)) << 600000;
}

void TExchangeTest::retryAfterValue()
{
    QFETCH(QByteArray, value);
    QFETCH(int, milliseconds);
    QCOMPARE(RetryAfterMilliseconds(value, 1700000000), milliseconds);
}

void TExchangeTest::retryAfterTravelsWithTheFailure_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("kept");
    QTest::newRow("429 seconds") << QByteArray("429 Too Many Requests")
                                 << QByteArray("Retry-After: 7\r\n") << true;
    // This exchange has no fixed clock, so the date lies an hour ahead. That is far beyond the
    // ten-minute cap, and the expected value stays the same however long the test takes.
    QTest::newRow("503 date") << QByteArray("503 Service Unavailable")
                              << "Retry-After: " +
                                     HttpDate(QDateTime::currentDateTimeUtc().addSecs(3600)) +
                                     "\r\n"
                              << true;
    // The header is the same as in the 429 row, so only the status can make the difference.
    QTest::newRow("500 ignores it")
        << QByteArray("500 Internal Server Error") << QByteArray("Retry-After: 7\r\n") << false;
}

void TExchangeTest::retryAfterTravelsWithTheFailure()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, header);
    QFETCH(bool, kept);
    // Empty braces give the default limits, as nothing here depends on time.
    const std::optional<TExchangeFault> failure =
        FailureOf({}, TScriptedReply::Bytes(TScriptedHttpServer::Answer(status, {}, header)));
    QVERIFY(failure);
    QCOMPARE(failure->Kind, TExchangeFailure::HttpStatus);
    QCOMPARE(failure->Message, u"HTTP/1.1 "_s + QString::fromLatin1(status));
    // Three outcomes: 0 where the header is ignored, 7 s as 7000 ms for the 429, and the cap for
    // the distant date of the 503.
    if (!kept)
        QCOMPARE(failure->RetryAfter, 0);
    else if (status.startsWith("429"))
        QCOMPARE(failure->RetryAfter, 7000);
    else
        QCOMPARE(failure->RetryAfter, THttpClient::LongestRetryAfter);
}

// A byte at a time, each well within the read time-out: only the deadline ends it.
void TExchangeTest::trickleEndsAtTheDeadline()
{
    TScriptedReply trickle;
    trickle.parts = {{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<html>", 0}};
    // 400 bytes at 100 ms each would last 40 s and still fall far short of the announced 100000,
    // so the body cannot complete before the deadline.
    for (int i = 0; i < 400; ++i)
        trickle.parts.append({"x", 100});
    TExchangeLimits limits;
    limits.ReadTimeout = 5000;
    // The deadline lies well below the read time-out, so an end near 800 ms can only come from the
    // deadline.
    limits.ExchangeDeadline = 800;
    QElapsedTimer timer;
    timer.start();
    const std::optional<TExchangeFault> failure = FailureOf(limits, trickle);
    QVERIFY(failure);
    QCOMPARE(failure->Kind, TExchangeFailure::Timeout);
    QCOMPARE(failure->Message, u"The exchange took longer than 800 ms."_s);
    // Shows that the exchange was not given up early; 50 ms of slack allow for timers that fire a
    // little soon.
    QVERIFY2(timer.elapsed() >= 750, QByteArray::number(timer.elapsed()).constData());
}

// Each redirect comes well within the read time-out, but the hops share their GET's deadline:
// the chain ends there, long before the redirect limit.
void TExchangeTest::redirectsShareTheDeadline()
{
    // Every request is sent on to a new path, /hop0, /hop1 and so on, so the chain never returns
    // to an address it has visited.
    TScriptedHttpServer server([](const QByteArray&, int index) {
        return Parts({TScriptedHttpServer::Answer(
                         "302 Found", {}, "Location: /hop" + QByteArray::number(index) + "\r\n")},
                     300, false);
    });
    TExchangeLimits limits;
    limits.ReadTimeout = 5000;
    // Redirects arrive at about 300, 600 and 900 ms, so the fourth request is open when the time
    // is up. With a deadline for each hop, 300 ms would always fit and the chain would run on to
    // the redirect limit.
    limits.ExchangeDeadline = 1000;
    THttpClient client(limits);
    const THttpClient::TFinishedGet finished = GetAndWait(client, server.Url("/start"));
    QVERIFY(finished.Failure);
    QCOMPARE(finished.Failure->Kind, TExchangeFailure::Timeout);
    QCOMPARE(finished.Failure->Message, u"The exchange took longer than 1000 ms."_s);
    // About four hops of 300 ms fit.
    QVERIFY2(server.RequestCount() >= 2 && server.RequestCount() <= 5,
             QByteArray::number(server.RequestCount()).constData());
}

// The same 5000 bytes come with their length announced, with no length at all, and in chunks, so
// the limit has to hold however the body is framed.
void TExchangeTest::answerBeyondTheLimitFails_data()
{
    QTest::addColumn<TScriptedReply>("reply");
    const QByteArray big(5000, 'x');
    QTest::newRow("announced") << TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", big));
    QTest::newRow("endless, closed by the server")
        << TScriptedReply::Bytes("HTTP/1.1 200 OK\r\n\r\n" + big);
    // Each chunk of 100 is far below the limit of 1000, so the client has to add them up: ten
    // reach the limit and the eleventh exceeds it.
    QTest::newRow("chunked") << TScriptedReply::Bytes(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(big, 100));
}

void TExchangeTest::answerBeyondTheLimitFails()
{
    QFETCH(TScriptedReply, reply);
    TExchangeLimits limits;
    // Only the size limit is changed; the kind compared below tells this end from a time-out or a
    // cut answer.
    limits.AnswerLimit = 1000;
    const std::optional<TExchangeFault> failure = FailureOf(limits, reply);
    QVERIFY(failure);
    QCOMPARE(failure->Kind, TExchangeFailure::AnswerTooLarge);
}
