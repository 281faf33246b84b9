// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One side of the window as its title names it.
struct TTitleSide
{
    QString Path;         // empty until the side has a file
    bool HasText = false; // an unnamed side is named only when it holds text
    bool Unsaved = false;
};

// "tar.de.po → tar.es.po* — Quillbridge": the file names of the two sides, each with a mark when
// it has changes that are not saved, and "Untitled" for a side that holds text but has no file
// yet. Just the program's name while neither side holds anything.
QString WindowTitle(const TTitleSide& source, const TTitleSide& destination);
