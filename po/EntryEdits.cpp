// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/EntryEdits.h"

#include "po/CatalogueEntries.h"
#include "po/PoLines.h"

#include <optional>

using namespace PoLines;

namespace {

constexpr QByteArrayView MsgctxtPrefix = "msgctxt \"";

bool IsFlagLine(QByteArrayView line)
{
    return TrimControls(line).startsWith("#,");
}

// The "#|" lines of the message a fuzzy translation was made from.
bool IsPreviousLine(QByteArrayView line)
{
    return TrimControls(line).startsWith("#|");
}

// Where each flag of a "#," line stands, blanks around it left out.
struct TFlagSpan
{
    qsizetype Start = 0;
    qsizetype End = 0;
};

std::vector<TFlagSpan> FlagSpans(QByteArrayView line)
{
    std::vector<TFlagSpan> spans;
    qsizetype at = line.indexOf(',') + 1;
    while (at <= line.size()) {
        qsizetype end = line.indexOf(',', at);
        if (end < 0)
            end = line.size();
        qsizetype start = at;
        qsizetype stop = end;
        while (start < stop && IsBlank(line[start]))
            ++start;
        while (stop > start && IsBlank(line[stop - 1]))
            --stop;
        if (stop > start)
            spans.push_back({start, stop});
        at = end + 1;
    }
    return spans;
}

// The flag line without its fuzzy flag, the other flags and their separators as they were;
// nothing when no other flag is left. A line without the flag stays as it is.
std::optional<QByteArray> WithoutFuzzy(QByteArrayView line)
{
    QByteArray result = line.toByteArray();
    for (;;) {
        const std::vector<TFlagSpan> spans = FlagSpans(result);
        std::size_t fuzzy = 0;
        while (fuzzy < spans.size() &&
               QByteArrayView(result).sliced(spans[fuzzy].Start,
                                             spans[fuzzy].End - spans[fuzzy].Start) != "fuzzy")
            ++fuzzy;
        if (fuzzy == spans.size())
            return result;
        if (spans.size() == 1)
            return std::nullopt;
        // "#, fuzzy, c-format" loses "fuzzy, "; "#, c-format, fuzzy" loses ", fuzzy".
        if (fuzzy + 1 < spans.size())
            result.remove(spans[fuzzy].Start, spans[fuzzy + 1].Start - spans[fuzzy].Start);
        else
            result.remove(spans[fuzzy - 1].End, spans[fuzzy].End - spans[fuzzy - 1].End);
    }
}

// The flag line with the fuzzy flag first, as gettext writes it.
QByteArray WithFuzzy(QByteArrayView line)
{
    const std::vector<TFlagSpan> spans = FlagSpans(line);
    if (spans.empty())
        return TrimControls(line).toByteArray() + " fuzzy";
    QByteArray result = line.toByteArray();
    result.insert(spans.front().Start, "fuzzy, ");
    return result;
}

// The first line of the entry's msgctxt or msgid: its comments stand above it.
int KeyStart(const TUtf8Lines& text, const TCatalogueEntry& entry)
{
    for (int i = entry.First; i < entry.Msgid; ++i)
        if (TrimControls(text.Bytes(i)).startsWith(MsgctxtPrefix))
            return i;
    return entry.Msgid;
}

QList<QByteArray> LinesOf(const TUtf8Lines& text, int first, int last)
{
    QList<QByteArray> lines;
    for (int i = first; i <= last; ++i)
        lines.append(text.Bytes(i).toByteArray());
    return lines;
}

// The edit that makes lines first.. (as many as old holds) the new lines: the lines both
// start and end with stay out of it.
void AddChange(std::vector<TLineEdit>& edits, int first, const QList<QByteArray>& old,
               QList<QByteArray> changed)
{
    qsizetype head = 0;
    while (head < old.size() && head < changed.size() && old[head] == changed[head])
        ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < changed.size() - head &&
           old[old.size() - 1 - tail] == changed[changed.size() - 1 - tail])
        ++tail;
    if (head == old.size() && head == changed.size())
        return;
    TLineEdit edit;
    edit.Line = first + int(head);
    edit.Count = int(old.size() - head - tail);
    edit.Lines = changed.mid(head, changed.size() - head - tail);
    edits.push_back(std::move(edit));
}

