// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TWindowTitle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

// Builds the window's title from its two sides: a side that has a file or holds text counts as
// shown, and the shown sides' names come before the program's name.
QString SideName(const TTitleSide& side)
{
    QString name = side.Path.isEmpty() ? QCoreApplication::translate("TWindowTitle", "Untitled")
                                       : QFileInfo(side.Path).fileName();
    if (side.Unsaved)
        name += u'*';
    return name;
}

bool Shown(const TTitleSide& side)
{
    return !side.Path.isEmpty() || side.HasText;
}

} // namespace

QString WindowTitle(const TTitleSide& source, const TTitleSide& destination)
{
    QString program = QStringLiteral("Quillbridge");
    if (!Shown(source) && !Shown(destination))
        return program;
    // Reached when either side is shown, so an empty source still gets a name: a destination alone
    // gives "Untitled → tar.es.po — Quillbridge".
    QString title = SideName(source);
    if (Shown(destination))
        title += QStringLiteral(" \u2192 ") + SideName(destination);
    return title + QStringLiteral(" \u2014 ") + program;
}
