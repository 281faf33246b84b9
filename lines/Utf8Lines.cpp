// SPDX-License-Identifier: GPL-3.0-or-later
#include "lines/Utf8Lines.h"

#include "base/HugePages.h"
#include "lines/LineList.h"
#include "lines/QuotedString.h"
#include "text/TextCodec.h"

#include <cstring>

namespace {
constexpr char LF = '\n';
constexpr char CR = '\r';
// U+2028 LINE SEPARATOR in UTF-8.
constexpr unsigned char LS0 = 0xE2, LS1 = 0x80, LS2 = 0xA8;

bool MayBreak(unsigned char byte)
{
    return byte == LF || byte == CR || byte == LS0;
}

// Index of the first byte at or after from that may start a break (LF, CR or the lead byte of
// U+2028), or size when there is none.
qsizetype NextBreakCandidate(const char* data, qsizetype from, qsizetype size)
{
    for (qsizetype i = from; i < size; ++i)
        if (MayBreak(static_cast<unsigned char>(data[i])))
            return i;
    return size;
}

bool IsLineSeparator(const char* data, qsizetype at, qsizetype size)
{
    return at + 2 < size && static_cast<unsigned char>(data[at]) == LS0 &&
           static_cast<unsigned char>(data[at + 1]) == LS1 &&
           static_cast<unsigned char>(data[at + 2]) == LS2;
}

// Index of the first U+2028 that starts before end (of a text of size bytes), or end when there
// is none. Its lead byte is rare in a catalogue, so memchr on it outruns a search for all three.
qsizetype FirstLineSeparator(const char* data, qsizetype end, qsizetype size)
{
    const void* lead = std::memchr(data, LS0, std::size_t(end));
    while (lead != nullptr) {
        const qsizetype at = static_cast<const char*>(lead) - data;
        if (IsLineSeparator(data, at, size))
            return at;
        lead = std::memchr(data + at + 1, LS0, std::size_t(end - at - 1));
    }
    return end;
}

// The length of a U+2028 or a CR at at that is a break on its own, with no CR or LF of the
// same break after it (the kind of break that may stand inside a message's string), or 0.
int LoneBreakLength(const char* data, qsizetype at, qsizetype size)
{
    const int length = data[at] == CR ? 1 : 3;
    const char next = at + length < size ? data[at + length] : 0;
    if (length == 3)
        return next != CR && next != LF ? 3 : 0;
    return next != LF ? 1 : 0;
}
} // namespace

QString TUtf8Lines::Get(int index) const
{
    QString line;
    AppendUtf8Decoded(line, Bytes(index));
    return line;
}

void TUtf8Lines::Add(QStringView line)
{
    if (!FEnds.empty())
        FText.append(LF);
    AppendUtf8Encoded(FText, line, TEscapedBytes::Restore);
    FEnds.push_back(FText.size());
}

void TUtf8Lines::AddUtf8(QByteArrayView line)
{
    if (!FEnds.empty())
        FText.append(LF);
    FText.append(line);
    FEnds.push_back(FText.size());
}

void TUtf8Lines::Reserve(qsizetype bytes, int count)
{
    FText.reserve(bytes);
    AdviseHugePages(FText.data(), std::size_t(FText.capacity()));
    FEnds.reserve(count);
    AdviseHugePages(FEnds.data(), FEnds.capacity() * sizeof(qsizetype));
}

void TUtf8Lines::Clear()
{
    FText.clear();
    FEnds.clear();
}

void TUtf8Lines::SetText(QByteArray text)
{
    FEnds.clear();
    const qsizetype size = text.size();
    if (size == 0) {
        FText = std::move(text);
        return;
    }
    // Read through constData: a text handed over without its own buffer (a front end's lines
    // read in place) is copied only when a break has to be rewritten.
    const char* scan = text.constData();
    // Room for the line ends of a catalogue's usual line length; a text of shorter lines grows
    // it once or twice. Counting them first would cost a pass of its own.
    FEnds.reserve(std::size_t(size / 32) + 16);
    AdviseHugePages(FEnds.data(), FEnds.capacity() * sizeof(qsizetype));

    // A text that breaks with LF alone, as the source text does while edited, stays as it is: only
    // the line ends are noted, up to the first other break.
    const char* firstCr = static_cast<const char*>(std::memchr(scan, CR, std::size_t(size)));
    qsizetype at = firstCr ? firstCr - scan : size;
    at = FirstLineSeparator(scan, at, size);
    for (const char* lf = static_cast<const char*>(std::memchr(scan, LF, std::size_t(at)));
         lf != nullptr;
         lf = static_cast<const char*>(std::memchr(lf + 1, LF, std::size_t(scan + at - lf - 1))))
        FEnds.push_back(lf - scan);
    if (at == size) {
        FEnds.push_back(size);
        FText = std::move(text);
        return;
    }
    char* data = text.data();

    // From the first other break on, every break becomes one LF and the rest of the text moves
    // down over the bytes removed: write trails read.
    qsizetype read = at;
    qsizetype write = at;
    qsizetype lineStart = FEnds.empty() ? 0 : FEnds.back() + 1;
    for (;;) {
        at = NextBreakCandidate(data, read, size);
        while (at < size && static_cast<unsigned char>(data[at]) == LS0 &&
               !IsLineSeparator(data, at, size))
            at = NextBreakCandidate(data, at + 1, size);
        if (write != read)
            std::memmove(data + write, data + read, std::size_t(at - read));
        write += at - read;
        read = at;
        if (read < size && data[read] != LF) {
            const int kept = LoneBreakLength(data, read, size);
            if (kept > 0 && EndsInsideQuotedString(data + lineStart, data + write)) {
                std::memmove(data + write, data + read, std::size_t(kept));
                write += kept;
                read += kept;
                continue;
            }
        }
        FEnds.push_back(write);
        if (read == size)
            break;
        // One break: U+2028 if present, then CR if present, then LF if present.
        if (IsLineSeparator(data, read, size))
            read += 3;
        if (read < size && data[read] == CR)
            ++read;
        if (read < size && data[read] == LF)
            ++read;
        data[write++] = LF;
        lineStart = write;
        if (read == size) {
            FEnds.push_back(write);
            break;
        }
    }
    text.truncate(write);
    FText = std::move(text);
}

TUtf8Lines ToUtf8Lines(const TLineList& lines)
{
    TUtf8Lines result;
    // Room for a text that is mostly ASCII; a little more is taken as needed.
    result.Reserve(lines.TextSize() + lines.TextSize() / 8 + lines.Count(), lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        result.Add(lines.Get(i));
    return result;
}
