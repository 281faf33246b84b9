// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/WorkList.h"

#include <QStringList>

// The work list as the tests compare it: a pass-through entry shows its line, an item entry
// "=> " followed by the text the item sends.
inline QStringList Describe(const TWorkList& workList)
{
    QStringList entries;
    for (int i = 0; i < workList.Count(); ++i) {
        if (const TTranslatableItem* item = workList.Item(i))
            entries << QStringLiteral("=> ") + item->GetSourceText();
        else
            entries << workList.Line(i);
    }
    return entries;
}
