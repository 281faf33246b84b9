// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"
#include "lines/Utf8Lines.h"
#include "po/ItemOrigin.h"
#include "po/LineMap.h"
#include "po/PluralEntries.h"
#include "po/TranslatableItem.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <vector>

// The run's view of the source PO text: exactly one entry per source line. An entry is a
// pass-through line with its string, or an item (string empty) owned by the list.
//
// The list keeps the source lines as UTF-8, as the source text is held while edited
// (TUtf8Lines), and its items side by side in one vector: the list outlives the run beside the
// source and destination texts, and for a large catalogue it would otherwise be the largest
// thing in memory.
class TWorkList
{
public:
    int Count() const { return static_cast<int>(FEntries.size()); }
    bool IsEmpty() const { return FEntries.empty(); }
    // The string of entry index: its line for a pass-through entry, empty for an item.
    QString Line(int index) const;
    // The same as UTF-8.
    QByteArrayView LineUtf8(int index) const;
    // The item of entry index, or nullptr for a pass-through line. The items keep their place
    // until the list is next cleared or built.
    TTranslatableItem* Item(int index)
    {
        return FEntries[index] >= 0 ? &FItems[FEntries[index]] : nullptr;
    }
    const TTranslatableItem* Item(int index) const
    {
        return FEntries[index] >= 0 ? &FItems[FEntries[index]] : nullptr;
    }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    // The msgid text (escapes as written) of the item at entry index, read again from the
    // source lines, and the format flags of its entry ("c-format"...), from the entry's "#,"
    // lines. For a form of a plural entry, the text it is translated from: the msgid or the
    // msgid_plural.
    QString Message(int index) const;
    QStringList FormatFlags(int index) const;
    // The index of the last entry of the run of pass-through lines that starts at index and
    // holds their source lines unchanged, or index - 1 when entry index is not one of them.
    int LastUnchangedLine(int index) const;
    // The source lines the list was built from, whatever their entries have become: the
    // source's own, or the source shaped for the destination language (its header and plural
    // entries), one entry for each.
    const TUtf8Lines& Source() const { return FLines; }
    // Which of those lines stands for each line of the text the list was built from: the
    // identity unless the source was shaped for the destination.
    const TLineMap& SourceMap() const { return FSourceMap; }
    void SetSourceMap(TLineMap map) { FSourceMap = std::move(map); }
    // The source line of entry index, whatever the entry has become.
    QByteArrayView SourceLine(int index) const { return FLines.Bytes(index); }

