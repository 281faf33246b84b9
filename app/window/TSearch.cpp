// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TSearch.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>

std::function<void()>& InformationBeep()
{
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

namespace {

long FindIn(QsciScintilla& editor, const QByteArray& needle, long from, long to)
{
    editor.SendScintilla(QsciScintilla::SCI_SETSEARCHFLAGS, 0UL);
    editor.SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, from, to);
    return editor.SendScintilla(QsciScintilla::SCI_SEARCHINTARGET,
                                static_cast<unsigned long>(needle.size()), needle.constData());
}

} // namespace

TSearchOutcome FindNext(QsciScintilla& editor, const QString& text)
{
    const long caret = editor.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const long length = editor.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    long found = -1;
    bool wrapped = false;
    if (!text.isEmpty()) {
        const QByteArray needle = text.toUtf8();
        found = FindIn(editor, needle, caret, length);
        if (found < 0 && caret > 0) {
            // Every match at or after the caret has been tried, so one found from the top
            // starts before it.
            found = FindIn(editor, needle, 0, length);
            wrapped = found >= 0;
        }
    }
    if (found < 0) {
        if (InformationBeep())
            InformationBeep()();
        const long end = editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
        editor.SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION, end);
        return TSearchOutcome::NotFound;
    }
    const long matchEnd = editor.SendScintilla(QsciScintilla::SCI_GETTARGETEND);
    // In rows, as the view counts them: empty rows beside lines the other editor has more, and
    // the rows of wrapped lines, stand between the lines.
    const long row =
        editor.SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE,
                             editor.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, found));
    const long firstVisible = editor.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = editor.SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    editor.SendScintilla(QsciScintilla::SCI_SETSEL, found, matchEnd);
    if (row < firstVisible || row >= firstVisible + onScreen)
        editor.SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE,
                             std::max(0L, row - onScreen / 2));
    editor.SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    return wrapped ? TSearchOutcome::Wrapped : TSearchOutcome::Found;
}
