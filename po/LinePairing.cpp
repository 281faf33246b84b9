// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/LinePairing.h"

#include "po/PoLines.h"

#include <QByteArrayList>
#include <QHash>
#include <vector>

using namespace PoLines;

namespace {

// An entry's lines, first to end (exclusive), with blank lines that follow it, and the lines
// that name it: its msgctxt, msgid and msgid_plural with their strings.
struct TEntrySpan
{
    int First = 0;
    int End = 0;
    QByteArrayView Key;
};

bool IsHeadLine(QByteArrayView trimmed)
{
    return trimmed.startsWith('#') || trimmed.startsWith("msgctxt") || trimmed.startsWith("msgid");
}

bool IsStringsLine(QByteArrayView trimmed)
{
    return StartsWithMsgstrWord(trimmed) || trimmed.startsWith("#~ msgstr");
}

QByteArrayView EntryKey(const TUtf8Lines& lines, int first, int end)
{
    int keyFirst = -1;
    int keyLast = -1;
    for (int i = first; i < end; ++i) {
        const QByteArrayView trimmed = TrimControls(lines.Bytes(i));
        if (keyFirst < 0) {
            if (trimmed.startsWith("msgctxt") || trimmed.startsWith("msgid"))
                keyFirst = keyLast = i;
            continue;
        }
        if (IsStringsLine(trimmed) || trimmed.isEmpty())
            break;
        keyLast = i;
    }
    // An entry without keywords (an obsolete one, comments alone) is named by all its lines.
    if (keyFirst < 0) {
        keyFirst = first;
        keyLast = end - 1;
    }
    return lines.Joined(keyFirst, keyLast);
}

// The entries in the order of the lines. A new entry starts at a comment or keyword line that
// follows an entry's msgstr, or a blank line; the lines before the first entry are one of their
// own.
std::vector<TEntrySpan> Entries(const TUtf8Lines& lines)
{
    std::vector<TEntrySpan> entries;
    int start = 0;
    bool inStrings = false;
    bool afterBlank = false;
    for (int i = 0; i < lines.Count(); ++i) {
        const QByteArrayView trimmed = TrimControls(lines.Bytes(i));
        if (trimmed.isEmpty()) {
            afterBlank = true;
            continue;
        }
        if (IsHeadLine(trimmed) && (inStrings || afterBlank) && i > start) {
            entries.push_back({start, i, EntryKey(lines, start, i)});
            start = i;
            inStrings = false;
        }
        afterBlank = false;
        if (IsStringsLine(trimmed))
            inStrings = true;
    }
    if (lines.Count() > start)
        entries.push_back({start, lines.Count(), EntryKey(lines, start, lines.Count())});
    return entries;
}

// What a line is compared by: a msgstr keyword by its form, the strings below it all alike, a
// flag line by its flags without fuzzy, every other line as it is.
struct TLineToken
{
    QByteArrayView View;
    QByteArray Own;
    QByteArrayView Text() const { return Own.isNull() ? View : QByteArrayView(Own); }
};

std::vector<TLineToken> Tokens(const TUtf8Lines& lines, int first, int end)
{
    std::vector<TLineToken> tokens;
    tokens.reserve(std::size_t(end - first));
    bool inStrings = false;
    for (int i = first; i < end; ++i) {
        const QByteArrayView line = lines.Bytes(i);
        const QByteArrayView trimmed = TrimControls(line);
        TLineToken token{line, {}};
        if (StartsWithMsgstrWord(trimmed)) {
            inStrings = true;
            const qsizetype quote = trimmed.indexOf('"');
            token.View = quote < 0 ? trimmed : trimmed.first(quote);
        } else if (inStrings && IsContinuation(line)) {
            token.View = QByteArrayView("\"");
        } else if (trimmed.startsWith("#,")) {
            inStrings = false;
            QByteArrayList flags;
            for (const QByteArray& flag : trimmed.sliced(2).toByteArray().split(',')) {
                const QByteArray name = flag.trimmed();
                if (name != "fuzzy" && !name.isEmpty())
                    flags << name;
            }
            token.Own = "#," + flags.join(',');
        } else {
            inStrings = false;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Above this many line pairs, two entries are paired by their common start and end alone.
constexpr std::size_t LargestTable = 4096;

// The lines of source entry [sourceFirst, sourceEnd) and destination entry [destinationFirst,
// destinationEnd) that pair, in order: the longest run of same lines common to both.
void PairEntryLines(const TUtf8Lines& source, int sourceFirst, int sourceEnd,
                    const TUtf8Lines& destination, int destinationFirst, int destinationEnd,
                    TLineMap& map)
{
    const std::vector<TLineToken> a = Tokens(source, sourceFirst, sourceEnd);
    const std::vector<TLineToken> b = Tokens(destination, destinationFirst, destinationEnd);
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    const auto same = [&](std::size_t i, std::size_t j) { return a[i].Text() == b[j].Text(); };
    if (n * m > LargestTable) {
        std::size_t prefix = 0;
        while (prefix < n && prefix < m && same(prefix, prefix))
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < n - prefix && suffix < m - prefix && same(n - 1 - suffix, m - 1 - suffix))
            ++suffix;
        for (std::size_t i = 0; i < prefix; ++i)
            map.PairFrom(sourceFirst + int(i), destinationFirst + int(i));
        for (std::size_t k = suffix; k > 0; --k)
            map.PairFrom(sourceFirst + int(n - k), destinationFirst + int(m - k));
        return;
    }
    // The longest common subsequence, from the ends: length[i][j] for a[i..] and b[j..].
    std::vector<unsigned short> length((n + 1) * (m + 1), 0);
    const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            length[at(i, j)] = same(i, j) ? length[at(i + 1, j + 1)] + 1
                                          : std::max(length[at(i + 1, j)], length[at(i, j + 1)]);
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (same(i, j)) {
            map.PairFrom(sourceFirst + int(i), destinationFirst + int(j));
            ++i;
            ++j;
        } else if (length[at(i + 1, j)] >= length[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
}

} // namespace

TLineMap PairLines(const TUtf8Lines& source, const TUtf8Lines& destination)
{
    TLineMap map;
    if (source.Count() == 0 || destination.Count() == 0)
        return map;
    const std::vector<TEntrySpan> sourceEntries = Entries(source);
    const std::vector<TEntrySpan> destinationEntries = Entries(destination);
    QHash<QByteArrayView, std::vector<int>> byKey;
    byKey.reserve(qsizetype(destinationEntries.size()));
    for (std::size_t j = 0; j < destinationEntries.size(); ++j)
        byKey[destinationEntries[j].Key].push_back(int(j));

    // Each source entry pairs with the first entry of the same name after the last one paired:
    // an entry that one text has and the other has not is passed over.
    int next = 0;
    for (const TEntrySpan& entry : sourceEntries) {
        const auto found = byKey.constFind(entry.Key);
        if (found == byKey.constEnd())
            continue;
        const auto candidate = std::lower_bound(found->begin(), found->end(), next);
        if (candidate == found->end())
            continue;
        const TEntrySpan& partner = destinationEntries[std::size_t(*candidate)];
        PairEntryLines(source, entry.First, entry.End, destination, partner.First, partner.End,
                       map);
        next = *candidate + 1;
    }
    return map;
}
