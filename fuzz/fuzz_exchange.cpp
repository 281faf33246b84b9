// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary answers of the translation page: the translation cut out of the page, its escapes
// and entities resolved and its bytes read as UTF-8, as the exchange does with every answer.
#include "FuzzSupport.h"
#include "translation/ExchangeError.h"
#include "translation/WebExchange.h"

using namespace Qt::StringLiterals;

namespace {
// The script string as the page's protocol defines it, the plain way: after the first marker
// and one opening quote, up to the next apostrophe; empty when there is none.
QByteArray ScriptStringOf(const QByteArray& answer)
{
    constexpr QByteArrayView Marker = "TRANSLATED_TEXT=";
    const qsizetype marker = answer.indexOf(Marker);
    if (marker < 0 || marker + Marker.size() + 1 >= answer.size())
        return {};
    const qsizetype start = marker + Marker.size() + 1;
    const qsizetype apostrophe = answer.indexOf('\'', start);
    return apostrophe < 0 ? QByteArray() : answer.sliced(start, apostrophe - start);
}

// The chain of the exchange; a page it cannot read fails with the kind of its fault.
void CheckAnswer(const QByteArray& answer)
{
    const QByteArray extracted = ScriptStringOf(answer);
    FUZZ_CHECK(!extracted.contains('\''), "the translation ends at the first apostrophe");
    FUZZ_CHECK(extracted.isEmpty() || answer.contains(extracted), "cut out of the page");
    try {
        const QByteArray unescaped = DecodeEscapes(extracted);
        FUZZ_CHECK(unescaped.size() <= extracted.size(),
                   "an escape is never shorter than its byte");
        const QByteArray decoded = DecodeEntities(unescaped);
        const QString text = TranslationFromUtf8(decoded);
        FUZZ_CHECK(text.isEmpty() || text.toUtf8() == decoded, "well-formed UTF-8 read as is");
    } catch (const EExchangeError& error) {
        FUZZ_CHECK(error.Kind() == TExchangeFailure::BadEscape ||
                       error.Kind() == TExchangeFailure::BadEntity,
                   "only an escape or an entity fails");
    }
    // What the run is given is a translation a PO string can carry, or a failed attempt.
    try {
        const QString translation = TranslationOfAnswer(answer);
        FUZZ_CHECK(translation == TranslationFromUtf8(DecodeEntities(DecodeEscapes(extracted))),
                   "the translation is the script string, decoded");
        FUZZ_CHECK(!translation.isEmpty(), "a translation is never empty");
        FUZZ_CHECK(!translation.contains(QChar(0)), "a translation never holds a NUL");
    } catch (const EExchangeError&) {
    }
}

// Any bytes, written with escapes and entities as a page may write them, come back.
void CheckRoundTrip(const QByteArray& bytes, unsigned flags)
{
    QByteArray escaped;
    QByteArray withEntities;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Escapes with all their digits, so that a digit after one is not read into it.
        switch ((flags + u) % 3) {
        case 0:
            escaped += '\\' + QByteArray::number(u, 8).rightJustified(3, '0');
            break;
        case 1:
            escaped += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
            break;
        default:
            escaped += c == '\\' ? QByteArray("\\\\") : QByteArray(1, c);
        }
        if (c == '&')
            withEntities += "&amp;";
        else if (c == '<')
            withEntities += "&lt;";
        else if (c == '"' && (flags & 1))
            withEntities += "&quot;";
        else if (u > 0 && u < 128 && (flags & 2))
            withEntities += "&#" + QByteArray::number(u) + ';';
        else
            withEntities += c;
    }
    FUZZ_CHECK(DecodeEscapes(escaped) == bytes, "escaped bytes come back");
    FUZZ_CHECK(DecodeEntities(withEntities) == bytes, "bytes with entities come back whole");

    const QByteArray page = "<script>TRANSLATED_TEXT='" + bytes + "';</script>";
    const qsizetype apostrophe = bytes.indexOf('\'');
    const QByteArray string = bytes.left(apostrophe < 0 ? bytes.size() : apostrophe);
    try {
        const QString translation = TranslationOfAnswer(page);
        FUZZ_CHECK(translation == TranslationFromUtf8(DecodeEntities(DecodeEscapes(string))),
                   "the string after the marker is cut out");
    } catch (const EExchangeError&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const QByteArray whole = FuzzBytes(data, size);
    CheckAnswer(whole);
    // The same bytes as the string of a page, so that the decoders see them without the fuzzer
    // having to find the marker first.
    CheckAnswer("TRANSLATED_TEXT='" + whole);
    const unsigned flags = TakeFlags(data, size);
    CheckRoundTrip(FuzzBytes(data, size), flags);
    return 0;
}
