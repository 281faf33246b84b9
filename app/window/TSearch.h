#pragma once

#include <functional>
#include <QString>

class QsciScintilla;

// Sounds the information beep. Tests replace it to count beeps; the default is
// QApplication::beep().
std::function<void()>& InformationBeep();

// Searches editor for text: case-insensitive, anywhere in a word, forward from the caret to the
// end, no wrap. A match is selected with the caret at its end and brought into view (to the
// middle when its line was outside the view). On no match, and always for an empty text, the
// information beep sounds and the selection collapses to its end. Returns whether it matched.
bool SearchEditor(QsciScintilla& editor, const QString& text);
