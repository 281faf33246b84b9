// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/CatalogueEntries.h"

#include "po/PoLines.h"

#include <algorithm>
#include <QCoreApplication>

using namespace PoLines;

namespace {

constexpr QByteArrayView MsgctxtPrefix = "msgctxt \"";

// The flag "fuzzy" among the comma-separated flags of a "#," line.
bool HasFuzzyFlag(QByteArrayView flagLine)
{
    QByteArrayView rest = flagLine.sliced(2);
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(',');
        const QByteArrayView flag = TrimControls(comma < 0 ? rest : rest.first(comma));
        if (flag == "fuzzy")
            return true;
        if (comma < 0)
            break;
        rest = rest.sliced(comma + 1);
    }
    return false;
}

// The text of a string's first line is empty: `keyword ""` with nothing after the quotes.
bool EmptyQuoted(QByteArrayView line, qsizetype quote)
{
    return TrimControls(line.sliced(quote)) == "\"\"";
}

// One pass over the lines. A msgid line starts an entry (with the comments and msgctxt just
// above it); the entry takes every msgstr line and continuation below it and ends at the first
// line that starts something else: a comment, a keyword of the next entry, a blank line.
class TScanner
{
public:
    explicit TScanner(const TUtf8Lines& text) : FText(text) {}

    // The entries that start from line from on, up to the last that has a line at or before
    // last.
    std::vector<TCatalogueEntry> Scan(int from, int last)
    {
        for (int i = from; i < FText.Count(); ++i) {
            // Past last, only an entry begun at or before it is read to its end.
            if (i > last && !FOpen && (FCommentStart < 0 || FCommentStart > last))
                break;
            Line(i, TrimControls(FText.Bytes(i)));
        }
        Close();
        while (!FEntries.empty() && FEntries.back().First > last)
            FEntries.pop_back();
        return std::move(FEntries);
    }

private:
    enum class TString
    {
        None,
        Context,
        Msgid,
        MsgidPlural,
        Msgstr,
    };

    void Line(int i, QByteArrayView line)
    {
        if (line.isEmpty()) {
            // Blanks separate entries, but gettext's grammar reads past one anywhere: comments,
            // a blank line, then a msgid are still one entry.
            if (FMsgstrSeen)
                Close();
            return;
        }
        if (line.startsWith('"')) {
            Continuation(i, line);
            return;
        }
        if (line.startsWith('#')) {
            Comment(i, line);
            return;
        }
        if (line.startsWith(MsgctxtPrefix)) {
            Close();
            Begin(i);
            FString = TString::Context;
            return;
        }
        if (line.startsWith(MsgidPrefix)) {
            if (FString != TString::Context) {
                Close();
                Begin(i);
            }
            FEntry.Msgid = i;
            FEntry.Header = !FHasContext && EmptyQuoted(line, MsgidPrefix.size() - 1);
            FString = TString::Msgid;
            return;
        }
        if (line.startsWith(MsgidPluralPrefix)) {
            if (FOpen && FString == TString::Msgid) {
                FEntry.Plural = true;
                FString = TString::MsgidPlural;
            }
            return;
        }
        qsizetype quote = 7;
        const int form = StartsWithMsgstr(line) ? 0 : PluralMsgstrForm(line, &quote);
        if (form >= 0 && FOpen && FString != TString::Context && FString != TString::None) {
            if (!FMsgstrSeen) {
                FEntry.Msgstr = i;
                FMsgstrSeen = true;
            }
            if (form > 0 || line[6] == '[')
                FEntry.Plural = true;
            FFirstForm = form == 0 && !FFirstFormDone;
            if (!FFirstForm)
                FFirstFormDone = true;
            Text(!EmptyQuoted(line, quote));
            FString = TString::Msgstr;
            FEntry.Last = i;
            return;
        }
        // A line the grammar does not know: no entry holds it.
        Close();
    }

    void Continuation(int i, QByteArrayView line)
    {
        if (!FOpen)
            return;
        if (FString == TString::Msgid && FEntry.Header && CarriesText(line))
            FEntry.Header = false;
        if (FString == TString::Msgstr) {
            Text(CarriesText(line));
            FEntry.Last = i;
        }
    }

    void Comment(int i, QByteArrayView line)
    {
        if (FOpen)
            Close();
        // "#~" lines are an obsolete entry's, and so are the comments just above them.
        if (line.startsWith("#~")) {
            FCommentStart = -1;
            FFuzzyLine = -1;
            return;
        }
        if (FCommentStart < 0)
            FCommentStart = i;
        if (line.startsWith("#,") && FFuzzyLine < 0 && HasFuzzyFlag(line))
            FFuzzyLine = i;
    }

    // A msgstr string of the entry, or a continuation of one, with text or without.
    void Text(bool carries)
    {
        if (!carries)
            return;
        FAnyText = true;
        if (FFirstForm)
            FFirstFormText = true;
    }

