#pragma once

#include "po/LineList.h"
#include "translation/TranslatableItem.h"

#include <memory>
#include <vector>

// The run's view of the source PO text: exactly one entry per source line. An entry is a
// pass-through line with its string, or an item (string empty) owned by the list.
//
// The strings are the source lines themselves, kept as the one line list they came in, so the
// list costs little more than the items beside the text.
class TWorkList
{
public:
    int Count() const { return FLines.Count(); }
    bool IsEmpty() const { return FLines.Count() == 0; }
    // The string of entry index: its line for a pass-through entry, empty for an item.
    QStringView Line(int index) const;
    // The item of entry index, or nullptr for a pass-through line.
    TTranslatableItem* Item(int index) const { return FItems[index].get(); }
    int ItemCount() const;
    // The lines the entries were made from: for an item, the msgstr line it replaces.
    const TLineList& SourceLines() const { return FLines; }

    void AddLine(QStringView line);
    void AddItem(std::unique_ptr<TTranslatableItem> item);
    // Replaces the whole list by one pass-through entry for each of lines.
    void Assign(TLineList lines);
    // Turns entry index into an item.
    void SetItem(int index, std::unique_ptr<TTranslatableItem> item);
    // Gives pass-through entry index the string of an empty quoted string.
    void EmptyLine(int index);
    void Clear();

private:
    TLineList FLines;
    std::vector<std::unique_ptr<TTranslatableItem>> FItems;
    std::vector<bool> FEmptied;
};

// Empties the list, freeing its items.
void ClearWorkList(TWorkList& workList);

// Fills the (empty) list from the source lines, with the two options as they stand now. The
// list keeps the lines: hand them over with std::move when the caller has no further use.
void BuildWorkList(TWorkList& workList, TLineList source, bool untranslatedOnly,
                   bool intelligent);
