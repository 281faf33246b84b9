// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Line lists as the tests read and change them, through the list's public reading functions.

// A copy of every line of lines, for comparing with a list of strings.
QStringList LinesOf(const TLineList& lines);
// Gives line index of lines another text, as typing in an editor does; the style stays.
void ReplaceLine(TLineList& lines, int index, QStringView line);
