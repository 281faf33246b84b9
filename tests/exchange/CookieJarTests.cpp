// SPDX-License-Identifier: GPL-3.0-or-later
// The cookie jar on its own, with a clock the test sets: matching, expiry and refusal.

#include "ExchangeTest.h"
#include "translation/CookieJar.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Some time in 2027: later than every past date below, earlier than every future one.
constexpr std::time_t Now = 1'800'000'000;

// "scheme://host/path" split as the client splits a request address.
TCookieAddress Address(const QByteArray& url)
{
    const qsizetype hostStart = url.indexOf("://") + 3;
    const qsizetype pathStart = url.indexOf('/', hostStart);
    return {url.left(hostStart - 3), url.mid(hostStart, pathStart - hostStart), url.mid(pathStart)};
}

} // namespace

void TExchangeTest::cookieJar_data()
{
    QTest::addColumn<QList<QByteArray>>("setCookies");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("later");
    QTest::addColumn<QByteArray>("header");
    using L = QList<QByteArray>;
    const QByteArray site = "http://example.com/";

    QTest::newRow("host-only to the same host") << L{"a=1"} << site << site << 0 << "a=1"_ba;
    QTest::newRow("host-only not to a subdomain")
        << L{"a=1"} << site << "http://www.example.com/"_ba << 0 << QByteArray();
    QTest::newRow("domain covers a subdomain")
        << L{"a=1; Domain=example.com"} << site << "http://www.example.com/"_ba << 0 << "a=1"_ba;
    QTest::newRow("domain leading dot and case")
        << L{"a=1; Domain=.Example.COM"} << "http://www.example.com/"_ba << site << 0 << "a=1"_ba;
    QTest::newRow("domain not a suffix only by letters")
        << L{"a=1; Domain=example.com"} << site << "http://badexample.com/"_ba << 0 << QByteArray();
    QTest::newRow("other domain refused")
        << L{"a=1; Domain=other.org"} << site << "http://other.org/"_ba << 0 << QByteArray();
    QTest::newRow("subdomain of the host refused")
        << L{"a=1; Domain=www.example.com"} << site << "http://www.example.com/"_ba << 0
        << QByteArray();
    QTest::newRow("top-level domain refused")
        << L{"a=1; Domain=com"} << site << site << 0 << QByteArray();
    QTest::newRow("IP address has no subdomains")
        << L{"a=1; Domain=0.0.1"} << "http://127.0.0.1/"_ba
        << "http://127.0.0.1/"_ba << 0 << QByteArray();
    QTest::newRow("default path covers its folder")
        << L{"a=1"} << "http://example.com/dir/page"_ba
        << "http://example.com/dir/other"_ba << 0 << "a=1"_ba;
    QTest::newRow("default path not above its folder")
        << L{"a=1"} << "http://example.com/dir/page"_ba << site << 0 << QByteArray();
    QTest::newRow("path needs a slash boundary")
        << L{"a=1; Path=/ab"} << site << "http://example.com/abc"_ba << 0 << QByteArray();
    QTest::newRow("path covers below it")
        << L{"a=1; Path=/ab"} << site << "http://example.com/ab/c"_ba << 0 << "a=1"_ba;
    QTest::newRow("path ending in a slash")
        << L{"a=1; Path=/a/"} << site << "http://example.com/a/b"_ba << 0 << "a=1"_ba;
    QTest::newRow("path without leading slash ignored")
        << L{"a=1; Path=x"} << "http://example.com/dir/page"_ba << site << 0 << QByteArray();
    QTest::newRow("longer paths first") << L{"a=1; Path=/", "b=2; Path=/x"} << site
                                        << "http://example.com/x/y"_ba << 0 << "b=2; a=1"_ba;
    QTest::newRow("equal paths in the order stored")
        << L{"a=1", "b=2"} << site << site << 0 << "a=1; b=2"_ba;
    QTest::newRow("same name, domain and path replaced")
        << L{"a=1", "b=2", "a=3"} << site << site << 0 << "b=2; a=3"_ba;
    QTest::newRow("same name on another path kept")
        << L{"a=1; Path=/", "a=2; Path=/x"} << site << "http://example.com/x"_ba << 0
        << "a=2; a=1"_ba;
    QTest::newRow("Max-Age=0 removes")
        << L{"a=1", "a=2; Max-Age=0"} << site << site << 0 << QByteArray();
    QTest::newRow("negative Max-Age removes")
        << L{"a=1", "a=2; Max-Age=-5"} << site << site << 0 << QByteArray();
    QTest::newRow("before Max-Age runs out")
        << L{"a=1; Max-Age=60"} << site << site << 59 << "a=1"_ba;
    QTest::newRow("when Max-Age runs out")
        << L{"a=1; Max-Age=60"} << site << site << 60 << QByteArray();
    QTest::newRow("Expires in the past")
        << L{"a=1; Expires=Thu, 01 Jan 1970 00:00:01 GMT"} << site << site << 0 << QByteArray();
    QTest::newRow("Expires in the future")
        << L{"a=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT"} << site << site << 0 << "a=1"_ba;
    QTest::newRow("Max-Age wins over a later Expires")
        << L{"a=1; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:01 GMT"} << site << site << 0
        << "a=1"_ba;
    QTest::newRow("Max-Age wins over an earlier Expires")
        << L{"a=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT; Max-Age=0"} << site << site << 0
        << QByteArray();
    QTest::newRow("unreadable Expires ignored")
        << L{"a=1; Expires=soon"} << site << site << 0 << "a=1"_ba;
    QTest::newRow("no expiry lives on") << L{"a=1"} << site << site << 1'000'000 << "a=1"_ba;
    QTest::newRow("Secure not over http")
        << L{"a=1; Secure"} << "https://example.com/"_ba << site << 0 << QByteArray();
    QTest::newRow("Secure over https") << L{"a=1; Secure"} << "https://example.com/"_ba
                                       << "https://example.com/"_ba << 0 << "a=1"_ba;
    QTest::newRow("no equals sign ignored") << L{"novalue"} << site << site << 0 << QByteArray();
    QTest::newRow("empty name ignored") << L{"=x"} << site << site << 0 << QByteArray();
    QTest::newRow("spaces trimmed, attribute names without case")
        << L{" a = 1 ; PATH=/p; max-AGE=5"} << site << "http://example.com/p"_ba << 0 << "a=1"_ba;
}

