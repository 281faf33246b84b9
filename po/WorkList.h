#pragma once

#include "po/LineList.h"
#include "translation/TranslatableItem.h"

#include <memory>
#include <vector>

// One entry of the work list: a pass-through source line, or an item (Line empty) owned by
// the list.
struct TWorkEntry
{
    QString Line;
    std::unique_ptr<TTranslatableItem> Item;
};

// The run's view of the source PO text: exactly one entry per source line.
class TWorkList
{
public:
    int Count() const { return static_cast<int>(FEntries.size()); }
    bool IsEmpty() const { return FEntries.empty(); }
    const TWorkEntry& Entry(int index) const { return FEntries[index]; }
    TWorkEntry& Entry(int index) { return FEntries[index]; }
    // The item of entry index, or nullptr for a pass-through line.
    TTranslatableItem* Item(int index) const { return FEntries[index].Item.get(); }
    int ItemCount() const;

    void AddLine(const QString& line);
    void AddItem(std::unique_ptr<TTranslatableItem> item);
    void Clear() { FEntries.clear(); }
    void Reserve(int count) { FEntries.reserve(count); }

private:
    std::vector<TWorkEntry> FEntries;
};

// Empties the list, freeing its items.
void ClearWorkList(TWorkList& workList);

// Fills the (empty) list from the source lines, with the two options as they stand now.
void BuildWorkList(TWorkList& workList, const TLineList& source, bool untranslatedOnly,
                   bool intelligent);
