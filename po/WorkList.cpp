#include "po/WorkList.h"

#include "po/DocumentFile.h"

namespace {
const QString MsgstrPrefix = QStringLiteral("msgstr \"");
const QString EmptyMsgstr = QStringLiteral("msgstr \"\"");
const QString MsgidPrefix = QStringLiteral("msgid \"");

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// The text with characters of code 32 or less removed at both ends.
QStringView TrimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// A quoted continuation line of a wrapped PO string, as xgettext and msgmerge write them.
bool IsContinuation(QStringView line)
{
    const QStringView trimmed = TrimControls(line);
    return trimmed.startsWith(u'"');
}

// The text between the quotes of a quoted string (the rest after the opening quote when the
// closing one is missing), escapes as written.
QStringView Unquote(QStringView quoted)
{
    QStringView inner = quoted.sliced(1);
    if (inner.endsWith(u'"'))
        inner.chop(1);
    return inner;
}

bool CarriesText(QStringView continuation)
{
    return TrimControls(continuation) != u"\"\"";
}

// The message of a one-line msgid: blanks trimmed, every `msgid "` removed, the closing quote
// dropped.
QString SingleLineMessage(QStringView line)
{
    QString text = TrimControls(line).toString();
    text.remove(MsgidPrefix);
    text.chop(1);
    return text;
}

// The whole message of a msgid wrapped over the lines first..last (the msgid line, then its
// continuation lines), or an empty text when first is not a msgid line.
QString WrappedMessage(const TLineList& source, int first, int last)
{
    const QStringView head = TrimControls(source.Get(first));
    if (!head.startsWith(MsgidPrefix))
        return QString();
    QString text = Unquote(head.sliced(MsgidPrefix.size() - 1)).toString();
    for (int j = first + 1; j <= last; ++j)
        text += Unquote(TrimControls(source.Get(j)));
    return text;
}

// The message of the msgid above the msgstr line at index, following a wrapped msgid back to
// its first line.
QString MessageAbove(const TLineList& source, int index)
{
    if (index == 0)
        return QString();
    const int last = index - 1;
    if (!IsContinuation(source.Get(last)))
        return SingleLineMessage(source.Get(last));
    int first = last;
    while (first > 0 && IsContinuation(source.Get(first)))
        --first;
    if (IsContinuation(source.Get(first)))
        return QString();
    return WrappedMessage(source, first, last);
}

// True when the msgstr at index already holds a translation, on its own line or on the
// continuation lines below a `msgstr ""`.
bool IsTranslated(const TLineList& source, int index)
{
    if (source.Get(index).compare(EmptyMsgstr, Qt::CaseInsensitive) != 0)
        return true;
    for (int j = index + 1; j < source.Count() && IsContinuation(source.Get(j)); ++j)
        if (CarriesText(source.Get(j)))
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
    if (FItems[index])
        return QByteArrayView();
    if (FEmptied[index])
        return QByteArrayView("\"\"");
    return FLines.Bytes(index);
}

int TWorkList::ItemCount() const
{
    int count = 0;
    for (const auto& item : FItems)
        if (item)
            ++count;
    return count;
}

void TWorkList::AddLine(QStringView line)
{
    FLines.Add(line);
    FItems.emplace_back();
    FEmptied.push_back(false);
}

void TWorkList::AddItem(std::unique_ptr<TTranslatableItem> item)
{
    FLines.Add(QStringView());
    FItems.push_back(std::move(item));
    FEmptied.push_back(false);
}

void TWorkList::Assign(const TLineList& lines)
{
    FLines.Clear();
    // Room for a text that is mostly ASCII; a little more is taken as needed.
    FLines.Reserve(lines.TextSize() + lines.TextSize() / 8, lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        FLines.Add(lines.Get(i));
    FItems.clear();
    FItems.resize(FLines.Count());
    FEmptied.assign(FLines.Count(), false);
}

void TWorkList::SetItem(int index, std::unique_ptr<TTranslatableItem> item)
{
    FItems[index] = std::move(item);
}

void TWorkList::EmptyLine(int index)
{
    FEmptied[index] = true;
}

void TWorkList::Clear()
{
    FLines.Clear();
    FItems.clear();
    FEmptied.clear();
}

void ClearWorkList(TWorkList& workList)
{
    workList.Clear();
}

void BuildWorkList(TWorkList& workList, const TLineList& source, bool untranslatedOnly,
                   bool intelligent)
{
    // Every entry starts as its source line; the msgstr lines that are to be translated become
    // items.
    workList.Assign(source);
    const TLineList& lines = source;
    for (int i = 0; i < lines.Count(); ++i) {
        const QStringView line = lines.Get(i);
        if (!line.startsWith(MsgstrPrefix, Qt::CaseInsensitive) ||
            (untranslatedOnly && IsTranslated(lines, i)))
            continue;
        const QString message = MessageAbove(lines, i);
        if (message.isEmpty())
            continue;
        workList.SetItem(i, std::make_unique<TTranslatableItem>(message, intelligent));
        // The new translation replaces the whole old one: its continuation lines are emptied
        // so that old text is not glued to the new, and the line count stays the same.
        while (i + 1 < lines.Count() && IsContinuation(lines.Get(i + 1)))
            workList.EmptyLine(++i);
    }
}
