#include "po/DestinationAssembly.h"

#include "text/FindUnits.h"

using namespace Qt::StringLiterals;

namespace {
bool IsOctal(QChar c)
{
    return c >= u'0' && c <= u'7';
}

bool IsHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Length of the PO escape sequence starting with the backslash at index, 0 when none starts
// there. The message went out with its escapes as written, so those that come back are kept.
qsizetype EscapeLength(QStringView text, qsizetype index)
{
    if (index + 1 >= text.size())
        return 0;
    const QChar next = text[index + 1];
    if (QStringView(u"ntrabfv\\\"'?").contains(next))
        return 2;
    if (IsOctal(next))
        return 2;
    if (next == u'x' && index + 2 < text.size() && IsHex(text[index + 2]))
        return 3;
    return 0;
}

void AppendControl(QString& out, QChar c)
{
    switch (c.unicode()) {
    case '\n':
        out += u"\\n";
        return;
    case '\r':
        out += u"\\r";
        return;
    case '\t':
        out += u"\\t";
        return;
    case '\a':
        out += u"\\a";
        return;
    case '\b':
        out += u"\\b";
        return;
    case '\f':
        out += u"\\f";
        return;
    case '\v':
        out += u"\\v";
        return;
    default:
        out += u'\\' + QString::number(c.unicode(), 8).rightJustified(3, u'0');
    }
}

// Index of the first character at or after from that is not copied as it is, or the size of
// text.
qsizetype NextEscape(QStringView text, qsizetype from)
{
    return FindFirstOf(text, from, "\\\""_L1, true);
}

void AppendPoQuoted(QString& out, QStringView translation)
{
    out.reserve(out.size() + translation.size() + 8);
    qsizetype plain = 0; // start of the run of characters copied as they are
    for (qsizetype i = 0; (i = NextEscape(translation, i)) < translation.size(); ++i) {
        const QChar c = translation[i];
        out += translation.sliced(plain, i - plain);
        if (c == u'\\') {
            const qsizetype length = EscapeLength(translation, i);
            if (length == 0) {
                out += u"\\\\";
            } else {
                out += translation.sliced(i, length);
                i += length - 1;
            }
        } else if (c == u'"') {
            out += u"\\\"";
        } else {
            AppendControl(out, c);
        }
        plain = i + 1;
    }
    out += translation.sliced(plain);
}
} // namespace

QString PoQuote(const QString& translation)
{
    QString out;
    AppendPoQuoted(out, translation);
    return out;
}

bool AssembleDestination(TWorkList& workList, TLineSink& destination)
{
    // The entries in order, as what they write: an item, a line that was changed (emptied), or
    // a run of lines that pass through unchanged, which goes in as it stands in the source.
    const auto walk = [&workList](auto onItem, auto onLine, auto onRun) {
        for (int i = 0; i < workList.Count();) {
            if (TTranslatableItem* item = workList.Item(i)) {
                onItem(*item);
                ++i;
                continue;
            }
            const int last = workList.LastUnchangedLine(i);
            if (last < i) {
                onLine(workList.LineUtf8(i));
                ++i;
            } else {
                onRun(i, last);
                i = last + 1;
            }
        }
    };

    destination.Clear();
    // About the size of the result, with each message's length standing in for its translation,
    // and a little more: growing a large editor costs more than a little room to spare, and
    // room reserved beyond that is memory the editor holds for nothing.
    qsizetype expected = 0;
    walk(
        [&](const TTranslatableItem& item) { expected += item.GetSourceText().size() + 10; },
        [&](QByteArrayView line) { expected += line.size() + 1; },
        [&](int first, int last) { expected += workList.Source().Joined(first, last).size() + 1; });
    destination.Expect(expected + expected / 32, workList.Count());

    QString line; // one buffer for every msgstr line
    walk(
        [&](TTranslatableItem& item) {
            line.truncate(0);
            line += u"msgstr \"";
            AppendPoQuoted(line, item.GetTranslatedText());
            line += u'"';
            destination.Add(line);
        },
        [&](QByteArrayView changed) { destination.AddUtf8(changed); },
        [&](int first, int last) { destination.AddUtf8Lines(workList.Source(), first, last); });

    // Empty exactly when no line or one empty line was written.
    const int count = workList.Count();
    return count > 1 ||
           (count == 1 && !(workList.Item(0) == nullptr && workList.LineUtf8(0).isEmpty()));
}
