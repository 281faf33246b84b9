// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/TranslatedCount.h"

#include "po/PluralEntries.h"
#include "po/PluralExpression.h"
#include "po/PoHeader.h"
#include "po/PoLines.h"

using namespace PoLines;

namespace {

// The string that starts on line first, with its keyword before the quote, goes on over the
// continuation lines below it and is not empty.
bool StringCarriesText(const TUtf8Lines& lines, int first, QByteArrayView line, qsizetype quote)
{
    if (!(line.size() == quote + 2 && line[quote + 1] == '"'))
        return true;
    for (int j = first + 1; j < lines.Count() && IsContinuation(lines.Bytes(j)); ++j)
        if (CarriesText(lines.Bytes(j)))
            return true;
    return false;
}

// The msgid above the msgstr on line msgstrLine holds a message: it is no header's empty msgid,
// and no context or plural stands there in its place.
bool MessageAbove(const TUtf8Lines& lines, int msgstrLine)
{
    int first = msgstrLine - 1;
    while (first >= 0 && IsContinuation(lines.Bytes(first)))
        --first;
    if (first < 0)
        return false;
    const QByteArrayView head = TrimControls(lines.Bytes(first));
    if (!head.startsWith(MsgidPrefix))
        return false;
    if (head != "msgid \"\"")
        return true;
    for (int j = first + 1; j < msgstrLine; ++j)
        if (CarriesText(lines.Bytes(j)))
            return true;
    return false;
}

} // namespace

int TranslatedEntryCount(const TUtf8Lines& source)
{
    // Plural entries are translated only when their number of forms is the header's; others
    // stay as they are, so a run replaces none of their forms.
    std::optional<int> forms;
    if (const std::optional<QByteArray> field = FindPoHeader(source).Field("Plural-Forms"))
        if (const std::optional<TPluralForms> parsed = TPluralForms::Parse(*field);
            parsed && parsed->FitsCount())
            forms = parsed->Count;

    int count = 0;
    for (int i = 0; i < source.Count(); ++i) {
        const QByteArrayView line = source.Bytes(i);
        if (StartsWithMsgstr(line)) {
            if (StringCarriesText(source, i, line, 7) && MessageAbove(source, i))
                ++count;
            continue;
        }
        if (PluralMsgstrForm(line) < 0)
            continue;
        const TPluralEntry entry = PluralEntryAt(source, i);
        if (entry.WellFormed && forms && int(entry.FormLines.size()) == *forms) {
            for (const int form : entry.FormLines) {
                const QByteArrayView formLine = source.Bytes(form);
                qsizetype quote = 0;
                PluralMsgstrForm(formLine, &quote);
                if (StringCarriesText(source, form, formLine, quote)) {
                    ++count;
                    break;
                }
            }
        }
        i = std::max(i, entry.Last);
    }
    return count;
}
