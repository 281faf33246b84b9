// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/EntryEdits.h"

#include <utility>
#include <vector>

class QsciScintilla;

// Applies edits (each to the text the ones before it left) to editor as one step of its undo
// history, so that one undo takes them all back. The caret and the selection move with the text
// around them, as they do when the user types.
void ApplyLineEdits(QsciScintilla& editor, const std::vector<TLineEdit>& edits);

// The lines of editor's selection, or the caret's line when there is none: a selection that
// ends at the start of a line does not take that line in.
std::pair<int, int> SelectedLines(const QsciScintilla& editor);
