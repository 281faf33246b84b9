// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Whether the line begin..end, cut here by a break, stops inside a quoted PO string: the line
// is a keyword or continuation line of a message (msgid, msgstr[0], "..., also after "#~" or
// "#|") with an unclosed string. A lone CR or a U+2028 there belongs to the message, which the
// PO tools read as one string; a break anywhere else (a file that really breaks with CR) is a
// break as before.
template <typename Char> bool EndsInsideQuotedString(const Char* begin, const Char* end)
{
    const Char* at = begin;
    auto skipBlanks = [&] {
        while (at < end && (*at == Char(' ') || *at == Char('\t')))
            ++at;
    };
    skipBlanks();
    if (at < end && *at == Char('#')) {
        ++at;
        if (at == end || (*at != Char('~') && *at != Char('|')))
            return false;
        ++at;
        skipBlanks();
    }
    const bool keyword =
        end - at >= 3 && at[0] == Char('m') && at[1] == Char('s') && at[2] == Char('g');
    if (!keyword && (at == end || *at != Char('"')))
        return false;
    bool inside = false;
    for (; at < end; ++at) {
        if (*at == Char('"'))
            inside = !inside;
        else if (inside && *at == Char('\\') && at + 1 < end)
            ++at;
    }
    return inside;
}
