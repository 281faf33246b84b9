#include "lines/Utf8Lines.h"

#include "text/TextCodec.h"
#include "base/HugePages.h"
#include "lines/LineList.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    char* data = text.data();
    // Room for exactly the line ends of a text that breaks with LF; another break grows it.
    FEnds.reserve(std::size_t(std::count(data, data + size, LF)) + 1);
    AdviseHugePages(FEnds.data(), FEnds.capacity() * sizeof(qsizetype));

    // A text that breaks with LF alone, as the editor's does, stays as it is: only the line
    // ends are noted, sixteen bytes looked at a time. The first other break ends this.
    qsizetype at = 0;
    bool otherBreak = false;
    auto take = [&](qsizetype i) {
        const char byte = data[i];
        if (byte == LF) {
            FEnds.push_back(i);
        } else if (byte == CR || IsLineSeparator(data, i, size)) {
            at = i;
            otherBreak = true;
        }
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i ls = _mm_set1_epi8(static_cast<char>(LS0));
    for (; i + 16 <= size && !otherBreak; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)),
                         _mm_cmpeq_epi8(block, ls));
        for (unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0 && !otherBreak;
             mask &= mask - 1)
            take(i + __builtin_ctz(mask));
    }
#endif
    for (; i < size && !otherBreak; ++i)
        if (MayBreak(static_cast<unsigned char>(data[i])))
            take(i);
    if (!otherBreak) {
        FEnds.push_back(size);
        FText = std::move(text);
        return;
    }

    // From the first other break on, every break becomes one LF and the rest of the text moves
    // down over the bytes removed: write trails read.
    qsizetype read = at;
    qsizetype write = at;
    for (;;) {
        at = NextBreakCandidate(data, read, size);
        while (at < size && static_cast<unsigned char>(data[at]) == LS0 &&
               !IsLineSeparator(data, at, size))
            at = NextBreakCandidate(data, at + 1, size);
        if (write != read)
            std::memmove(data + write, data + read, std::size_t(at - read));
        write += at - read;
        read = at;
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
