// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/WorkList.h"

#include <optional>
#include <QString>
#include <vector>

// The entries of a work list's items, each once, as a translation memory keys them: the
// msgctxt, msgid and msgid_plural as written in the source (escapes as written, wrapped strings
// joined), and the items that fill the entry's msgstr or msgstr[N] lines.
struct TItemEntry
{
    std::optional<QString> Context;
    QString Msgid;
    // Empty for an entry without plural forms.
    QString MsgidPlural;
    // The entry's msgstr[N] lines (all of them, items or not), or 1 for a msgstr.
    int Forms = 1;
    // The work-list entries of its items, in the order of their lines.
    std::vector<int> Items;
};

// The entries of the items of workList, in the order of their lines; an item whose msgid cannot
// be read (a msgstr without one) is left out.
std::vector<TItemEntry> ItemEntries(const TWorkList& workList);
