#include "window/TSearch.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>

std::function<void()>& InformationBeep()
{
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

bool SearchEditor(QsciScintilla& editor, const QString& text)
{
    const long caret = editor.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const long length = editor.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    long found = -1;
    if (!text.isEmpty()) {
        const QByteArray needle = text.toUtf8();
        editor.SendScintilla(QsciScintilla::SCI_SETSEARCHFLAGS, 0UL);
        editor.SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, caret, length);
        found = editor.SendScintilla(QsciScintilla::SCI_SEARCHINTARGET,
                                     static_cast<unsigned long>(needle.size()), needle.constData());
    }
    if (found < 0) {
        if (InformationBeep())
            InformationBeep()();
        const long end = editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
        editor.SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION, end);
        return false;
    }
    const long matchEnd = editor.SendScintilla(QsciScintilla::SCI_GETTARGETEND);
    const long line = editor.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, found);
    const long firstVisible = editor.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = editor.SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    editor.SendScintilla(QsciScintilla::SCI_SETSEL, found, matchEnd);
    if (line < firstVisible || line >= firstVisible + onScreen)
        editor.SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE,
                             std::max(0L, line - onScreen / 2));
    editor.SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    return true;
}
