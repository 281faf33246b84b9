// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>
#include <optional>
#include <QByteArray>
#include <QList>

// The parts of a request's address that cookies are matched against: scheme and host in lower
// case, path starting with "/".
struct TCookieAddress
{
    QByteArray scheme;
    QByteArray host;
    QByteArray path;
};

// The cookie store of one HTTP client after RFC 6265 (sections 5.1 to 5.4), in memory only and
// never saved. The caller gives the time, in seconds since the epoch, so that expiry is
// decided against one clock.
class TCookieJar
{
public:
    // Takes in the value of one Set-Cookie header that came with an answer from address:
    // stores, replaces or (when it has expired) removes that cookie, and ignores one whose
    // Domain does not cover the answering host.
    void Store(const QByteArray& setCookie, const TCookieAddress& address, std::time_t now);
    // "name=value; ..." of the cookies to send to address, longer paths first; empty when none.
    // Forgets the cookies that have expired.
    QByteArray Header(const TCookieAddress& address, std::time_t now);

private:
    struct TCookie
    {
        QByteArray name;
        QByteArray value;
        QByteArray domain;
        QByteArray path;
        std::optional<std::time_t> expires; // none: lives as long as the jar
        bool hostOnly = true;
        bool secure = false;
    };

    QList<TCookie> FCookies;
};

// The time an Expires attribute names, read with the lenient cookie-date rules of RFC 6265
// section 5.1.1 (which accept the three date forms of HTTP and their common variants); none
// when it names no valid date.
std::optional<std::time_t> ParseCookieDate(const QByteArray& text);
