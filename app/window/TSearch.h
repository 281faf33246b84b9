// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QString>

class QsciScintilla;

// Sounds the information beep. Tests replace it to count beeps; the default is
// QApplication::beep().
std::function<void()>& InformationBeep();

enum class TSearchOutcome
{
    Found,
    // Nothing between the caret and the end: the match is the first one from the top.
    Wrapped,
    NotFound,
};

// Searches editor for text: case-insensitive, anywhere in a word, forward from the caret to the
// end, then once from the top. A match is selected with the caret at its end and brought into
// view (to the middle when its line was outside the view). On no match, and always for an empty
// text, the information beep sounds and the selection collapses to its end.
TSearchOutcome FindNext(QsciScintilla& editor, const QString& text);