    void Begin(int i)
    {
        FEntry = TCatalogueEntry();
        FEntry.First = FCommentStart >= 0 ? FCommentStart : i;
        FEntry.Msgid = i;
        FEntry.FuzzyLine = FFuzzyLine;
        FEntry.Fuzzy = FFuzzyLine >= 0;
        FHasContext = TrimControls(FText.Bytes(i)).startsWith(MsgctxtPrefix);
        FOpen = true;
        FMsgstrSeen = false;
        FAnyText = false;
        FFirstForm = false;
        FFirstFormDone = false;
        FFirstFormText = false;
        FCommentStart = -1;
        FFuzzyLine = -1;
    }

    void Close()
    {
        if (FOpen && FMsgstrSeen) {
            FEntry.Untranslated = !FAnyText;
            FEntry.EmptyFirstForm = !FFirstFormText;
            FEntries.push_back(FEntry);
        }
        FOpen = false;
        FString = TString::None;
        if (FMsgstrSeen) {
            FCommentStart = -1;
            FFuzzyLine = -1;
        }
        FMsgstrSeen = false;
    }

    const TUtf8Lines& FText;
    std::vector<TCatalogueEntry> FEntries;
    TCatalogueEntry FEntry;
    TString FString = TString::None;
    int FCommentStart = -1;
    int FFuzzyLine = -1;
    bool FOpen = false;
    bool FHasContext = false;
    bool FMsgstrSeen = false;
    bool FAnyText = false;
    // The string being read is the msgstr or msgstr[0]; whether it has text.
    bool FFirstForm = false;
    bool FFirstFormDone = false;
    bool FFirstFormText = false;
};

// A line above line where the scan can start and read every entry that holds line whole: the
// line after the msgstr (or continuation, or obsolete line) that ends the entry before it. An
// entry reaches up from its msgid over its msgctxt, comments and blanks only.
int ScanStart(const TUtf8Lines& text, int line)
{
    int at = std::min(line, text.Count() - 1);
    while (at > 0 && !TrimControls(text.Bytes(at)).startsWith(MsgidPrefix))
        --at;
    while (at > 0) {
        const QByteArrayView above = TrimControls(text.Bytes(at - 1));
        const bool comment = above.startsWith('#') && !above.startsWith("#~");
        if (!(above.isEmpty() || comment || above.startsWith('"') ||
              above.startsWith(MsgctxtPrefix)))
            break;
        --at;
    }
    return std::max(at, 0);
}

} // namespace

std::vector<TCatalogueEntry> ScanCatalogueEntries(const TUtf8Lines& text)
{
    return TScanner(text).Scan(0, text.Count());
}

std::vector<TCatalogueEntry> ScanCatalogueEntries(const TUtf8Lines& text, int firstLine,
                                                  int lastLine)
{
    if (text.Count() == 0 || lastLine < firstLine)
        return {};
    std::vector<TCatalogueEntry> entries =
        TScanner(text).Scan(ScanStart(text, std::max(firstLine, 0)), lastLine);
    const auto touching = std::find_if(entries.begin(), entries.end(),
                                       [&](const auto& entry) { return entry.Last >= firstLine; });
    entries.erase(entries.begin(), touching);
    return entries;
}

int EntryAtLine(const std::vector<TCatalogueEntry>& entries, int line)
{
    const auto after = std::upper_bound(
        entries.begin(), entries.end(), line,
        [](int value, const TCatalogueEntry& entry) { return value < entry.First; });
    if (after == entries.begin())
        return -1;
    const auto at = after - 1;
    return at->Last >= line ? int(at - entries.begin()) : -1;
}

int NextEntry(const std::vector<TCatalogueEntry>& entries, int line, bool forward,
              const std::function<bool(const TCatalogueEntry&)>& wanted)
{
    // The entries that start at or before line; the last of them holds line or stands above it.
    const int before = int(std::upper_bound(entries.begin(), entries.end(), line,
                                            [](int value, const TCatalogueEntry& entry) {
                                                return value < entry.First;
                                            }) -
                           entries.begin());
    if (forward) {
        for (int k = before; k < int(entries.size()); ++k)
            if (wanted(entries[k]))
                return k;
        return -1;
    }
    int k = before - 1;
    if (k >= 0 && entries[k].Last >= line)
        --k;
    for (; k >= 0; --k)
        if (wanted(entries[k]))
            return k;
    return -1;
}

TCatalogueStatistics CountCatalogueEntries(const std::vector<TCatalogueEntry>& entries)
{
    // msgfmt's rule: an entry whose first form is empty is untranslated, fuzzy or not; one with
    // text there is fuzzy when flagged so, translated otherwise.
    TCatalogueStatistics statistics;
    for (const TCatalogueEntry& entry : entries) {
        if (entry.Header)
            continue;
        if (entry.EmptyFirstForm)
            ++statistics.Untranslated;
        else if (entry.Fuzzy)
            ++statistics.Fuzzy;
        else
            ++statistics.Translated;
    }
    return statistics;
}

QString StatisticsText(const TCatalogueStatistics& statistics)
{
    return QCoreApplication::translate("CatalogueEntries",
                                       "%1 translated · %2 fuzzy · %3 untranslated")
        .arg(statistics.Translated)
        .arg(statistics.Fuzzy)
        .arg(statistics.Untranslated);
}
