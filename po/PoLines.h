// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// The line tests the work list's scans share. The lines are looked at as UTF-8: every character
// the rules test is ASCII, and a byte of 32 or less is an ASCII character in UTF-8 as in UTF-16.
namespace PoLines {

constexpr QByteArrayView MsgidPrefix = "msgid \"";
constexpr QByteArrayView MsgidPluralPrefix = "msgid_plural \"";

inline bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The text with characters of code 32 or less removed at both ends.
inline QByteArrayView TrimControls(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The keyword "msgstr" at index 0 of line, its letters in either case.
inline bool StartsWithMsgstrWord(QByteArrayView line)
{
    if (line.size() < 6)
        return false;
    return (line[0] | 0x20) == 'm' && (line[1] | 0x20) == 's' && (line[2] | 0x20) == 'g' &&
           (line[3] | 0x20) == 's' && (line[4] | 0x20) == 't' && (line[5] | 0x20) == 'r';
}

// `msgstr "` at the very start of line, its letters in either case.
inline bool StartsWithMsgstr(QByteArrayView line)
{
    return line.size() >= 8 && StartsWithMsgstrWord(line) && line[6] == ' ' && line[7] == '"';
}

// `msgstr ""` as the whole line, its letters in either case.
inline bool IsEmptyMsgstr(QByteArrayView line)
{
    return line.size() == 9 && StartsWithMsgstr(line) && line[8] == '"';
}

// The form N of a line that starts with `msgstr[N] "` (letters in either case, as for msgstr),
// or -1. quote receives the index of the opening quote.
inline int PluralMsgstrForm(QByteArrayView line, qsizetype* quote = nullptr)
{
    if (line.size() < 11 || !StartsWithMsgstrWord(line) || line[6] != '[')
        return -1;
    qsizetype at = 7;
    int form = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at < 10) {
        form = form * 10 + (line[at] - '0');
        ++at;
    }
    if (at == 7 || at + 2 >= line.size() || line[at] != ']' || line[at + 1] != ' ' ||
        line[at + 2] != '"')
        return -1;
    if (quote)
        *quote = at + 2;
    return form;
}

// A quoted continuation line of a wrapped PO string, as xgettext and msgmerge write them.
inline bool IsContinuation(QByteArrayView line)
{
    return TrimControls(line).startsWith('"');
}

// The text between the quotes of a quoted string (the rest after the opening quote when the
// closing one is missing), escapes as written.
inline QByteArrayView Unquote(QByteArrayView quoted)
{
    QByteArrayView inner = quoted.sliced(1);
    if (inner.endsWith('"'))
        inner.chop(1);
    return inner;
}

inline bool CarriesText(QByteArrayView continuation)
{
    return TrimControls(continuation) != QByteArrayView("\"\"");
}

} // namespace PoLines
