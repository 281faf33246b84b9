// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"

#include <QString>
#include <vector>

// Where an item's entry keeps its flags (the "#," comment line), and which msgstr it fills.
struct TItemPlace
{
    // N of a msgstr[N] line; -1 for a msgstr line.
    int Form = -1;
    // The entry's "#," line when HasFlagLine, otherwise the line a new one goes before: after
    // the "#." and "#:" comments, before any "#|" lines and the msgctxt or msgid.
    int FlagLine = -1;
    bool HasFlagLine = false;
};

// The flag line of the entry whose msgstr (or first msgstr[N]) line is msgstrLine; the form is
// the caller's to fill.
TItemPlace FlagPlace(const TUtf8Lines& lines, int msgstrLine);

// A plural entry as its lines stand: the msgid and msgid_plural texts, wrapped strings joined,
// and its msgstr[N] lines.
struct TPluralEntry
{
    QString Singular;
    QString Plural;
    // The msgstr[N] lines in order, and their last line with its continuation lines.
    std::vector<int> FormLines;
    int Last = -1;
    // The forms are msgstr[0], msgstr[1], ... in order, under a msgid and a msgid_plural.
    bool WellFormed = false;
};

// The entry whose first msgstr[N] line is at first.
TPluralEntry PluralEntryAt(const TUtf8Lines& lines, int first);

// The text of the string that starts on line first with prefix (`msgid "`, `msgid_plural "`)
// and goes on over continuation lines up to last, or an empty text when first has no such
// prefix.
QString JoinedString(const TUtf8Lines& lines, QByteArrayView prefix, int first, int last);

// What the user is told of the plural entries a run left as they are (lines: 0-based, of their
// first msgstr[N]), or an empty text when there are none.
QString PluralEntriesLeftText(const std::vector<int>& lines);

// The same for the messages left untranslated because they hold a NUL character.
QString MessagesWithNulLeftText(const std::vector<int>& lines);
