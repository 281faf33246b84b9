// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/TextCodec.h"

#include "base/HugePages.h"
#include "text/AnsiCodec.h"
#include "text/ByteOrderMarks.h"
#include "text/CharsetCodec.h"

#include <cstring>
#include <QtEndian>

namespace {
constexpr char16_t FirstEscape = 0xDC80; // stands for the byte 80; U+DCFF for FF
constexpr char16_t Replacement = 0xFFFD;

bool IsContinuation(uchar byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

// Continuation bytes after s[0], counted up to the first other byte, the end, or a fourth one.
int ContinuationRun(const uchar* s, qsizetype available)
{
    int run = 0;
    while (run < 4 && run + 1 < available && IsContinuation(s[run + 1]))
        ++run;
    return run;
}

// One row of Unicode's table 3-7 of well-formed UTF-8: the leading bytes it covers, the range
// of the byte after them (the table narrows it for E0, ED, F0 and F4, which would otherwise
// start overlong forms, surrogates or code points above U+10FFFF) and the sequence's length.
// Every byte after the second is 80..BF.
struct TUtf8Row
{
    uchar LeadLow, LeadHigh;
    uchar SecondLow, SecondHigh;
    int Length;
};

constexpr TUtf8Row Utf8Rows[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// The row of a leading byte, or nullptr for a byte that starts no well-formed sequence.
const TUtf8Row* Utf8RowOf(uchar lead)
{
    for (const TUtf8Row& row : Utf8Rows)
        if (lead >= row.LeadLow && lead <= row.LeadHigh)
            return &row;
    return nullptr;
}

// Whether the byte after the lead (at s[1], available bytes from s) is the one its row allows.
bool SecondFits(const TUtf8Row& row, const uchar* s, qsizetype available)
{
    return available > 1 && s[1] >= row.SecondLow && s[1] <= row.SecondHigh;
}

// The length of the well-formed sequence that starts at s, 0 when none.
int WellFormedLength(const uchar* s, qsizetype available)
{
    const TUtf8Row* row = Utf8RowOf(s[0]);
    if (!row || available < row->Length || !SecondFits(*row, s, available))
        return 0;
    for (int i = 2; i < row->Length; ++i)
        if (!IsContinuation(s[i]))
            return 0;
    return row->Length;
}

// Ill-formed bytes are kept as U+DC80..U+DCFF, one per byte ("UTF-8b", as Python's
// surrogateescape does): the rest of the file survives, and writing the text back as UTF-8
// gives the same bytes.
// Writes the UTF-16 form of bytes to out, which has room for bytes.size() units (no sequence
// gives more units than it has bytes), and returns the units written. With a line-end handler,
// every LF is left out and the handler called with the units written before it instead.
struct TNoLineEnds
{
    static constexpr bool Splits = false;
    void operator()(qsizetype) const {}
};

struct TRecordLineEnds
{
    static constexpr bool Splits = true;
    std::vector<qsizetype>& Ends;
    qsizetype Base;
    void operator()(qsizetype units) const { Ends.push_back(Base + units); }
};

template <typename TLineEnd = TNoLineEnds>
qsizetype DecodeUtf8Into(QByteArrayView bytes, char16_t* out, TLineEnd lineEnd = {})
{
    const auto* s = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype o = 0;
    qsizetype i = 0;
    while (i < size) {
        // Catalogues are mostly ASCII: take eight such bytes at a time.
        while (i + 8 <= size) {
            quint64 block;
            std::memcpy(&block, s + i, 8);
            if (block & 0x8080808080808080ULL)
                break;
            if constexpr (TLineEnd::Splits) {
                // A zero byte where the block held an LF.
                const quint64 x = block ^ 0x0A0A0A0A0A0A0A0AULL;
                if ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL)
                    break;
            }
            for (int k = 0; k < 8; ++k)
                out[o + k] = s[i + k];
            i += 8;
            o += 8;
        }
        if (i == size)
            break;
        const uchar lead = s[i];
        if (lead < 0x80) {
            if constexpr (TLineEnd::Splits) {
                if (lead == '\n') {
                    lineEnd(o);
                    ++i;
                    continue;
                }
            }
            out[o++] = lead;
            ++i;
            continue;
        }
        switch (WellFormedLength(s + i, size - i)) {
        case 2:
            out[o++] = char16_t(((lead & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
            break;
        case 3:
            out[o++] =
                char16_t(((lead & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
            break;
        case 4: {
            const char32_t code = (char32_t(lead & 0x07) << 18) |
                                  (char32_t(s[i + 1] & 0x3F) << 12) |
                                  (char32_t(s[i + 2] & 0x3F) << 6) | char32_t(s[i + 3] & 0x3F);
            out[o++] = QChar::highSurrogate(code);
            out[o++] = QChar::lowSurrogate(code);
            i += 4;
            break;
        }
        default:
            out[o++] = char16_t(FirstEscape + (lead - 0x80));
            ++i;
            break;
        }
    }
    return o;
}

QString DecodeUtf8b(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    AdviseHugePages(text.data(), std::size_t(text.size()) * 2);
    text.truncate(DecodeUtf8Into(bytes, reinterpret_cast<char16_t*>(text.data())));
    return text;
}

// Calls put(byte) for the UTF-8 form of text, so one routine serves to size and to fill.
template <typename Put> void WalkUtf8(QStringView text, TEscapedBytes escaped, Put put)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    auto putCode = [&](char32_t code) {
        if (code < 0x80) {
            put(uchar(code));
        } else if (code < 0x800) {
            put(uchar(0xC0 | (code >> 6)));
            put(uchar(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            put(uchar(0xE0 | (code >> 12)));
            put(uchar(0x80 | ((code >> 6) & 0x3F)));
            put(uchar(0x80 | (code & 0x3F)));
        } else {
            put(uchar(0xF0 | (code >> 18)));
            put(uchar(0x80 | ((code >> 12) & 0x3F)));
            put(uchar(0x80 | ((code >> 6) & 0x3F)));
            put(uchar(0x80 | (code & 0x3F)));
        }
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = s[i];
        if (!QChar::isSurrogate(unit)) {
            putCode(unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(s[i + 1])) {
            putCode(QChar::surrogateToUcs4(unit, s[i + 1]));
            ++i;
        } else if (escaped == TEscapedBytes::Restore && unit >= FirstEscape &&
                   unit <= FirstEscape + 0x7F) {
            put(uchar(0x80 + (unit - FirstEscape)));
        } else {
            putCode(Replacement);
        }
    }
}

// Writes the UTF-8 form of text to out, which has room for three bytes a unit, and returns the
// bytes written.
qsizetype EncodeUtf8Into(QStringView text, TEscapedBytes escaped, char* out)
{
    auto* p = reinterpret_cast<uchar*>(out);
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Catalogues are mostly ASCII: such stretches are copied four units at a time.
        while (i + 4 <= size) {
            quint64 block;
            std::memcpy(&block, s + i, 8);
            if (block & 0xFF80FF80FF80FF80ULL)
                break;
            for (int k = 0; k < 4; ++k)
                p[k] = uchar(s[i + k]);
            p += 4;
            i += 4;
        }
        if (i == size)
            break;
        // One character, a surrogate pair taken whole, through the general walk.
        const qsizetype length =
            QChar::isHighSurrogate(s[i]) && i + 1 < size && QChar::isLowSurrogate(s[i + 1]) ? 2 : 1;
        WalkUtf8(text.sliced(i, length), escaped, [&p](uchar byte) { *p++ = byte; });
        i += length;
    }
    return p - reinterpret_cast<uchar*>(out);
}

QByteArray EncodeUtf8b(QStringView text, TEscapedBytes escaped)
{
    qsizetype size = 0;
    WalkUtf8(text, escaped, [&size](uchar) { ++size; });
    QByteArray bytes(size, Qt::Uninitialized);
    AdviseHugePages(bytes.data(), std::size_t(size));
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    WalkUtf8(text, escaped, [&out](uchar byte) { *out++ = byte; });
    return bytes;
}

QString DecodeUtf16(QByteArrayView bytes, TextEncoding encoding)
{
    // A final odd byte is no whole unit and is dropped.
    const qsizetype units = bytes.size() / 2;
    if (units == 0)
        return QString();
    QString text(units, Qt::Uninitialized);
    AdviseHugePages(text.data(), std::size_t(units) * 2);
    if (encoding == TextEncoding::UTF16LE)
        qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    else
        qFromBigEndian<char16_t>(bytes.data(), units, text.data());
    return text;
}

QByteArray EncodeUtf16(QStringView text, TextEncoding encoding)
{
    if (text.isEmpty())
        return QByteArray();
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    AdviseHugePages(bytes.data(), std::size_t(bytes.size()));
    if (encoding == TextEncoding::UTF16LE)
        qToLittleEndian<char16_t>(text.data(), text.size(), bytes.data());
    else
        qToBigEndian<char16_t>(text.data(), text.size(), bytes.data());
    return bytes;
}

} // namespace

QByteArray ByteOrderMark(TextEncoding encoding)
{
    return ByteOrderMarkOf(encoding).toByteArray();
}

QString DecodeText(QByteArrayView bytes, TextEncoding encoding, QByteArrayView charset)
{
    switch (encoding) {
    case TextEncoding::UTF8:
        return DecodeUtf8b(bytes);
    case TextEncoding::UTF16LE:
    case TextEncoding::UTF16BE:
        return DecodeUtf16(bytes, encoding);
    case TextEncoding::Ansi:
        break;
    }
    return charset.isEmpty() ? TAnsiCodec::Decode(bytes) : TCharsetCodec::Decode(bytes, charset);
}

qsizetype DecodeUtf8Units(QByteArrayView bytes, char16_t* out)
{
    return DecodeUtf8Into(bytes, out);
}

qsizetype DecodeUtf8Lines(QByteArrayView joined, char16_t* out, std::vector<qsizetype>& ends,
                          qsizetype base)
{
    const qsizetype units = DecodeUtf8Into(joined, out, TRecordLineEnds{ends, base});
    ends.push_back(base + units);
    return units;
}

void AppendUtf8Decoded(QString& out, QByteArrayView bytes)
{
    const qsizetype used = out.size();
    out.resize(used + bytes.size());
    out.truncate(used + DecodeUtf8Into(bytes, reinterpret_cast<char16_t*>(out.data()) + used));
}

void AppendUtf8Encoded(QByteArray& out, QStringView text, TEscapedBytes escaped)
{
    const qsizetype used = out.size();
    out.resize(used + 3 * text.size());
    out.truncate(used + EncodeUtf8Into(text, escaped, out.data() + used));
}

QByteArray EncodeText(QStringView text, TextEncoding encoding, TEscapedBytes escaped,
                      QByteArrayView charset)
{
    switch (encoding) {
    case TextEncoding::UTF8:
        return EncodeUtf8b(text, escaped);
    case TextEncoding::UTF16LE:
    case TextEncoding::UTF16BE:
        return EncodeUtf16(text, encoding);
    case TextEncoding::Ansi:
        break;
    }
    return charset.isEmpty() ? TAnsiCodec::Encode(text) : TCharsetCodec::Encode(text, charset);
}

bool LooksLikeUtf8(QByteArrayView bytes, bool& withBom)
{
    withBom = false;
    const QByteArrayView window = bytes.first(std::min(bytes.size(), Utf8TestWindow));
    if (window.isEmpty())
        return false;
    if (window.startsWith(ByteOrderMarkOf(TextEncoding::UTF8))) {
        withBom = true;
        return true;
    }
    const auto* s = reinterpret_cast<const uchar*>(window.data());
    const qsizetype size = window.size();
    qsizetype i = 0;
    while (i < size && s[i] < 0x80)
        ++i;
    if (i == size)
        return false;
    // The first sequence must be whole, and no continuation byte may follow it.
    const uchar* at = s + i;
    const qsizetype available = size - i;
    const TUtf8Row* row = Utf8RowOf(*at);
    return row && SecondFits(*row, at, available) &&
           ContinuationRun(at, available) == row->Length - 1;
}
