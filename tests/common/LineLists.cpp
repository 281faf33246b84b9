// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LineLists.h"

QStringList LinesOf(const TLineList& lines)
{
    QStringList copy;
    copy.reserve(lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        copy.append(lines.Get(i).toString());
    return copy;
}

void ReplaceLine(TLineList& lines, int index, QStringView line)
{
    // An empty text sets the style and leaves one empty line, which Clear takes away again.
    TLineList changed;
    changed.SetText(QString(), lines.Style());
    changed.Clear();
    changed.Reserve(lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        changed.Add(i == index ? line : lines.Get(i));
    lines = std::move(changed);
}
