// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TEditorEntries.h"

#include "po/ReviewMark.h"
#include "window/TPoEditor.h"

TEditorEntries::TEditorEntries(TPoEditor& editor) : QObject(&editor), FEditor(editor)
{
    connect(&editor, &QsciScintilla::textChanged, this, [this] { FStale = true; });
    connect(&editor, &TPoEditor::TextReplaced, this, [this] { FStale = true; });
}

const std::vector<TCatalogueEntry>& TEditorEntries::Entries()
{
    if (FStale) {
        FEntries = ScanCatalogueEntries(FEditor.Utf8LinesView());
        FStale = false;
    }
    return FEntries;
}

bool TEditorEntries::IsWanted(const TCatalogueEntry& entry, TEntryWanted wanted) const
{
    // The header is the catalogue's description, never a message to translate.
    if (entry.Header)
        return false;
    switch (wanted) {
    case TEntryWanted::Untranslated:
        return entry.Untranslated;
    case TEntryWanted::Fuzzy:
        return entry.Fuzzy;
    case TEntryWanted::NeedsWork:
        break;
    }
    if (entry.Untranslated || entry.Fuzzy)
        return true;
    // A refused translation leaves the source's msgstr, which may well be a translation: only
    // the run's mark tells it, on one of the entry's lines.
    const unsigned long marks =
        (1UL << int(TReviewMarkKind::Refused)) | (1UL << int(TReviewMarkKind::Untranslated));
    for (int line = entry.First; line <= entry.Last; ++line)
        if (FEditor.SendScintilla(QsciScintilla::SCI_MARKERGET, long(line)) & marks)
            return true;
    return false;
}
