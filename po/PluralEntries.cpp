// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/PluralEntries.h"

#include "po/PoLines.h"
#include "text/TextCodec.h"

#include <QCoreApplication>
#include <QStringList>

using namespace PoLines;

namespace {

// A line of an entry's keywords and strings: msgctxt, msgid, msgid_plural, msgstr, msgstr[N],
// or a continuation line.
bool IsKeywordLine(QByteArrayView line)
{
    return IsContinuation(line) || TrimControls(line).startsWith("msg") ||
           StartsWithMsgstrWord(line);
}

// The first line of the continuation lines that end at last, or last + 1 when last is none.
int FirstOfContinuations(const TUtf8Lines& lines, int last)
{
    int first = last + 1;
    while (first > 0 && IsContinuation(lines.Bytes(first - 1)))
        --first;
    return first;
}

} // namespace

TItemPlace FlagPlace(const TUtf8Lines& lines, int msgstrLine)
{
    int keywords = msgstrLine;
    while (keywords > 0 && IsKeywordLine(lines.Bytes(keywords - 1)))
        --keywords;
    TItemPlace place;
    place.FlagLine = keywords;
    // The comments above, from the nearest up: the first "#|" of them (seen last) is where a
    // new flag line goes.
    for (int k = keywords - 1; k >= 0; --k) {
        const QByteArrayView line = lines.Bytes(k);
        if (!line.startsWith('#') || line.startsWith("#~"))
            break;
        if (line.startsWith("#,")) {
            place.FlagLine = k;
            place.HasFlagLine = true;
            return place;
        }
        if (line.startsWith("#|"))
            place.FlagLine = k;
    }
    return place;
}

QString JoinedString(const TUtf8Lines& lines, QByteArrayView prefix, int first, int last)
{
    const QByteArrayView head = TrimControls(lines.Bytes(first));
    if (!head.startsWith(prefix))
        return QString();
    // Room for every line's bytes, and a little over for what the item adds (a full stop, or
    // brackets), so that the message is allocated once.
    qsizetype room = 2 + head.size() - prefix.size();
    for (int j = first + 1; j <= last; ++j)
        room += lines.Bytes(j).size();
    QString text;
    text.reserve(room);
    // Each line is decoded on its own, as it was read: a broken sequence at the end of one line
    // is not completed by the next.
    AppendUtf8Decoded(text, Unquote(head.sliced(prefix.size() - 1)));
    for (int j = first + 1; j <= last; ++j)
        AppendUtf8Decoded(text, Unquote(TrimControls(lines.Bytes(j))));
    return text;
}

TPluralEntry PluralEntryAt(const TUtf8Lines& lines, int first)
{
    TPluralEntry entry;
    int at = first;
    bool inOrder = true;
    while (at < lines.Count()) {
        const int form = PluralMsgstrForm(lines.Bytes(at));
        if (form < 0)
            break;
        inOrder = inOrder && form == int(entry.FormLines.size());
        entry.FormLines.push_back(at);
        ++at;
        while (at < lines.Count() && IsContinuation(lines.Bytes(at)))
            ++at;
    }
    entry.Last = at - 1;

    // Above the forms: the msgid_plural with its continuation lines, and the msgid above that.
    const int pluralStart = FirstOfContinuations(lines, first - 1) - 1;
    if (pluralStart < 0)
        return entry;
    entry.Plural = JoinedString(lines, MsgidPluralPrefix, pluralStart, first - 1);
    const int singularStart = FirstOfContinuations(lines, pluralStart - 1) - 1;
    if (entry.Plural.isEmpty() || singularStart < 0)
        return entry;
    entry.Singular = JoinedString(lines, MsgidPrefix, singularStart, pluralStart - 1);
    entry.WellFormed = inOrder && !entry.Singular.isEmpty();
    return entry;
}

namespace {
// "12, 40, ...": the first few lines, 1-based.
QString FirstLineNumbers(const std::vector<int>& lines)
{
    QStringList numbers;
    for (std::size_t i = 0; i < lines.size() && i < 5; ++i)
        numbers << QString::number(lines[i] + 1);
    if (lines.size() > 5)
        numbers << QStringLiteral("...");
    return numbers.join(QStringLiteral(", "));
}
} // namespace

QString MessagesWithNulLeftText(const std::vector<int>& lines)
{
    if (lines.empty())
        return QString();
    if (lines.size() == 1)
        return QCoreApplication::translate(
                   "PluralEntries",
                   "1 message left untranslated: it holds a NUL character (line %1)")
            .arg(FirstLineNumbers(lines));
    return QCoreApplication::translate(
               "PluralEntries",
               "%1 messages left untranslated: they hold a NUL character (line %2)")
        .arg(lines.size())
        .arg(FirstLineNumbers(lines));
}

QString PluralEntriesLeftText(const std::vector<int>& lines)
{
    if (lines.empty())
        return QString();
    if (lines.size() == 1)
        return QCoreApplication::translate(
                   "PluralEntries",
                   "1 plural entry left as it is: the header's Plural-Forms does not give the "
                   "number of msgstr[N] lines (line %1)")
            .arg(FirstLineNumbers(lines));
    return QCoreApplication::translate(
               "PluralEntries",
               "%1 plural entries left as they are: the header's Plural-Forms does not give the "
               "number of msgstr[N] lines (line %2)")
        .arg(lines.size())
        .arg(FirstLineNumbers(lines));
}
