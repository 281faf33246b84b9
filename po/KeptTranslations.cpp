// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/KeptTranslations.h"

#include "po/PoLines.h"

#include <QCoreApplication>

using namespace PoLines;

TCheckedTranslation KeepTranslation(TWorkList& workList, int entry, bool writeRejected)
{
    // entry must be the index of an item, since the pointer is dereferenced at once.
    TTranslatableItem& item = *workList.Item(entry);
    TCheckedTranslation checked = CheckTranslation(item, workList.Message(entry),
                                                   workList.FormatFlags(entry), item.Translation());
    // The guess is stored only when the check failed and writeRejected is set; the returned result
    // still tells the caller that it was refused.
    item.SetRestoredTranslation(checked.Accepted() || !writeRejected ? checked.Text
                                                                     : checked.Rejected);
    return checked;
}

std::vector<int> LeaveIncompletePluralEntries(TWorkList& workList)
{
    std::vector<int> takenBack;
    std::vector<int> forms;
    for (int i = 0; i < workList.Count(); ++i) {
        if (PluralMsgstrForm(workList.SourceLine(i)) < 0)
            continue;
        // The entry's msgstr[N] lines with their continuation lines stand together; the forms
        // the source has translated already (when only untranslated ones are wanted) are no
        // items and stay as they are in any case.
        forms.clear();
        bool complete = true;
        int j = i;
        for (; j < workList.Count(); ++j) {
            const QByteArrayView line = workList.SourceLine(j);
            if (PluralMsgstrForm(line) < 0 && !IsContinuation(line))
                break;
            if (TTranslatableItem* item = workList.Item(j)) {
                forms.push_back(j);
                complete = complete && !item->GetTranslatedText().isEmpty();
            }
        }
        if (!complete)
            for (const int form : forms)
                if (TTranslatableItem* item = workList.Item(form);
                    !item->GetTranslatedText().isEmpty()) {
                    item->SetRestoredTranslation(QString());
                    takenBack.push_back(form);
                }
        i = j - 1;
    }
    return takenBack;
}

void MarkTranslatedItemsFuzzy(TWorkList& workList)
{
    // Forms already emptied by LeaveIncompletePluralEntries fail the test below, so calling that
    // first keeps them from being marked here.
    for (int i = 0; i < workList.Count(); ++i)
        if (TTranslatableItem* item = workList.Item(i);
            item && !item->GetTranslatedText().isEmpty())
            workList.SetFuzzy(i, true);
}

QString IncompletePluralEntryText()
{
    return QCoreApplication::translate("KeptTranslations", "plural entry incomplete");
}
