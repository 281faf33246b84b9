// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/Placeholder.h"

#include <QStringList>

// The placeholders as the tests write them, one "token=span" each ("[1]=%s", "[#1]=--width"),
// so that a table row shows token, kind and span at once.
inline QStringList PlaceholderLines(const TPlaceholders& placeholders)
{
    QStringList lines;
    for (const TPlaceholder& placeholder : placeholders)
        lines << placeholder.Token() + u'=' + placeholder.Span;
    return lines;
}
