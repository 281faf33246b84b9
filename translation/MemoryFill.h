// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/MemoryStore.h"
#include "po/WorkList.h"

#include <QSet>
#include <QString>
#include <vector>

// What the memory filled of a work list, in items (msgstr and msgstr[N] lines).
struct TMemoryFill
{
    // The work-list entries of the items filled, in order.
    std::vector<int> Filled;
    int Exact = 0;
    int Near = 0;
    // Items whose match a check refused: they go to the engine.
    int Refused = 0;
};

// Fills the items of workList whose message the memory holds, before any is sent: an exact
// match (marked fuzzy when the memory's sources disagree), else the most similar message at or
// above nearThreshold percent (below 100), always marked fuzzy and with the matched message as
// the entry's "#|" lines. A plural entry is filled whole, form by form, or not at all; every
// translation passes the checks an engine's answer passes (CheckRecalledTranslation) against
// the message it fills, or the entry is left to the engine. Each item filled records its origin.
TMemoryFill FillFromMemory(TWorkList& workList, TMemoryLookup& memory, int nearThreshold);

// The "#|" lines of a message, as msgmerge --previous writes them: msgctxt, msgid and
// msgid_plural, a text with line breaks split after each of them.
QByteArray PreviousMessageLines(const TMemoryEntry& message);

// The entries whose translation the page made (or pseudo-localised) in the run of workList, as
// MemoryEntryKey keys them with that translation: a save that holds one unchanged holds no
// translator's work there.
QSet<QString> MachineTranslatedEntries(const TWorkList& workList);
// An entry and its translation as one text, for comparing.
QString MemoryEntryKey(const TMemoryEntry& entry);
