// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"
#include "po/LineMap.h"
#include "po/WorkList.h"

// Empties destination and refills it from the work list: each item gives a msgstr line with its
// restored translation (written as a valid PO string), every other entry its line unchanged. An
// item without a translation gives its msgstr as the source has it, continuation lines too.
// An entry with an item set fuzzy (and translated) gets the fuzzy flag: at the front of its "#,"
// line, or on a new "#, fuzzy" line where GNU tools put it; lineMap, when given, receives where
// each source line went. Returns whether the destination can be saved: true when the text is not
// empty.
bool AssembleDestination(TWorkList& workList, TLineSink& destination, TLineMap* lineMap = nullptr);

// The translation as the text between the quotes of a msgstr line: escapes the translation
// already carries are kept, bare quotes, line breaks, tabs, other control characters and an
// unpaired final backslash are escaped.
QString PoQuote(const QString& translation);

// A text as a PO string writes it between its quotes (a compiled catalogue's or a translation
// memory's text): every backslash, quote and control character escaped.
QString PoEscaped(QStringView text);
