// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"

#include <functional>
#include <QString>
#include <vector>

// One entry of a PO text as the review sees it: where its lines are and what state its
// translation is in. Lines are 0-based line numbers of the text.
struct TCatalogueEntry
{
    // The entry's first line (its first comment line, or its msgctxt or msgid line) and its last
    // (the last continuation of its last msgstr).
    int First = 0;
    int Last = 0;
    // The msgid line, and the first msgstr (or msgstr[0]) line: where the review puts the caret
    // and its marks.
    int Msgid = 0;
    int Msgstr = 0;
    // The "#," line that holds the fuzzy flag, or -1.
    int FuzzyLine = -1;
    // The header entry (the empty msgid), which the counts leave out.
    bool Header = false;
    bool Fuzzy = false;
    // No msgstr text at all (every form empty).
    bool Untranslated = false;
    // The msgstr, or msgstr[0], has no text: msgfmt counts the entry untranslated then, fuzzy
    // or not, whatever its other forms hold.
    bool EmptyFirstForm = false;
    // A plural entry (msgstr[N] lines).
    bool Plural = false;
};

// The entries of text in the order of its lines; obsolete entries ("#~") are not entries. An
// entry is found from its msgid line however its comments and strings stand; lines the PO
// grammar does not know are left out of every entry.
std::vector<TCatalogueEntry> ScanCatalogueEntries(const TUtf8Lines& text);
// The same for the entries that have a line in firstLine..lastLine only, read from a line just
// above the first of them: what a window's visible lines or an edit at the caret need, without
// a pass over the whole text.
std::vector<TCatalogueEntry> ScanCatalogueEntries(const TUtf8Lines& text, int firstLine,
                                                  int lastLine);

// The index of the entry whose lines hold line, or -1 (a blank line between entries).
int EntryAtLine(const std::vector<TCatalogueEntry>& entries, int line);

// From line on (after the entry that holds it, or from the first entry that starts after it),
// the next entry that wanted accepts, or before it (previous) the nearest; -1 when there is
// none. The search does not wrap around.
int NextEntry(const std::vector<TCatalogueEntry>& entries, int line, bool forward,
              const std::function<bool(const TCatalogueEntry&)>& wanted);

// The counts msgfmt --statistics gives for the text's entries, the header left out.
struct TCatalogueStatistics
{
    int Translated = 0;
    int Fuzzy = 0;
    int Untranslated = 0;
    bool operator==(const TCatalogueStatistics&) const = default;
};
TCatalogueStatistics CountCatalogueEntries(const std::vector<TCatalogueEntry>& entries);
// "590 translated · 5 fuzzy · 3 untranslated"
QString StatisticsText(const TCatalogueStatistics& statistics);
