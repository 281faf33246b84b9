// SPDX-License-Identifier: GPL-3.0-or-later
#include "lines/LineList.h"

#include "base/HugePages.h"
#include "lines/QuotedString.h"
#include "lines/Utf8Lines.h"
#include "text/TextCodec.h"

namespace {
constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';
constexpr char16_t LS = 0x2028;

bool IsBreak(char16_t c)
{
    return c == CR || c == LF || c == LS;
}

// A U+2028 or a CR that is a break on its own, with no CR or LF of the same break after it:
// the kind of break that may stand inside a message's string.
bool IsLoneBreak(const char16_t* data, qsizetype at, qsizetype size)
{
    const char16_t next = at + 1 < size ? data[at + 1] : 0;
    if (data[at] == LS)
        return next != CR && next != LF;
    return data[at] == CR && next != LF;
}
} // namespace

void TLineSink::AddUtf8(QByteArrayView line)
{
    QString text;
    AppendUtf8Decoded(text, line);
    Add(text);
}

void TLineSink::AddUtf8Lines(const TUtf8Lines& lines, int first, int last)
{
    for (int i = first; i <= last; ++i)
        AddUtf8(lines.Bytes(i));
}

void TLineList::AddUtf8(QByteArrayView line)
{
    AppendUtf8Decoded(FText, line);
    FEnds.push_back(FText.size());
}

void TLineList::AddUtf8Lines(const TUtf8Lines& lines, int first, int last)
{
    // Room for the whole run at once (no line decodes to more units than it has bytes), then
    // the run decoded straight into it: in one go when its only LF bytes are those between the
    // lines, line by line otherwise.
    const QByteArrayView joined = lines.Joined(first, last);
    const qsizetype used = FText.size();
    FText.resize(used + joined.size());
    char16_t* out = reinterpret_cast<char16_t*>(FText.data()) + used;
    qsizetype written = 0;
    if (joined.count('\n') == last - first) {
        written = DecodeUtf8Lines(joined, out, FEnds, used);
    } else {
        for (int i = first; i <= last; ++i) {
            written += DecodeUtf8Units(lines.Bytes(i), out + written);
            FEnds.push_back(used + written);
        }
    }
    FText.truncate(used + written);
}

QString TLineList::BreakOf(LineBreakStyle style)
{
    switch (style) {
    case LineBreakStyle::CRLF:
        return QStringLiteral("\r\n");
    case LineBreakStyle::LF:
        return QStringLiteral("\n");
    case LineBreakStyle::CR:
        return QStringLiteral("\r");
    case LineBreakStyle::LineSeparator:
        return QString(QChar(LS));
    }
    return QStringLiteral("\r\n");
}

void TLineList::Clear()
{
    FText.clear();
    FEnds.clear();
}

void TLineList::Expect(qsizetype units, qsizetype count)
{
    FText.reserve(FText.size() + units);
    FEnds.reserve(FEnds.size() + count);
}

void TLineList::SetText(QString text)
{
    bool sawCR = false;
    bool sawLF = false;
    bool sawLS = false;
    // The breaks are squeezed out in place: every line moves down over the breaks before it.
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    // Room for every line end at once (a CR LF counts twice here, which costs only address
    // space), so that a large text is not copied from one growing vector to the next.
    std::size_t breaks = 0;
    for (qsizetype i = 0; i < size; ++i)
        breaks += IsBreak(data[i]);
    std::vector<qsizetype>().swap(FEnds);
    FEnds.reserve(breaks + 1);
    AdviseHugePages(FEnds.data(), FEnds.capacity() * sizeof(qsizetype));
    qsizetype read = 0;
    qsizetype write = 0;
    qsizetype lineStart = 0;
    bool brokeAtEnd = false;
    while (read < size) {
        const qsizetype start = read;
        while (read < size && !IsBreak(data[read]))
            ++read;
        if (write != start)
            std::copy(data + start, data + read, data + write);
        write += read - start;
        if (read < size && IsLoneBreak(data, read, size) &&
            EndsInsideQuotedString(data + lineStart, data + write)) {
            data[write++] = data[read++];
            continue;
        }
        FEnds.push_back(write);
        lineStart = write;
        // One break: U+2028 if present, then CR if present, then LF if present.
        const qsizetype breakStart = read;
        if (read < size && data[read] == LS) {
            sawLS = true;
            ++read;
        }
        if (read < size && data[read] == CR) {
            sawCR = true;
            ++read;
        }
        if (read < size && data[read] == LF) {
            sawLF = true;
            ++read;
        }
        brokeAtEnd = read > breakStart && read == size;
    }
    // A break at the very end leaves an empty last line; a kept character ends an unfinished one.
    if (brokeAtEnd || write > lineStart)
        FEnds.push_back(write);
    text.truncate(write);
    FText = std::move(text);
    if (sawLS)
        FStyle = LineBreakStyle::LineSeparator;
    else if (sawCR && !sawLF)
        FStyle = LineBreakStyle::CR;
    else if (sawLF && !sawCR)
        FStyle = LineBreakStyle::LF;
    else
        FStyle = LineBreakStyle::CRLF;
}

void TLineList::SetText(QString text, LineBreakStyle style)
{
    SetText(std::move(text));
    FStyle = style;
}

QString TLineList::Join(QStringView separator) const
{
    if (FEnds.empty())
        return QString();
    QString text(FText.size() + (FEnds.size() - 1) * separator.size(), Qt::Uninitialized);
    AdviseHugePages(text.data(), std::size_t(text.size()) * 2);
    QChar* out = text.data();
    const QChar* in = FText.constData();
    qsizetype start = 0;
    for (std::size_t i = 0; i < FEnds.size(); ++i) {
        if (i > 0)
            out = std::copy(separator.begin(), separator.end(), out);
        out = std::copy(in + start, in + FEnds[i], out);
        start = FEnds[i];
    }
    return text;
}

QString TLineList::GetFileText() const
{
    return Join(BreakOf(FStyle));
}

QString TLineList::GetText() const
{
    return Join(u"\r\n");
}
