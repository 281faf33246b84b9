// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"
#include "po/LineMap.h"

#include <QByteArray>
#include <QList>
#include <vector>

// A change of a text's lines: Count lines from Line are replaced by Lines (UTF-8, no line
// breaks). Count 0 inserts, empty Lines deletes.
struct TLineEdit
{
    int Line = 0;
    int Count = 0;
    QList<QByteArray> Lines;
    bool operator==(const TLineEdit&) const = default;
};

// Accepts the translation of every entry with a line in firstLine..lastLine: the fuzzy flag
// comes off ("#, fuzzy, c-format" becomes "#, c-format", a "#, fuzzy" line goes) and so do the
// "#|" lines of the message it was made from, which only a fuzzy entry carries. The edits are
// in the order of the lines from the last to the first, so that each applies to the text as the
// ones before left it; none for an entry that is not fuzzy, or a header.
std::vector<TLineEdit> AcceptEdits(const TUtf8Lines& text, int firstLine, int lastLine);

// Puts back into every destination entry with a line in firstLine..lastLine what the source has
// for it: its msgstr (each form; a plural entry with another number of forms than the source's
// gets each of its forms empty, as a template's would be), its fuzzy flag or none, and the "#|"
// lines the source has. map pairs the source's lines with the destination's (PairLines); an
// entry the source does not have (its msgctxt and msgid) is left as it is. The edits are ordered
// as AcceptEdits orders them.
std::vector<TLineEdit> RevertEdits(const TUtf8Lines& source, const TUtf8Lines& destination,
                                   const TLineMap& map, int firstLine, int lastLine);
