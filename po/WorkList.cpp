#include "po/WorkList.h"

#include "text/TextCodec.h"

namespace {
// The lines are looked at as UTF-8: every character the rules test is ASCII, and a byte of 32 or
// less is an ASCII character in UTF-8 as in UTF-16.
constexpr QByteArrayView MsgidPrefix = "msgid \"";

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The text with characters of code 32 or less removed at both ends.
QByteArrayView TrimControls(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// `msgstr "` at the very start of line, its letters in either case.
bool StartsWithMsgstr(QByteArrayView line)
{
    if (line.size() < 8 || (line[0] | 0x20) != 'm')
        return false;
    return (line[1] | 0x20) == 's' && (line[2] | 0x20) == 'g' && (line[3] | 0x20) == 's' &&
           (line[4] | 0x20) == 't' && (line[5] | 0x20) == 'r' && line[6] == ' ' && line[7] == '"';
}

// `msgstr ""` as the whole line, its letters in either case.
bool IsEmptyMsgstr(QByteArrayView line)
{
    return line.size() == 9 && StartsWithMsgstr(line) && line[8] == '"';
}

// A quoted continuation line of a wrapped PO string, as xgettext and msgmerge write them.
bool IsContinuation(QByteArrayView line)
{
    return TrimControls(line).startsWith('"');
}

// The text between the quotes of a quoted string (the rest after the opening quote when the
// closing one is missing), escapes as written.
QByteArrayView Unquote(QByteArrayView quoted)
{
    QByteArrayView inner = quoted.sliced(1);
    if (inner.endsWith('"'))
        inner.chop(1);
    return inner;
}

bool CarriesText(QByteArrayView continuation)
{
    return TrimControls(continuation) != QByteArrayView("\"\"");
}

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

// The whole message of a msgid wrapped over the lines first..last (the msgid line, then its
// continuation lines), or an empty text when first is not a msgid line.
QString WrappedMessage(const TWorkList& lines, int first, int last)
{
    const QByteArrayView head = TrimControls(lines.SourceLine(first));
    if (!head.startsWith(MsgidPrefix))
        return QString();
    qsizetype room = 4; // as for a single line
    for (int j = first; j <= last; ++j)
        room += lines.SourceLine(j).size() - 2;
    QString text;
    text.reserve(room);
    // Each line is decoded on its own, as it was read: a broken sequence at the end of one line
    // is not completed by the next.
    AppendUtf8Decoded(text, Unquote(head.sliced(MsgidPrefix.size() - 1)));
    for (int j = first + 1; j <= last; ++j)
        AppendUtf8Decoded(text, Unquote(TrimControls(lines.SourceLine(j))));
    return text;
}

// The message of the msgid above the msgstr line at index, following a wrapped msgid back to
// its first line.
QString MessageAbove(const TWorkList& lines, int index)
{
    if (index == 0)
        return QString();
    const int last = index - 1;
    if (!IsContinuation(lines.SourceLine(last)))
        return SingleLineMessage(lines.SourceLine(last));
    int first = last;
    while (first > 0 && IsContinuation(lines.SourceLine(first)))
        --first;
    if (IsContinuation(lines.SourceLine(first)))
        return QString();
    return WrappedMessage(lines, first, last);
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

// True when the msgstr at index already holds a translation, on its own line or on the
// continuation lines below a `msgstr ""`.
bool IsTranslated(const TWorkList& lines, int index)
{
    if (!IsEmptyMsgstr(lines.SourceLine(index)))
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
    return MessageAbove(*this, index);
}

QStringList TWorkList::FormatFlags(int index) const
{
    return index > 0 ? FlagsAbove(*this, index - 1) : QStringList();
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
    FReplacements.clear();
}

void TWorkList::SetItem(int index, TTranslatableItem item)
{
    FEntries[index] = static_cast<int>(FItems.size());
    FItems.push_back(std::move(item));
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

void TWorkList::Clear()
{
    FLines.Clear();
    FEntries.clear();
    FItems.clear();
    FReplacements.clear();
}

void ClearWorkList(TWorkList& workList)
{
    workList.Clear();
}

namespace {

// The line with its charset= value made UTF-8, or an empty array when it names no other one.
QByteArray WithUtf8Charset(QByteArrayView line)
{
    constexpr QByteArrayView Charset = "charset=";
    const qsizetype content = line.indexOf("Content-Type:");
    if (content < 0)
        return QByteArray();
    const qsizetype at = line.indexOf(Charset, content);
    if (at < 0)
        return QByteArray();
    const qsizetype value = at + Charset.size();
    qsizetype end = value;
    while (end < line.size() && line[end] != '\\' && line[end] != '"' && line[end] != ';' &&
           !IsBlank(line[end]))
        ++end;
    if (line.sliced(value, end - value).compare("UTF-8", Qt::CaseInsensitive) == 0)
        return QByteArray();
    return line.first(value).toByteArray() + "UTF-8" + line.sliced(end).toByteArray();
}

// The header is the entry of the first `msgid ""` whose msgid is empty: its msgstr line and the
// continuation lines after it hold the fields.
void SayUtf8InHeader(TWorkList& workList)
{
    const int count = workList.Count();
    for (int i = 0; i < count; ++i) {
        const QByteArrayView line = TrimControls(workList.SourceLine(i));
        if (!line.startsWith(MsgidPrefix))
            continue;
        if (line != QByteArrayView("msgid \"\""))
            return;
        int j = i + 1;
        while (j < count && IsContinuation(workList.SourceLine(j))) {
            if (CarriesText(workList.SourceLine(j)))
                return;
            ++j;
        }
        if (j == count || !StartsWithMsgstr(workList.SourceLine(j)) || workList.Item(j) != nullptr)
            return;
        for (int k = j; k < count && (k == j || IsContinuation(workList.SourceLine(k))); ++k) {
            QByteArray replaced = WithUtf8Charset(workList.SourceLine(k));
            if (!replaced.isEmpty() && workList.LineUtf8(k) == workList.SourceLine(k)) {
                workList.ReplaceLine(k, std::move(replaced));
                return;
            }
        }
        return;
    }
}

} // namespace

void BuildWorkList(TWorkList& workList, TUtf8Lines source, bool untranslatedOnly, bool intelligent)
{
    // Every entry starts as its source line; the msgstr lines that are to be translated become
    // items. They are found first, so that the items are allocated once, side by side.
    workList.Assign(std::move(source));
    std::vector<int> msgstrLines;
    for (int i = 0; i < workList.Count(); ++i)
        if (StartsWithMsgstr(workList.SourceLine(i)) &&
            !(untranslatedOnly && IsTranslated(workList, i)))
            msgstrLines.push_back(i);
    workList.ReserveItems(static_cast<int>(msgstrLines.size()));

    for (const int i : msgstrLines) {
        QString message = MessageAbove(workList, i);
        if (message.isEmpty())
            continue;
        workList.SetItem(i, TTranslatableItem(std::move(message), intelligent));
        // The new translation replaces the whole old one: its continuation lines are emptied
        // so that old text is not glued to the new, and the line count stays the same.
        for (int j = i + 1; j < workList.Count() && IsContinuation(workList.SourceLine(j)); ++j)
            workList.EmptyLine(j);
    }
    SayUtf8InHeader(workList);
}

void BuildWorkList(TWorkList& workList, const TLineList& source, bool untranslatedOnly,
                   bool intelligent)
{
    BuildWorkList(workList, ToUtf8Lines(source), untranslatedOnly, intelligent);
}
