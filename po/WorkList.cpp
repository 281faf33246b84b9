// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/WorkList.h"

#include "po/DestinationShape.h"
#include "po/PluralEntries.h"
#include "po/PluralExpression.h"
#include "po/PoHeader.h"
#include "po/PoLines.h"
#include "text/TextCodec.h"

using namespace PoLines;

namespace {
// The message of a one-line msgid: blanks trimmed, every `msgid "` removed, the closing quote
// (the last character) dropped.
QString SingleLineMessage(QByteArrayView line)
{
    const QByteArrayView trimmed = TrimControls(line);
    QString text;
    // Room for the text (at most the bytes after `msgid "`) and for what an item may add: a
    // full stop, and tokens a little longer than the placeholders they stand for.
    text.reserve(trimmed.size() - MsgidPrefix.size() + 4);
    qsizetype from = 0;
    for (qsizetype at; (at = trimmed.indexOf(MsgidPrefix, from)) >= 0;
         from = at + MsgidPrefix.size())
        AppendUtf8Decoded(text, trimmed.sliced(from, at - from));
    AppendUtf8Decoded(text, trimmed.sliced(from));
    text.chop(1);
    return text;
}

// The message of the msgid above the msgstr line at index, following a wrapped msgid back to
// its first line.
QString MessageAbove(const TWorkList& lines, int index)
{
    if (index == 0)
        return QString();
    const int last = index - 1;
    if (!IsContinuation(lines.SourceLine(last))) {
        // A context (or a plural) is no msgid: the entry it belongs to has none above its
        // msgstr.
        const QByteArrayView trimmed = TrimControls(lines.SourceLine(last));
        if (trimmed.startsWith("msgctxt") || trimmed.startsWith("msgid_plural"))
            return QString();
        return SingleLineMessage(lines.SourceLine(last));
    }
    int first = last;
    while (first > 0 && IsContinuation(lines.SourceLine(first)))
        --first;
    if (IsContinuation(lines.SourceLine(first)))
        return QString();
    return JoinedString(lines.Source(), MsgidPrefix, first, last);
}

// The entry's format flags ("c-format", "python-format"...) from its "#," lines above the msgid
// whose last line is msgidEnd; "no-c-format" and the other flags are left out.
QStringList FlagsAbove(const TWorkList& lines, int msgidEnd)
{
    int first = msgidEnd;
    while (first > 0 && IsContinuation(lines.SourceLine(first)))
        --first;
    QStringList flags;
    // The entry's head: its comments, a msgctxt with its continuation lines.
    for (int j = first - 1; j >= 0; --j) {
        const QByteArrayView line = TrimControls(lines.SourceLine(j));
        if (line.startsWith("#,")) {
            for (const QByteArray& flag : line.sliced(2).toByteArray().split(',')) {
                const QByteArray name = flag.trimmed();
                if (name.endsWith("-format") && !name.startsWith("no-"))
                    flags << QString::fromLatin1(name);
            }
        } else if (!line.startsWith('#') && !line.startsWith("msgctxt") && !line.startsWith('"')) {
            break;
        }
    }
    return flags;
}

// The line of the first msgstr[N] of the plural entry whose msgstr[N] line is index.
int FirstFormLine(const TWorkList& lines, int index)
{
    int first = index;
    for (int j = index - 1; j >= 0; --j) {
        const QByteArrayView line = lines.SourceLine(j);
        if (PluralMsgstrForm(line) >= 0)
            first = j;
        else if (!IsContinuation(line))
            break;
    }
    return first;
}

// True when the msgstr at index already holds a translation, on its own line or on the
// continuation lines below a `msgstr ""`.
bool IsTranslated(const TWorkList& lines, int index)
{
    const QByteArrayView line = lines.SourceLine(index);
    qsizetype quote = 0;
    const bool empty = PluralMsgstrForm(line, &quote) >= 0
                           ? line.size() == quote + 2 && line[quote + 1] == '"'
                           : IsEmptyMsgstr(line);
    if (!empty)
        return true;
    for (int j = index + 1; j < lines.Count() && IsContinuation(lines.SourceLine(j)); ++j)
        if (CarriesText(lines.SourceLine(j)))
            return true;
    return false;
}
} // namespace

QString TWorkList::Line(int index) const
{
    QString line;
    AppendUtf8Decoded(line, LineUtf8(index));
    return line;
}