    // Replaces the whole list by one pass-through entry for each of lines.
    void Assign(TUtf8Lines lines);
    // Items to come, so that their vector is allocated once.
    void ReserveItems(int count)
    {
        FItems.reserve(std::size_t(count));
        FItemStates.reserve(std::size_t(count));
    }
    // Turns entry index into an item, with the place of its entry's flags. Beyond the count
    // reserved, the items set before move.
    void SetItem(int index, TTranslatableItem item, TItemPlace place = {});
    // Of item entry index: which msgstr it fills and where its entry's flags are.
    const TItemPlace& Place(int index) const
    {
        return FItemStates[std::size_t(FEntries[index])].Place;
    }
    // Whether item entry index is to be written as a translation not yet reviewed: its entry
    // gets the fuzzy flag. Decided by the run; the assembly only writes it.
    void SetFuzzy(int index, bool fuzzy)
    {
        FItemStates[std::size_t(FEntries[index])].Fuzzy = fuzzy;
    }
    bool Fuzzy(int index) const { return FItemStates[std::size_t(FEntries[index])].Fuzzy; }
    // Where the translation of item entry index came from.
    void SetOrigin(int index, TItemOrigin origin)
    {
        FItemStates[std::size_t(FEntries[index])].Origin = origin;
    }
    TItemOrigin Origin(int index) const { return FItemStates[std::size_t(FEntries[index])].Origin; }
    // The "#|" lines (msgctxt, msgid, msgid_plural of the message a near match was made from,
    // as msgmerge --previous writes them) that item entry index's entry gets below its flag
    // line when it is written fuzzy; lines separated by line feeds.
    void SetPreviousLines(int index, QByteArray lines);
    QByteArrayView PreviousLines(int index) const;
    // What item entry index, left untranslated, needs said beyond its origin; nullptr for
    // none. Few items have one, so they are kept apart.
    void SetNote(int index, const TItemNote& note) { FNotes.insert(index, note); }
    void RemoveNote(int index) { FNotes.remove(index); }
    const TItemNote* Note(int index) const
    {
        const auto found = FNotes.constFind(index);
        return found == FNotes.cend() ? nullptr : &found.value();
    }
    // The plural entries left as they are because their number of forms is not the header's
    // (or the header's Plural-Forms is no rule), where no destination rule was given: the line
    // of the first msgstr[N] of each.
    void LeavePluralEntry(int firstFormLine) { FPluralEntriesLeft.push_back(firstFormLine); }
    const std::vector<int>& PluralEntriesLeft() const { return FPluralEntriesLeft; }
    // The msgstr lines left untranslated because their message holds a NUL character.
    void LeaveMessageWithNul(int msgstrLine) { FMessagesWithNulLeft.push_back(msgstrLine); }
    const std::vector<int>& MessagesWithNulLeft() const { return FMessagesWithNulLeft; }
    // The form the plural rule uses for n = 1, translated from the msgid; -1 for none.
    void SetSingularForm(int form) { FSingularForm = form; }
    // The number of forms of the plural rule the list was built with (the destination's, else
    // the header's); 0 when the header gives none to go by.
    void SetPluralFormCount(int count) { FPluralFormCount = count; }
    int PluralFormCount() const { return FPluralFormCount; }
    // Gives pass-through entry index the string of an empty quoted string.
    void EmptyLine(int index);
    // Whether entry index is such a line: a continuation of an item's old translation.
    bool IsEmptied(int index) const { return FEntries[index] == Emptied; }
    // Gives pass-through entry index another line, as UTF-8.
    void ReplaceLine(int index, QByteArray line);
    void Clear();

private:
    static constexpr int PassThrough = -1;
    static constexpr int Emptied = -2;
    static constexpr int Replaced = -3;

    TUtf8Lines FLines;
    // Per entry: the index of its item in FItems, or PassThrough, or Emptied.
    std::vector<int> FEntries;
    std::vector<TTranslatableItem> FItems;
    struct TItemState
    {
        TItemPlace Place;
        bool Fuzzy = false;
        TItemOrigin Origin{};
        // Index in FPreviousLines, or -1.
        int Previous = -1;
    };
    // By item, as FItems.
    std::vector<TItemState> FItemStates;
    std::vector<QByteArray> FPreviousLines;
    std::vector<int> FPluralEntriesLeft;
    std::vector<int> FMessagesWithNulLeft;
    // By entry.
    QHash<int, TItemNote> FNotes;
    int FSingularForm = -1;
    int FPluralFormCount = 0;
    TLineMap FSourceMap;
    // The lines of the Replaced entries, by entry: a header line or two, never many.
    std::vector<std::pair<int, QByteArray>> FReplacements;
};

// Empties the list, freeing its items.
void ClearWorkList(TWorkList& workList);

// What the list is built with, read when the run starts.
struct TWorkListOptions
{
    bool UntranslatedOnly = false;
    bool Intelligent = true;
    // The destination language as gettext writes it ("pt_BR"), for the header's Language
    // field; empty leaves the field as it is.
    QByteArray Language;
    // Code and markup shielded too; it needs Intelligent.
    bool KeepCode = false;
    // The destination language's Plural-Forms value: the destination's header says it, and its
    // plural entries get its number of forms. Empty keeps the source's header and rule.
    QByteArray PluralForms{};
    // The time of the run, for the destination's PO-Revision-Date (with PluralForms).
    QDateTime RevisionTime{};
};

// Fills the (empty) list from the source lines, with the options as they stand now. With a
// destination rule, the source is first shaped for the destination (ShapeForDestination): its
// header as msginit writes it, each plural entry with the destination's number of forms. Every
// msgstr and msgstr[N] line that needs a translation becomes an item; the form of a plural entry
// that the rule (the destination's, else the header's) uses for n = 1 translates the msgid,
// every other form the msgid_plural. The destination is written as UTF-8, so the header entry's
// Content-Type says charset=UTF-8. The UTF-8 form takes the lines over, as the source text
// gives them.
void BuildWorkList(TWorkList& workList, TUtf8Lines source, const TWorkListOptions& options);
