// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"

// The number of the catalogue's entries that already hold a translation and that a run which
// does not skip translated strings would translate again: a msgstr that is not empty (on its
// own line or on the continuation lines below a `msgstr ""`), or a plural entry with any
// msgstr[N] that is not empty, counted once, whose forms are the ones the header's Plural-Forms
// gives. The header entry (an empty msgid) and obsolete entries are not counted.
int TranslatedEntryCount(const TUtf8Lines& source);
