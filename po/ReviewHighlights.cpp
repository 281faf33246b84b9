// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/ReviewHighlights.h"

#include "po/CatalogueEntries.h"
#include "po/PoLines.h"
#include "po/TranslatableItem.h"

#include <algorithm>
#include <QHash>

using namespace PoLines;

namespace {

// One quoted string of an entry: the line it stands on and where its text starts there.
struct TStringLine
{
    int Line = 0;
    qsizetype Offset = 0;
    QByteArrayView Text;
};

// The strings of one message or form: its keyword line and the continuations below it.
struct TMessageText
{
    std::vector<TStringLine> Lines;
    bool Empty = true;
};

bool IsAsciiWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '}' || c == '$' || c == '@' || c == '%' || c == '*' || c == '{';
}

// Where a placeholder stands in a line, and the placeholder itself: the word the run shields
// less the punctuation around it, so that "»%s«" and "'%s'" hold the same "%s".
struct TFoundPlaceholder
{
    int Line = 0;
    qsizetype Start = 0;
    qsizetype Length = 0;
    QByteArray Core;
};

// The placeholders of one string line, found as the run finds them: every byte the rule tests
// is ASCII, so the line read as Latin-1 has its characters at its bytes' offsets.
void FindPlaceholders(const TStringLine& string, std::vector<TFoundPlaceholder>& found)
{
    if (string.Text.isEmpty())
        return;
    const QString text = QString::fromLatin1(string.Text.data(), string.Text.size());
    const TTranslatableItem item(text, true);
    qsizetype from = 0;
    for (const TPlaceholder& placeholder : item.Placeholders()) {
        const qsizetype at = text.indexOf(placeholder.Span, from);
        if (at < 0)
            continue;
        from = at + placeholder.Span.size();
        const QByteArrayView word = string.Text.sliced(at, placeholder.Span.size());
        qsizetype start = 0;
        while (start < word.size() && !QByteArrayView("$@%*{").contains(word[start]))
            ++start;
        qsizetype end = word.size();
        const bool bracket = word.sliced(start).contains('(');
        while (end > start && !IsAsciiWordCharacter(word[end - 1]) &&
               !(bracket && word[end - 1] == ')'))
            --end;
        if (end == start)
            continue;
        found.push_back({string.Line, string.Offset + at + start, end - start,
                         word.sliced(start, end - start).toByteArray()});
    }
}

std::vector<TFoundPlaceholder> PlaceholdersOf(const TMessageText& message)
{
    std::vector<TFoundPlaceholder> found;
    for (const TStringLine& line : message.Lines)
        FindPlaceholders(line, found);
    return found;
}

// The occurrences of each placeholder of these that those have fewer times: the ones past
// the count those have, where they stand.
void AddExcess(const std::vector<TFoundPlaceholder>& these,
               const std::vector<TFoundPlaceholder>& those, std::vector<THighlight>& highlights)
{
    QHash<QByteArray, int> left;
    for (const TFoundPlaceholder& placeholder : those)
        ++left[placeholder.Core];
    for (const TFoundPlaceholder& placeholder : these) {
        int& count = left[placeholder.Core];
        if (count > 0) {
            --count;
            continue;
        }
        highlights.push_back({placeholder.Line, int(placeholder.Start), int(placeholder.Length),
                              THighlightKind::PlaceholderMismatch});
    }
}

// Reads the entry's strings: its msgid, msgid_plural and each msgstr form.
class TEntryStrings
{
public:
    TEntryStrings(const TUtf8Lines& text, const TCatalogueEntry& entry)
    {
        TMessageText* current = nullptr;
        for (int i = entry.Msgid; i <= entry.Last; ++i) {
            const QByteArrayView raw = text.Bytes(i);
            qsizetype left = 0;
            while (left < raw.size() && IsBlank(raw[left]))
                ++left;
            const QByteArrayView line = TrimControls(raw);
            qsizetype quote = -1;
            if (line.startsWith(MsgidPrefix)) {
                current = &Msgid;
                quote = MsgidPrefix.size() - 1;
            } else if (line.startsWith(MsgidPluralPrefix)) {
                current = &MsgidPlural;
                quote = MsgidPluralPrefix.size() - 1;
            } else if (StartsWithMsgstr(line)) {
                Forms.emplace_back();
                current = &Forms.back();
                quote = 7;
            } else if (PluralMsgstrForm(line, &quote) >= 0) {
                Forms.emplace_back();
                current = &Forms.back();
            } else if (line.startsWith('"')) {
                quote = 0;
            }
            if (!current || quote < 0)
                continue;
            const QByteArrayView quoted = Unquote(line.sliced(quote));
            current->Lines.push_back({i, left + quote + 1, quoted});
            if (!quoted.isEmpty())
                current->Empty = false;
        }
    }

    TMessageText Msgid;
    TMessageText MsgidPlural;
    std::vector<TMessageText> Forms;
};

void AddFuzzyFlags(const TUtf8Lines& text, const TCatalogueEntry& entry,
                   std::vector<THighlight>& highlights)
{
    for (int i = entry.First; i < entry.Msgid; ++i) {
        const QByteArrayView line = text.Bytes(i);
        if (!TrimControls(line).startsWith("#,"))
            continue;
        // The flag "fuzzy" as a whole flag, between commas and blanks.
        for (qsizetype at = line.indexOf("fuzzy"); at >= 0; at = line.indexOf("fuzzy", at + 1)) {
            qsizetype before = at;
            while (before > 0 && IsBlank(line[before - 1]))
                --before;
            qsizetype after = at + 5;
            while (after < line.size() && IsBlank(line[after]))
                ++after;
            if (before > 0 && line[before - 1] == ',' &&
                (after == line.size() || line[after] == ','))
                highlights.push_back({i, int(at), 5, THighlightKind::FuzzyFlag});
        }
    }
}

} // namespace

std::vector<THighlight> ReviewHighlights(const TUtf8Lines& text, int firstLine, int lastLine)
{
    std::vector<THighlight> highlights;
    for (const TCatalogueEntry& entry : ScanCatalogueEntries(text, firstLine, lastLine)) {
        AddFuzzyFlags(text, entry, highlights);
        if (entry.Header)
            continue;
        const TEntryStrings strings(text, entry);
        std::vector<THighlight> own;
        const std::vector<TFoundPlaceholder> msgid = PlaceholdersOf(strings.Msgid);
        const std::vector<TFoundPlaceholder> plural =
            entry.Plural ? PlaceholdersOf(strings.MsgidPlural) : msgid;
        for (std::size_t form = 0; form < strings.Forms.size(); ++form) {
            const TMessageText& msgstr = strings.Forms[form];
            if (msgstr.Empty) {
                // The whole `msgstr ""` line; its continuations carry no text either.
                const int line = msgstr.Lines.front().Line;
                own.push_back({line, 0, int(text.Bytes(line).size()), THighlightKind::EmptyMsgstr});
                continue;
            }
            const std::vector<TFoundPlaceholder> found = PlaceholdersOf(msgstr);
            const std::vector<TFoundPlaceholder>& original = form == 0 ? msgid : plural;
            AddExcess(found, original, own);
            AddExcess(original, found, own);
        }
        // A placeholder of the msgid that several forms lack stands out once.
        std::sort(own.begin(), own.end(), [](const THighlight& a, const THighlight& b) {
            return a.Line != b.Line ? a.Line < b.Line : a.Start < b.Start;
        });
        own.erase(std::unique(own.begin(), own.end()), own.end());
        highlights.insert(highlights.end(), own.begin(), own.end());
    }
    return highlights;
}
