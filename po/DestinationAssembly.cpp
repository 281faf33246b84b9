#include "po/DestinationAssembly.h"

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
qsizetype EscapeLength(const QString& text, qsizetype index)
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
} // namespace

QString PoQuote(const QString& translation)
{
    QString out;
    out.reserve(translation.size() + 8);
    for (qsizetype i = 0; i < translation.size(); ++i) {
        const QChar c = translation[i];
        if (c == u'\\') {
            const qsizetype length = EscapeLength(translation, i);
            if (length == 0) {
                out += u"\\\\";
            } else {
                out += QStringView(translation).sliced(i, length);
                i += length - 1;
            }
        } else if (c == u'"') {
            out += u"\\\"";
        } else if (c.unicode() < 0x20) {
            AppendControl(out, c);
        } else {
            out += c;
        }
    }
    return out;
}

bool AssembleDestination(TWorkList& workList, TLineList& destination)
{
    destination.Clear();
    destination.Reserve(workList.Count());
    for (int i = 0; i < workList.Count(); ++i) {
        TWorkEntry& entry = workList.Entry(i);
        if (entry.Item)
            destination.Add(QStringLiteral("msgstr \"") + PoQuote(entry.Item->GetTranslatedText()) +
                            u'"');
        else
            destination.Add(entry.Line);
    }
    return !destination.IsEmpty();
}
