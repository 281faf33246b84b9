// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/CatalogueEntries.h"

#include <QObject>
#include <vector>

class TPoEditor;

// What the review's commands look for in an editor's entries.
enum class TEntryWanted
{
    Untranslated,
    Fuzzy,
    // Untranslated, fuzzy, or carrying a mark of the last run that says its translation was
    // refused or not made.
    NeedsWork,
};

// The entries of an editor's text, scanned when first asked for after the text changed or was
// replaced: a catalogue can have a million lines, and the review's keys and the statistics ask
// for them again and again while nothing changes.
class TEditorEntries : public QObject
{
public:
    explicit TEditorEntries(TPoEditor& editor);

    const std::vector<TCatalogueEntry>& Entries();
    // Whether entry is one the review looks for: the editor's margin tells the marks of the run.
    bool IsWanted(const TCatalogueEntry& entry, TEntryWanted wanted) const;

private:
    TPoEditor& FEditor;
    std::vector<TCatalogueEntry> FEntries;
    bool FStale = true;
};