// The comments of an entry with its fuzzy flag set or cleared and its "#|" lines replaced by
// previous: the flag goes on the first "#," line (a new "#, fuzzy" line after the other
// comments when there is none), the "#|" lines after the last "#," line, as gettext orders
// them.
QList<QByteArray> ChangedComments(const QList<QByteArray>& comments, bool fuzzy,
                                  const QList<QByteArray>& previous)
{
    QList<QByteArray> changed;
    bool flagged = false;
    for (const QByteArray& line : comments) {
        if (IsPreviousLine(line))
            continue;
        if (!IsFlagLine(line)) {
            changed.append(line);
            continue;
        }
        std::optional<QByteArray> flags = WithoutFuzzy(line);
        if (fuzzy && !flagged) {
            changed.append(WithFuzzy(flags ? *flags : QByteArray("#,")));
            flagged = true;
        } else if (flags) {
            changed.append(*flags);
        }
    }
    if (fuzzy && !flagged)
        changed.append("#, fuzzy");
    qsizetype at = changed.size();
    for (qsizetype k = changed.size(); k > 0; --k)
        if (IsFlagLine(changed[k - 1])) {
            at = k;
            break;
        }
    for (const QByteArray& line : previous)
        changed.insert(at++, line);
    return changed;
}

QList<QByteArray> PreviousLines(const QList<QByteArray>& comments)
{
    QList<QByteArray> previous;
    for (const QByteArray& line : comments)
        if (IsPreviousLine(line))
            previous.append(line);
    return previous;
}

int FormCount(const QList<QByteArray>& lines)
{
    int forms = 0;
    for (const QByteArray& line : lines)
        if (PluralMsgstrForm(TrimControls(line)) >= 0)
            ++forms;
    return forms;
}

// The destination's msgstr lines made the source's; a plural entry whose number of forms is
// not the source's keeps its own forms, each empty, as msginit leaves a new catalogue's.
QList<QByteArray> RevertedMsgstr(const QList<QByteArray>& destination,
                                 const QList<QByteArray>& source, bool plural)
{
    if (!plural || FormCount(destination) == FormCount(source))
        return source;
    QList<QByteArray> emptied;
    for (const QByteArray& line : destination)
        if (PluralMsgstrForm(TrimControls(line)) >= 0)
            emptied.append(line.first(line.indexOf('"')) + "\"\"");
    return emptied;
}

} // namespace

std::vector<TLineEdit> AcceptEdits(const TUtf8Lines& text, int firstLine, int lastLine)
{
    const std::vector<TCatalogueEntry> entries = ScanCatalogueEntries(text, firstLine, lastLine);
    std::vector<TLineEdit> edits;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->Header || !entry->Fuzzy)
            continue;
        const QList<QByteArray> comments = LinesOf(text, entry->First, KeyStart(text, *entry) - 1);
        AddChange(edits, entry->First, comments, ChangedComments(comments, false, {}));
    }
    return edits;
}

std::vector<TLineEdit> RevertEdits(const TUtf8Lines& source, const TUtf8Lines& destination,
                                   const TLineMap& map, int firstLine, int lastLine)
{
    const std::vector<TCatalogueEntry> entries =
        ScanCatalogueEntries(destination, firstLine, lastLine);
    std::vector<TLineEdit> edits;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // The header names the destination's own language and plural rule: it stays.
        if (entry->Header)
            continue;
        const int sourceLine = map.Source(entry->Msgid);
        const std::vector<TCatalogueEntry> sourceEntries =
            ScanCatalogueEntries(source, sourceLine, sourceLine);
        const int found = EntryAtLine(sourceEntries, sourceLine);
        if (found < 0)
            continue;
        const TCatalogueEntry& original = sourceEntries[std::size_t(found)];
        const int keyStart = KeyStart(destination, *entry);
        const int originalKeyStart = KeyStart(source, original);
        if (LinesOf(destination, keyStart, entry->Msgstr - 1) !=
            LinesOf(source, originalKeyStart, original.Msgstr - 1))
            continue;
        AddChange(edits, entry->Msgstr, LinesOf(destination, entry->Msgstr, entry->Last),
                  RevertedMsgstr(LinesOf(destination, entry->Msgstr, entry->Last),
                                 LinesOf(source, original.Msgstr, original.Last), entry->Plural));
        const QList<QByteArray> comments = LinesOf(destination, entry->First, keyStart - 1);
        AddChange(
            edits, entry->First, comments,
            ChangedComments(comments, original.Fuzzy,
                            PreviousLines(LinesOf(source, original.First, originalKeyStart - 1))));
    }
    return edits;
}
