// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/WebExchange.h"

#include "base/PageProtocol.h"
#include "text/Escapes.h"
#include "translation/ExchangeError.h"

#include <algorithm>
#include <optional>
#include <QStringDecoder>
#include <string_view>

namespace {

const QByteArrayView Marker(PageTranslationMarker);

// The number of a numeric character reference: leading spaces, an optional sign, then decimal
// digits or hexadecimal ones after "$", "x" or "0x"; reading stops at the first stray
// character and what was read counts. The sign applies only when the whole text is a number.
// Saturates instead of overflowing.
qint64 ReferenceNumber(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    constexpr qint64 Ceiling = qint64(1) << 40;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0 || digit >= base)
            break;
        value = std::min(value * base + digit, Ceiling);
    }
    return negative && i == text.size() ? -value : value;
}

// Where the page's first marker starts, or -1. A plain search: the marker's first letter is rare
// in a page, and QByteArray's own search builds a table of skips at every call, which costs more
// than the search itself on a page of a few kilobytes.
qsizetype MarkerAt(const QByteArray& answer)
{
    const std::string_view page(answer.constData(), std::size_t(answer.size()));
    const std::size_t at = page.find(std::string_view(Marker.data(), std::size_t(Marker.size())));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

// The script string after the marker at marker: past the quote that opens it, whatever quote it
// is, up to the first apostrophe; nullopt when no apostrophe closes it.
std::optional<QByteArrayView> ScriptString(const QByteArray& answer, qsizetype marker)
{
    const qsizetype start = marker + Marker.size() + 1;
    if (start >= answer.size())
        return std::nullopt;
    const qsizetype apostrophe = answer.indexOf(PageTranslationQuote, start);
    if (apostrophe < 0)
        return std::nullopt;
    return QByteArrayView(answer).sliced(start, apostrophe - start);
}

} // namespace

QString TranslationFromUtf8(const QByteArray& bytes)
{
    // A leading byte-order mark is a character of the translation, not a signature.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

QByteArray FormEncode(const QByteArray& utf8)
{
    // Qt keeps letters, digits and -._~ by default; the form keeps !$'()* and @ as well, but
    // not the tilde. The space is kept here only to become "+" below, since every other byte
    // outside the kept set comes out as %XX, a zero byte too: the text goes whole.
    return utf8.toPercentEncoding(" !$'()*@", "~").replace(' ', '+');
}

QByteArray TranslationUrl(const QString& host, const QString& text, const QByteArray& sourceCode,
                          const QByteArray& destinationCode)
{
    return "http://" + host.toUtf8() + "/translate_t?text=" + FormEncode(text.toUtf8()) +
           "&hl=en&ie=UTF8&oe=UTF8&submit=Translate&langpair=" + sourceCode + '|' + destinationCode;
}

QByteArray DecodeEscapes(const QByteArray& escaped)
{
    QByteArray decoded;
    decoded.reserve(escaped.size());
    const qsizetype size = escaped.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = escaped[i];
        if (c != '\\' || i + 1 == size) {
            decoded += c;
            continue;
        }
        const char next = escaped[i + 1];
        if (const int simple = EscapeValue(next); simple >= 0) {
            decoded += char(simple);
            ++i;
            continue;
        }
        if (next == 'x') {
            int value = 0;
            qsizetype digits = 0;
            while (digits < 2 && i + 2 + digits < size &&
                   HexDigitValue(escaped[i + 2 + digits]) >= 0)
                value = value * 16 + HexDigitValue(escaped[i + 2 + digits++]);
            if (digits == 0)
                decoded += "\\x";
            else
                decoded += char(value);
            i += 1 + digits;
        } else if (IsOctalDigit(next)) {
            int value = 0;
            qsizetype digits = 0;
            while (digits < 3 && i + 1 + digits < size && IsOctalDigit(escaped[i + 1 + digits]))
                value = value * 8 + (escaped[i + 1 + digits++] - '0');
            if (value > 255)
                throw EExchangeError(
                    TExchangeFailure::BadEscape,
                    QStringLiteral("Numeric constant too large (%1) at position %2.")
                        .arg(value)
                        .arg(i + 2));
            decoded += char(value);
            i += digits;
        } else {
            decoded += c;
            decoded += next;
            ++i;
        }
    }
    return decoded;
}

