// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/TranslationChecks.h"
#include "po/WorkList.h"

#include <vector>

// What the work list keeps of the answers a run received: each translation checked and stored
// restored, plural entries filled whole or left whole, and the fuzzy marks.

// Checks the translation stored in the item at entry (as the page gave it) against the entry's
// msgid and format flags, and stores it restored: the checked text, or for a translation that
// fails a check nothing, unless writeRejected asks for the guess (to be written marked fuzzy).
TCheckedTranslation KeepTranslation(TWorkList& workList, int entry, bool writeRejected);

// A plural entry of which a form has no translation (refused, given up, or not reached before a
// stop) is left whole: the translations of its other forms are taken back, so that every form
// is written as the source has it. msgfmt -c refuses an entry with one form filled and another
// empty when their format directives differ, and a half-filled entry shows the wrong text for
// some numbers. Returns the entries whose translation was taken back, in order.
std::vector<int> LeaveIncompletePluralEntries(TWorkList& workList);

// Every item that has a translation is set fuzzy; an item without one stays as the source has
// it, flags too.
void MarkTranslatedItemsFuzzy(TWorkList& workList);

// "plural entry incomplete", lower case for a summary line: why the forms taken back by
// LeaveIncompletePluralEntries stay untranslated.
QString IncompletePluralEntryText();