QByteArrayView TWorkList::LineUtf8(int index) const
{
    if (FEntries[index] >= 0)
        return QByteArrayView();
    if (FEntries[index] == Emptied)
        return QByteArrayView("\"\"");
    if (FEntries[index] == Replaced)
        for (const auto& [line, text] : FReplacements)
            if (line == index)
                return text;
    return FLines.Bytes(index);
}

QString TWorkList::Message(int index) const
{
    const int form = Item(index) ? Place(index).Form : -1;
    if (form < 0)
        return MessageAbove(*this, index);
    const TPluralEntry entry = PluralEntryAt(FLines, FirstFormLine(*this, index));
    return form == FSingularForm ? entry.Singular : entry.Plural;
}

QStringList TWorkList::FormatFlags(int index) const
{
    if (index == 0)
        return QStringList();
    if (!Item(index) || Place(index).Form < 0)
        return FlagsAbove(*this, index - 1);
    // A plural entry's flags stand above its msgid, whose last line is the one before the
    // msgid_plural.
    int plural = FirstFormLine(*this, index) - 1;
    while (plural > 0 && IsContinuation(SourceLine(plural)))
        --plural;
    return plural > 0 ? FlagsAbove(*this, plural - 1) : QStringList();
}

int TWorkList::LastUnchangedLine(int index) const
{
    int last = index;
    while (last < Count() && FEntries[last] == PassThrough)
        ++last;
    return last - 1;
}

void TWorkList::Assign(TUtf8Lines lines)
{
    FLines = std::move(lines);
    FEntries.assign(std::size_t(FLines.Count()), PassThrough);
    FItems.clear();
    FItemStates.clear();
    FPreviousLines.clear();
    FPluralEntriesLeft.clear();
    FMessagesWithNulLeft.clear();
    FNotes.clear();
    FSingularForm = -1;
    FPluralFormCount = 0;
    FSourceMap.Clear();
    FReplacements.clear();
}

void TWorkList::SetItem(int index, TTranslatableItem item, TItemPlace place)
{
    FEntries[index] = static_cast<int>(FItems.size());
    FItems.push_back(std::move(item));
    FItemStates.push_back({place, false});
}

void TWorkList::EmptyLine(int index)
{
    FEntries[index] = Emptied;
}

void TWorkList::ReplaceLine(int index, QByteArray line)
{
    FEntries[index] = Replaced;
    FReplacements.emplace_back(index, std::move(line));
}

void TWorkList::SetPreviousLines(int index, QByteArray lines)
{
    TItemState& state = FItemStates[std::size_t(FEntries[index])];
    if (state.Previous < 0) {
        state.Previous = int(FPreviousLines.size());
        FPreviousLines.push_back(std::move(lines));
    } else {
        FPreviousLines[std::size_t(state.Previous)] = std::move(lines);
    }
}

QByteArrayView TWorkList::PreviousLines(int index) const
{
    const int previous = FItemStates[std::size_t(FEntries[index])].Previous;
    return previous < 0 ? QByteArrayView() : QByteArrayView(FPreviousLines[std::size_t(previous)]);
}

void TWorkList::Clear()
{
    FLines.Clear();
    FEntries.clear();
    FItems.clear();
    FItemStates.clear();
    FPreviousLines.clear();
    FPluralEntriesLeft.clear();
    FMessagesWithNulLeft.clear();
    FNotes.clear();
    FSingularForm = -1;
    FPluralFormCount = 0;
    FSourceMap.Clear();
    FReplacements.clear();
}

void ClearWorkList(TWorkList& workList)
{
    workList.Clear();
}

namespace {

// An item on the msgstr line at index of message; the continuation lines of the old
// translation are emptied, so that old text is not glued to the new and the line count stays
// the same.
void MakeItem(TWorkList& workList, int index, QString message, const TWorkListOptions& options,
              int form)
{
    // Where its flags stand is looked up when the assembly marks it fuzzy, not for every item.
    TItemPlace place;
    place.Form = form;
    workList.SetItem(
        index, TTranslatableItem(std::move(message), options.Intelligent, options.KeepCode), place);
    for (int j = index + 1; j < workList.Count() && IsContinuation(workList.SourceLine(j)); ++j)
        workList.EmptyLine(j);
}

// The plural forms the header gives; nullopt when it names none, or its Plural-Forms field is
// no rule to go by. gettext falls back on two forms at run time, but msgfmt -c refuses a
// catalogue with translated plural forms and no rule in its header, so such entries are left.
std::optional<TPluralForms> HeaderPluralForms(const TPoHeader& header)
{
    const std::optional<QByteArray> field = header.Field("Plural-Forms");
    if (!field)
        return std::nullopt;
    std::optional<TPluralForms> forms = TPluralForms::Parse(*field);
    if (!forms || !forms->FitsCount())
        return std::nullopt;
    return forms;
}

} // namespace

