// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/ItemEntries.h"

#include "po/PluralEntries.h"
#include "po/PoLines.h"

using namespace PoLines;

namespace {
constexpr QByteArrayView MsgctxtPrefix = "msgctxt \"";

// The first line of the string whose last line is last: the line its keyword stands on.
int StringStart(const TUtf8Lines& lines, int last)
{
    int first = last;
    while (first > 0 && IsContinuation(lines.Bytes(first)))
        --first;
    return first;
}

// The msgctxt of the entry whose msgid starts on line msgidStart, when it has one.
std::optional<QString> ContextAbove(const TUtf8Lines& lines, int msgidStart)
{
    if (msgidStart == 0)
        return std::nullopt;
    const int first = StringStart(lines, msgidStart - 1);
    if (!TrimControls(lines.Bytes(first)).startsWith(MsgctxtPrefix))
        return std::nullopt;
    return JoinedString(lines, MsgctxtPrefix, first, msgidStart - 1);
}
} // namespace

std::vector<TItemEntry> ItemEntries(const TWorkList& workList)
{
    const TUtf8Lines& lines = workList.Source();
    std::vector<TItemEntry> entries;
    int pluralFirst = -1; // the first msgstr[N] line of the plural entry last seen
    for (int i = 1; i < workList.Count(); ++i) {
        if (!workList.Item(i))
            continue;
        if (workList.Place(i).Form < 0) {
            const int msgidStart = StringStart(lines, i - 1);
            TItemEntry entry;
            entry.Msgid = JoinedString(lines, MsgidPrefix, msgidStart, i - 1);
            // JoinedString gives an empty text both for a missing msgid keyword and for an empty
            // msgid, so the catalogue header is left out here too.
            if (entry.Msgid.isEmpty())
                continue;
            entry.Context = ContextAbove(lines, msgidStart);
            entry.Items.push_back(i);
            entries.push_back(std::move(entry));
            continue;
        }
        int first = i;
        while (first > 0 && (PluralMsgstrForm(lines.Bytes(first - 1)) >= 0 ||
                             IsContinuation(lines.Bytes(first - 1))))
            --first;
        while (PluralMsgstrForm(lines.Bytes(first)) < 0)
            ++first;
        // The forms of one entry are adjacent, so the entry pushed last is still theirs.
        if (first == pluralFirst) {
            entries.back().Items.push_back(i);
            continue;
        }
        const TPluralEntry plural = PluralEntryAt(lines, first);
        if (!plural.WellFormed)
            continue;
        pluralFirst = first;
        TItemEntry entry;
        entry.Msgid = plural.Singular;
        entry.MsgidPlural = plural.Plural;
        entry.Forms = int(plural.FormLines.size());
        int pluralStart = first - 1;
        pluralStart = StringStart(lines, pluralStart);
        entry.Context = ContextAbove(lines, StringStart(lines, pluralStart - 1));
        entry.Items.push_back(i);
        entries.push_back(std::move(entry));
    }
    return entries;
}