void TExchangeTest::cookieJar()
{
    QFETCH(QList<QByteArray>, setCookies);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, later);
    QFETCH(QByteArray, header);
    TCookieJar jar;
    for (const QByteArray& setCookie : setCookies)
        jar.Store(setCookie, Address(from), Now);
    QCOMPARE(jar.Header(Address(to), Now + later), header);
}

void TExchangeTest::cookieDate_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("seconds");  // -1: no date
    constexpr qint64 Nov1994 = 784111777; // 1994-11-06 08:49:37 UTC
    QTest::newRow("IMF fixdate") << "Sun, 06 Nov 1994 08:49:37 GMT"_ba << Nov1994;
    QTest::newRow("RFC 850") << "Sunday, 06-Nov-94 08:49:37 GMT"_ba << Nov1994;
    QTest::newRow("asctime") << "Sun Nov  6 08:49:37 1994"_ba << Nov1994;
    QTest::newRow("month without case, any order") << "1994 NOVEMBER 6 8:49:37"_ba << Nov1994;
    QTest::newRow("two-digit year below 70") << "01 Jan 30 00:00:00"_ba << qint64(1893456000);
    QTest::newRow("epoch") << "Thu, 01 Jan 1970 00:00:00 GMT"_ba << qint64(0);
    QTest::newRow("no such day") << "Sun, 31 Nov 1994 08:49:37 GMT"_ba << qint64(-1);
    QTest::newRow("no time") << "Sun, 06 Nov 1994"_ba << qint64(-1);
    QTest::newRow("hour 24") << "Sun, 06 Nov 1994 24:00:00 GMT"_ba << qint64(-1);
    QTest::newRow("day of three digits") << "Sun, 006 Nov 1994 08:49:37 GMT"_ba << qint64(-1);
    QTest::newRow("year before 1601") << "Sun, 06 Nov 1600 08:49:37 GMT"_ba << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TExchangeTest::cookieDate()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, seconds);
    const std::optional<std::time_t> date = ParseCookieDate(text);
    QCOMPARE(date ? qint64(*date) : qint64(-1), seconds);
}