QByteArray DecodeEntities(const QByteArray& text)
{
    const QByteArrayView input(text);
    QByteArray decoded;
    decoded.reserve(input.size());
    for (qsizetype i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c != '&') {
            decoded += c;
            continue;
        }
        const QByteArrayView after = input.sliced(i + 1);
        if (after.startsWith("amp;")) {
            decoded += '&';
            i += 4;
        } else if (after.startsWith("lt;")) {
            decoded += '<';
            i += 3;
        } else if (after.startsWith("gt;")) {
            decoded += '>';
            i += 3;
        } else if (after.startsWith("quot;")) {
            decoded += '"';
            i += 5;
        } else if (after.startsWith('#')) {
            const qsizetype semicolon = after.indexOf(';');
            const QByteArrayView digits =
                after.sliced(1, (semicolon < 0 ? after.size() : semicolon) - 1);
            const qint64 value = ReferenceNumber(digits);
            if (value >= 0 && value <= 127) {
                decoded += char(value);
            } else {
                // The service sends characters beyond ASCII as UTF-8 bytes; a reference to one
                // still means that character, not the raw byte of its low 8 bits. What is no
                // character at all becomes U+FFFD, as in HTML.
                const bool character =
                    value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
                decoded +=
                    QStringView(QChar::fromUcs4(character ? char32_t(value) : U'\uFFFD')).toUtf8();
            }
            if (semicolon < 0)
                break;
            i += 1 + semicolon;
        } else if (after.startsWith('a') || after.startsWith('g') || after.startsWith('l') ||
                   after.startsWith('q')) {
            // Not one of the four names: a literal ampersand, copied with its letter.
            decoded += '&';
            decoded += after[0];
            ++i;
        } else {
            const QByteArray shown =
                "&" + after.first(std::min<qsizetype>(after.size(), 1)).toByteArray();
            throw EExchangeError(
                TExchangeFailure::BadEntity,
                QStringLiteral("Invalid HTML encoded character (%1) at position %2")
                    .arg(QString::fromLatin1(shown))
                    .arg(i));
        }
    }
    return decoded;
}

QString TranslationOfAnswer(const QByteArray& answer)
{
    // A page that carries no translation is a failed attempt, to be tried again, never an empty
    // translation that the run would count as done.
    if (answer.isEmpty())
        throw EExchangeError(TExchangeFailure::EmptyAnswer, QStringLiteral("Empty answer"));
    const qsizetype marker = MarkerAt(answer);
    if (marker < 0)
        throw EExchangeError(TExchangeFailure::NoTranslation,
                             QStringLiteral("The page carries no translation"));
    const std::optional<QByteArrayView> string = ScriptString(answer, marker);
    if (!string)
        throw EExchangeError(TExchangeFailure::UnclosedTranslation,
                             QStringLiteral("The translation's string does not close"));
    const QByteArray decoded = DecodeEntities(DecodeEscapes(string->toByteArray()));
    QString translation = TranslationFromUtf8(decoded);
    if (translation.isEmpty() && !decoded.isEmpty())
        throw EExchangeError(TExchangeFailure::BadEncoding,
                             QStringLiteral("The translation is not UTF-8"));
    // A NUL ("\0", "\x00", "&#0;" or the byte itself) has no place in a PO string: written as
    // its escape, msgfmt -c accepts it and the compiled message ends there. No page translates
    // into one, so the answer is damaged, and tried again as one that is not UTF-8.
    if (translation.contains(QChar(0)))
        throw EExchangeError(TExchangeFailure::NulCharacter,
                             QStringLiteral("The translation holds a NUL character"));
    if (translation.isEmpty())
        throw EExchangeError(TExchangeFailure::EmptyTranslation,
                             QStringLiteral("The translation is empty"));
    return translation;
}

int StartTranslation(THttpClient& client, const QString& host, const TTranslatableItem& item,
                     const QByteArray& sourceCode, const QByteArray& destinationCode,
                     THttpClient::TDone done)
{
    return client.StartGet(TranslationUrl(host, item.GetSourceText(), sourceCode, destinationCode),
                           std::move(done));
}

std::optional<TExchangeFault> FinishTranslation(TTranslatableItem& item,
                                                const THttpClient::TFinishedGet& finished)
{
    if (finished.Failure)
        return finished.Failure;
    try {
        // Written only once the answer has been decoded whole.
        item.SetTranslation(TranslationOfAnswer(finished.Answer));
    } catch (const EExchangeError& error) {
        return error.Fault();
    }
    return std::nullopt;
}
