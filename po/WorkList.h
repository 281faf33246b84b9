#pragma once

#include "po/LineList.h"
#include "po/Utf8Lines.h"
#include "translation/TranslatableItem.h"

#include <memory>
#include <vector>

// The run's view of the source PO text: exactly one entry per source line. An entry is a
// pass-through line with its string, or an item (string empty) owned by the list.
//
// The strings are kept as UTF-8 in one buffer (TUtf8Lines): the list outlives the run beside
// both editors, and for a large catalogue it would otherwise be the largest thing in memory.
class TWorkList
{
public:
    int Count() const { return FLines.Count(); }
    bool IsEmpty() const { return FLines.Count() == 0; }
    // The string of entry index: its line for a pass-through entry, empty for an item.
    QString Line(int index) const;
    // The same as UTF-8.
    QByteArrayView LineUtf8(int index) const;
    // The item of entry index, or nullptr for a pass-through line.
    TTranslatableItem* Item(int index) const { return FItems[index].get(); }
    int ItemCount() const;

    void AddLine(QStringView line);
    void AddItem(std::unique_ptr<TTranslatableItem> item);
    // Replaces the whole list by one pass-through entry for each of lines.
    void Assign(const TLineList& lines);
    // Turns entry index into an item.
    void SetItem(int index, std::unique_ptr<TTranslatableItem> item);
    // Gives pass-through entry index the string of an empty quoted string.
    void EmptyLine(int index);
    void Clear();

private:
    TUtf8Lines FLines;
    std::vector<std::unique_ptr<TTranslatableItem>> FItems;
    std::vector<bool> FEmptied;
};

// Empties the list, freeing its items.
void ClearWorkList(TWorkList& workList);

// Fills the (empty) list from the source lines, with the two options as they stand now.
void BuildWorkList(TWorkList& workList, const TLineList& source, bool untranslatedOnly,
                   bool intelligent);
