// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"

#include <QAction>

void TfrmMain::CreateWrapAction()
{
    // Unchecked at start: the editors show each line on one row, scrolled sideways. Alt+Z, as
    // other editors have it; the editors bind nothing to it.
    actWrapLines = new QAction(tr("&Wrap long lines"), this);
    actWrapLines->setObjectName(QStringLiteral("actWrapLines"));
    actWrapLines->setToolTip(tr("Shows long lines on as many rows as they need"));
    actWrapLines->setCheckable(true);
    actWrapLines->setChecked(false);
    actWrapLines->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Z));
    addAction(actWrapLines); // wherever the focus is in the window
    connect(actWrapLines, &QAction::toggled, this, &TfrmMain::WrapLongLines);
}

void TfrmMain::WrapLongLines(bool wrap)
{
    for (TPoEditor* editor : {seSource, seDestination}) {
        // Breaks between words; a row that goes on below ends in an arrow, and the rows that
        // continue a line start two columns in, so that they do not read as lines of their own.
        editor->setWrapVisualFlags(QsciScintilla::WrapFlagByText, QsciScintilla::WrapFlagNone, 2);
        editor->setWrapIndentMode(QsciScintilla::WrapIndentFixed);
        editor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
        // Nothing lies beyond the right edge any more.
        editor->SendScintilla(QsciScintilla::SCI_SETHSCROLLBAR, static_cast<unsigned long>(!wrap));
        if (wrap)
            editor->SendScintilla(QsciScintilla::SCI_SETXOFFSET, 0UL);
    }
    FScrollLink->SetWrapped(wrap);
}
