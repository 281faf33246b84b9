// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/CookieJar.h"

#include <algorithm>
#include <QDate>

namespace {

bool IsIpAddress(const QByteArray& host)
{
    return host.contains(':') || std::all_of(host.begin(), host.end(), [](char c) {
               return c == '.' || (c >= '0' && c <= '9');
           });
}

// RFC 6265 section 5.1.3: the host itself, or a name below the domain, but never an IP
// address that merely ends like one.
bool DomainMatches(const QByteArray& host, const QByteArray& domain)
{
    return host == domain || (!IsIpAddress(host) && host.endsWith('.' + domain));
}

// Section 5.1.4: "/a" covers "/a" and "/a/b" but not "/ab".
bool PathMatches(const QByteArray& path, const QByteArray& cookiePath)
{
    return path == cookiePath || (path.startsWith(cookiePath) &&
                                  (cookiePath.endsWith('/') || path.at(cookiePath.size()) == '/'));
}

// Section 5.1.4: the request path up to, not including, its last slash.
QByteArray DefaultPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsDateDelimiter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) ||
           (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

// The value of the fewest to most digits at from, when no further digit follows them; -1
// otherwise. from advances past the digits.
int LeadingNumber(QByteArrayView token, qsizetype& from, int fewest, int most)
{
    qsizetype end = from;
    while (end < token.size() && IsDigit(token[end]))
        ++end;
    if (end - from < fewest || end - from > most)
        return -1;
    int value = 0;
    for (qsizetype i = from; i < end; ++i)
        value = value * 10 + (token[i] - '0');
    from = end;
    return value;
}

int LeadingNumber(QByteArrayView token, int fewest, int most)
{
    qsizetype from = 0;
    return LeadingNumber(token, from, fewest, most);
}

// hms-time: three 1*2DIGIT fields separated by colons, then nothing or a non-digit.
bool ReadTime(QByteArrayView token, int& hour, int& minute, int& second)
{
    qsizetype at = 0;
    int fields[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at >= token.size() || token[at++] != ':'))
            return false;
        fields[i] = LeadingNumber(token, at, 1, 2);
        if (fields[i] < 0)
            return false;
    }
    hour = fields[0];
    minute = fields[1];
    second = fields[2];
    return true;
}

int MonthOf(QByteArrayView token)
{
    static constexpr QByteArrayView Months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return 0;
    const QByteArray start = token.first(3).toByteArray().toLower();
    for (int i = 0; i < 12; ++i)
        if (start == Months[i])
            return i + 1;
    return 0;
}

} // namespace

std::optional<std::time_t> ParseCookieDate(const QByteArray& text)
{
    int hour = -1, minute = -1, second = -1, day = -1, month = 0, year = -1;
    bool timeFound = false;
    for (qsizetype start = 0; start < text.size();) {
        while (start < text.size() && IsDateDelimiter(text[start]))
            ++start;
        qsizetype end = start;
        while (end < text.size() && !IsDateDelimiter(text[end]))
            ++end;
        const QByteArrayView token = QByteArrayView(text).sliced(start, end - start);
        start = end;
        if (token.isEmpty())
            continue;
        // Each token fills the first field still empty that it fits, in this order.
        if (!timeFound && ReadTime(token, hour, minute, second)) {
            timeFound = true;
            continue;
        }
        if (day < 0 && (day = LeadingNumber(token, 1, 2)) >= 0)
            continue;
        if (month == 0 && (month = MonthOf(token)) != 0)
            continue;
        if (year < 0)
            year = LeadingNumber(token, 2, 4);
    }
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    if (!timeFound || day < 1 || day > 31 || month == 0 || year < 1601 || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    return std::time_t(days * 86400 + qint64(hour) * 3600 + qint64(minute) * 60 + second);
}

void TCookieJar::Store(const QByteArray& setCookie, const TCookieAddress& address, std::time_t now)
{
    const QList<QByteArray> fields = setCookie.split(';');
    const qsizetype equals = fields[0].indexOf('=');
    if (equals < 0)
        return;
    TCookie cookie;
    cookie.name = fields[0].left(equals).trimmed();
    cookie.value = fields[0].mid(equals + 1).trimmed();
    if (cookie.name.isEmpty())
        return;
    cookie.domain = address.host;
    cookie.path = DefaultPath(address.path);
    bool maxAgeSeen = false;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const qsizetype split = fields[i].indexOf('=');
        // An attribute without "=" (Secure) is all name.
        const QByteArray key = (split < 0 ? fields[i] : fields[i].left(split)).trimmed().toLower();
        const QByteArray value = split < 0 ? QByteArray() : fields[i].mid(split + 1).trimmed();
        if (key == "max-age") {
            bool ok = false;
            const qlonglong seconds = value.toLongLong(&ok);
            if (ok) {
                // Max-Age wins over Expires (section 5.3, step 3).
                maxAgeSeen = true;
                cookie.expires = seconds <= 0 ? 0 : now + std::min<qlonglong>(seconds, 1LL << 40);
            }
        } else if (key == "expires" && !maxAgeSeen) {
            if (const std::optional<std::time_t> when = ParseCookieDate(value))
                cookie.expires = when;
        } else if (key == "domain" && !value.isEmpty()) {
            cookie.domain = (value.startsWith('.') ? value.mid(1) : value).toLower();
            cookie.hostOnly = false;
        } else if (key == "path" && value.startsWith('/')) {
            cookie.path = value;
        } else if (key == "secure") {
            cookie.secure = true;
        }
    }
    // A Domain that does not cover the answering host, or a bare top-level name, would let one
    // site set cookies for others.
    if (!cookie.hostOnly && (!DomainMatches(address.host, cookie.domain) ||
                             (!cookie.domain.contains('.') && cookie.domain != address.host)))
        return;
    const auto same = std::find_if(FCookies.begin(), FCookies.end(), [&](const TCookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    if (same != FCookies.end())
        FCookies.erase(same);
    if (!cookie.expires || *cookie.expires > now)
        FCookies.append(cookie);
}

QByteArray TCookieJar::Header(const TCookieAddress& address, std::time_t now)
{
    FCookies.removeIf([now](const TCookie& c) { return c.expires && *c.expires <= now; });
    QList<const TCookie*> matching;
    matching.reserve(FCookies.size());
    for (const TCookie& cookie : FCookies) {
        const bool domain = cookie.hostOnly ? address.host == cookie.domain
                                            : DomainMatches(address.host, cookie.domain);
        if (domain && PathMatches(address.path, cookie.path) &&
            (!cookie.secure || address.scheme == "https"))
            matching.append(&cookie);
    }
    // The store holds the cookies in the order they came, so their addresses keep that order
    // among cookies of one path length, without the buffer a stable sort would take.
    std::sort(matching.begin(), matching.end(), [](const TCookie* a, const TCookie* b) {
        return a->path.size() != b->path.size() ? a->path.size() > b->path.size() : a < b;
    });
    // Sized once: a page that sets many cookies would otherwise make every request grow the
    // header many times.
    qsizetype size = 0;
    for (const TCookie* cookie : matching)
        size += cookie->name.size() + cookie->value.size() + 3;
    QByteArray header;
    header.reserve(size);
    for (const TCookie* cookie : matching) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie->name;
        header += '=';
        header += cookie->value;
    }
    return header;
}
