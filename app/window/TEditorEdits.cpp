// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TEditorEdits.h"

#include <Qsci/qsciscintilla.h>

namespace {

struct TTargetEdit
{
    long Start = 0;
    long End = 0;
    QByteArray Text;
};

// Where edit's lines stand in editor's text and what takes their place, with the LF bytes that
// join them to the lines around them (the last line has none after it).
TTargetEdit TargetOf(const QsciScintilla& editor, const TLineEdit& edit)
{
    const long lines = editor.SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
    const long length = editor.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    auto lineStart = [&editor](long line) {
        return editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
    };
    const long end = edit.Line + edit.Count;
    TTargetEdit target;
    if (end < lines) {
        target.Start = lineStart(edit.Line);
        target.End = lineStart(end);
        for (const QByteArray& line : edit.Lines)
            target.Text += line + '\n';
        return target;
    }
    // The lines reach the end of the text, where no LF follows the last one.
    target.End = length;
    const QByteArray joined = edit.Lines.join('\n');
    if (edit.Lines.isEmpty()) {
        target.Start = edit.Line > 0 ? editor.SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION,
                                                            long(edit.Line - 1))
                                     : 0;
    } else if (edit.Line >= lines) {
        target.Start = length;
        target.Text = '\n' + joined;
    } else {
        target.Start = lineStart(edit.Line);
        target.Text = joined;
    }
    return target;
}

} // namespace

void ApplyLineEdits(QsciScintilla& editor, const std::vector<TLineEdit>& edits)
{
    // The edits may have been made over the editor's own buffer: each is read before the first
    // one changes it.
    std::vector<TLineEdit> owned;
    owned.reserve(edits.size());
    for (const TLineEdit& edit : edits) {
        TLineEdit copy{edit.Line, edit.Count, {}};
        for (const QByteArray& line : edit.Lines)
            copy.Lines.append(QByteArray(line.constData(), line.size()));
        owned.push_back(std::move(copy));
    }
    editor.SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    for (const TLineEdit& edit : owned) {
        const TTargetEdit target = TargetOf(editor, edit);
        editor.SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, target.Start, target.End);
        editor.SendScintilla(QsciScintilla::SCI_REPLACETARGET,
                             static_cast<unsigned long>(target.Text.size()),
                             target.Text.constData());
    }
    editor.SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
}

std::pair<int, int> SelectedLines(const QsciScintilla& editor)
{
    const long start = editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const long end = editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    const int first = int(editor.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    int last = int(editor.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end));
    if (end > start && last > first &&
        editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, long(last)) == end)
        --last;
    return {first, last};
}
