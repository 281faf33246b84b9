// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary Set-Cookie headers from arbitrary addresses, the Cookie header for each address,
// and the cookie-date parser.
#include "FuzzSupport.h"
#include "translation/CookieJar.h"

#include <array>
#include <cstring>
#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {
// A time between the first year the parser takes and the last one with four digits.
constexpr std::time_t Earliest = -11644473600; // 1601-01-01
constexpr std::time_t Latest = 253402300799;   // 9999-12-31 23:59:59

// A date in the form of HTTP, and one in the older form with two-digit years where it fits,
// parse back to their time.
void CheckDateRoundTrip(std::uint64_t bits)
{
    const std::time_t when = Earliest + std::time_t(bits % std::uint64_t(Latest - Earliest + 1));
    const QDateTime time = QDateTime::fromSecsSinceEpoch(when, Qt::UTC);
    const QString http = QLocale::c().toString(time, u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s);
    FUZZ_CHECK(ParseCookieDate(http.toLatin1()) == when, "an HTTP date parses to its time");
    const int year = time.date().year();
    if (year >= 1970 && year <= 2069) {
        const QString old = QLocale::c().toString(time, u"dddd, dd-MMM-yy HH:mm:ss 'GMT'"_s);
        FUZZ_CHECK(ParseCookieDate(old.toLatin1()) == when, "a two-digit year parses to its time");
    }
}

// The four fields of a line, split once; a missing one is empty.
std::array<QByteArray, 4> Fields(const QByteArray& line)
{
    std::array<QByteArray, 4> fields;
    const QList<QByteArray> parts = line.split('\t');
    for (std::size_t i = 0; i < fields.size() && qsizetype(i) < parts.size(); ++i)
        fields[i] = parts[qsizetype(i)];
    return fields;
}
} // namespace

// Each line of the input is "set-cookie-value TAB host TAB path TAB scheme"; a few hosts and
// paths repeat, so that cookies meet the addresses they were set for.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const QByteArray input = FuzzBytes(data, size);
    const std::time_t now = 1700000000; // a clock that the input does not set
    TCookieJar jar;
    for (const QByteArray& line : input.split('\n')) {
        const std::array<QByteArray, 4> fields = Fields(line);
        const QByteArray& value = fields[0];
        TCookieAddress address{fields[3].toLower(), fields[1].toLower(), fields[2]};
        if (address.host.isEmpty())
            address.host = "www.example.com";
        if (!address.path.startsWith('/'))
            address.path.prepend('/');
        jar.Store(value, address, now);
        const QByteArray header = jar.Header(address, now);

        // A plain new cookie for the host itself is sent back to the same address at once.
        const qsizetype equals = value.indexOf('=');
        if (equals > 0 && !value.contains(';') && !value.left(equals).trimmed().isEmpty()) {
            const QByteArray pair =
                value.left(equals).trimmed() + '=' + value.mid(equals + 1).trimmed();
            FUZZ_CHECK(header == pair || header.startsWith(pair + "; ") ||
                           header.endsWith("; " + pair) || header.contains("; " + pair + "; "),
                       "a plain cookie comes back to its address");
        }
        if (const std::optional<std::time_t> when = ParseCookieDate(value))
            FUZZ_CHECK(*when >= Earliest && *when <= Latest, "a date within the years read");
    }
    if (size >= 8) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, data, 8);
        CheckDateRoundTrip(bits);
    }
    return 0;
}
