// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/CatalogueEntries.h"
#include "po/LineMap.h"
#include "po/ReviewMark.h"
#include "po/WorkList.h"
#include "translation/RunOutcome.h"

class TTranslationRun;

// The marks of the last run in the destination it assembled, one per entry the run had to
// translate, on that entry's first msgstr line (through the run's line map): where its
// translation came from (memory exact, memory near with its percentage and the msgid it was
// made from, the engine the page named, pseudo-localisation), the check that refused it and what
// it found, or why it was left untranslated (stopped before it was translated, given up after N
// attempts and the last failure, a NUL character, a plural entry with another number of forms,
// not in the memory). A plural entry has one mark, the first of its forms' in this order of
// concern: refused, untranslated, pseudo, engine, near, exact; a form taken back only because
// another failed ("incomplete plural entry") says so where no form says more. Sorted by line;
// none before any run or after an abandoned one.
TReviewMarks RunReviewMarks(const TTranslationRun& run);
// The same of a work list after its run: lineMap takes the lines the list was built from to the
// destination's (as the run's LineMap), outcome names the engine and says whether the run was
// stopped.
TReviewMarks RunReviewMarks(const TWorkList& workList, const TLineMap& lineMap,
                            const TRunOutcome& outcome);

// The "fuzzy" marks of a text's fuzzy entries (not the header), on each entry's msgstr line:
// "fuzzy: needs review", with the msgid of a near match's "#| msgid" line when it has one
// ("fuzzy: made from "Open the file"").
TReviewMarks FuzzyEntryMarks(const TUtf8Lines& text, const std::vector<TCatalogueEntry>& entries);
