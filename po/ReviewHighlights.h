// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"

#include <cstdint>
#include <vector>

// What the review makes stand out in a PO text, beside its colouring.
enum class THighlightKind : std::uint8_t
{
    // The word "fuzzy" of a "#," line.
    FuzzyFlag,
    // A msgstr (or msgstr[N]) with no text: the whole `msgstr ""` line.
    EmptyMsgstr,
    // A format directive or placeholder of a msgstr that its msgid does not have (or has fewer
    // times), and one of the msgid that the msgstr lacks: where it stands in either.
    PlaceholderMismatch,
};

// A stretch of one line, in bytes of its UTF-8 text.
struct THighlight
{
    int Line = 0;
    int Start = 0;
    int Length = 0;
    THighlightKind Kind = THighlightKind::FuzzyFlag;
    bool operator==(const THighlight&) const = default;
};

// The highlights of the entries that have a line in firstLine..lastLine (a window's visible
// lines: an entry that starts above them is read from its start), in the order of the lines.
// The placeholders are those the run shields (printf conversions, named placeholders such as
// {name} and %(name)s); an empty msgstr is no mismatch.
std::vector<THighlight> ReviewHighlights(const TUtf8Lines& text, int firstLine, int lastLine);
