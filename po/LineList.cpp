/*
 * Splits a whole text into lines and joins them again, remembering one break style for the list.
 * SetText replaces the lines and derives the style from the breaks it meets; GetFileText writes
 * that style between the lines, so a text with mixed breaks comes back uniform, while GetText
 * ignores it. A final break is kept as an empty last line, which lets joining restore it.
 */
#include "po/LineList.h"

namespace {
constexpr QChar CR = u'\r';
constexpr QChar LF = u'\n';
constexpr QChar LS = QChar(0x2028);

QString Join(const QStringList& lines, const QString& separator)
{
    // An upper bound, one separator over, so that the appends below need no reallocation.
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + separator.size();
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += separator;
        text += lines[i];
    }
    return text;
}
} // namespace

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
        return QString(LS);
    }
    return QStringLiteral("\r\n");
}

void TLineList::SetText(const QString& text)
{
    FLines.clear();
    bool sawCR = false;
    bool sawLF = false;
    bool sawLS = false;
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype p = 0;
    while (p < size) {
        qsizetype start = p;
        while (p < size && data[p] != CR && data[p] != LF && data[p] != LS)
            ++p;
        FLines.append(text.mid(start, p - start));
        // One break: U+2028 if present, then CR if present, then LF if present.
        if (p < size && data[p] == LS) {
            sawLS = true;
            ++p;
        }
        // Testing CR before LF makes CR LF one break but LF CR two: a, LF, CR, b gives the lines
        // a, empty and b.
        if (p < size && data[p] == CR) {
            sawCR = true;
            ++p;
        }
        if (p < size && data[p] == LF) {
            sawLF = true;
            ++p;
        }
    }
    if (size > 0) {
        const QChar last = data[size - 1];
        if (last == CR || last == LF || last == LS)
            FLines.append(QString());
    }
    // CR and LF both seen, even in separate breaks, give CRLF, as does a text without breaks.
    if (sawLS)
        FStyle = LineBreakStyle::LineSeparator;
    else if (sawCR && !sawLF)
        FStyle = LineBreakStyle::CR;
    else if (sawLF && !sawCR)
        FStyle = LineBreakStyle::LF;
    else
        FStyle = LineBreakStyle::CRLF;
}

QString TLineList::GetFileText() const
{
    return Join(FLines, BreakOf(FStyle));
}

QString TLineList::GetText() const
{
    return Join(FLines, QStringLiteral("\r\n"));
}