void BuildWorkList(TWorkList& workList, TUtf8Lines source, const TWorkListOptions& options)
{
    // Every entry starts as its source line; the msgstr lines that are to be translated become
    // items. They are found first, so that the items are allocated once, side by side.
    std::optional<TPluralForms> destinationForms;
    if (!options.PluralForms.isEmpty())
        destinationForms = TPluralForms::Parse(options.PluralForms);
    if (destinationForms) {
        TShapedSource shaped = ShapeForDestination(
            std::move(source),
            {*destinationForms, {options.Language, options.PluralForms, options.RevisionTime}});
        workList.Assign(std::move(shaped.Lines));
        workList.SetSourceMap(std::move(shaped.Map));
    } else {
        workList.Assign(std::move(source));
    }
    const TPoHeader header = FindPoHeader(workList.Source());
    const std::optional<TPluralForms> forms =
        destinationForms ? destinationForms : HeaderPluralForms(header);
    const int singularForm = forms ? forms->SingularForm() : -1;
    workList.SetSingularForm(singularForm);
    workList.SetPluralFormCount(forms ? forms->Count : 0);

    struct TCandidate
    {
        int Line;
        int Form;
        QString Message;
    };
    std::vector<TCandidate> candidates;
    const auto wanted = [&](int line) {
        return !(options.UntranslatedOnly && IsTranslated(workList, line));
    };
    for (int i = 0; i < workList.Count(); ++i) {
        const QByteArrayView line = workList.SourceLine(i);
        if (StartsWithMsgstr(line)) {
            if (wanted(i))
                candidates.push_back({i, -1, QString()});
            continue;
        }
        if (PluralMsgstrForm(line) < 0)
            continue;
        // The forms of a plural entry, all at once: their number must be the header's.
        const TPluralEntry entry = PluralEntryAt(workList.Source(), i);
        if (entry.WellFormed && forms && int(entry.FormLines.size()) == forms->Count) {
            // A plural entry is written whole or not at all: when its msgid or msgid_plural
            // holds a NUL, which is never sent, none of its forms is.
            const bool withNul =
                entry.Singular.contains(QChar(0)) || entry.Plural.contains(QChar(0));
            for (std::size_t form = 0; form < entry.FormLines.size(); ++form)
                if (!wanted(entry.FormLines[form]))
                    continue;
                else if (withNul)
                    workList.LeaveMessageWithNul(entry.FormLines[form]);
                else
                    candidates.push_back(
                        {entry.FormLines[form], int(form),
                         int(form) == singularForm ? entry.Singular : entry.Plural});
        } else if (entry.WellFormed) {
            workList.LeavePluralEntry(i);
        }
        i = entry.Last;
    }
    workList.ReserveItems(static_cast<int>(candidates.size()));

    for (TCandidate& candidate : candidates) {
        QString message = candidate.Form < 0 ? MessageAbove(workList, candidate.Line)
                                             : std::move(candidate.Message);
        // A NUL character would cut the text on its way to the page and back: such a message
        // is not sent at all, and the run says so.
        if (message.contains(QChar(0)))
            workList.LeaveMessageWithNul(candidate.Line);
        else if (!message.isEmpty())
            MakeItem(workList, candidate.Line, std::move(message), options, candidate.Form);
    }
    // A shaped source's header says the destination's already; a header that is to be
    // translated is written as its translation comes. The header's lines are still the
    // source's here: an item empties only continuation lines of its own msgstr.
    if (!destinationForms && header.Exists() && workList.Item(header.First) == nullptr)
        for (THeaderLine& line : AdjustedHeaderLines(workList.Source(), header, options.Language))
            workList.ReplaceLine(line.Index, std::move(line.Text));
}
