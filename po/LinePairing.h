// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"
#include "po/LineMap.h"

// Pairs the lines of two versions of one catalogue, as both stand after any edit: the source,
// and the destination a run made of it. Entries pair by their msgctxt and msgid lines, in the
// order of the texts; inside two paired entries, lines pair where they are the same line, a
// msgstr line (msgstr[N]) being the same as any other of its form, the quoted strings below
// them the same as each other, and a "#," line the same as one with the same flags but fuzzy.
// Lines of an entry the other text has not, and lines one entry has more than the other, have
// no partner.
TLineMap PairLines(const TUtf8Lines& source, const TUtf8Lines& destination);
