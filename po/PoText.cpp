// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/PoText.h"

#include <QCoreApplication>

namespace {

QString HoldsNul()
{
    return QCoreApplication::translate("PoText",
                                       "it holds NUL bytes: a binary file, or UTF-16 without its "
                                       "byte-order mark");
}

QString HoldsNoMsgid()
{
    return QCoreApplication::translate("PoText", "it holds no msgid line");
}

} // namespace

QString WhyNotPoText(const TLineList& lines)
{
    if (lines.Count() == 0)
        return HoldsNoMsgid();
    // The lines lie back to back in one string: one search over all of them.
    const QStringView first = lines.Get(0), last = lines.Get(lines.Count() - 1);
    // The view runs from the first line's start to the last one's end, so the line breaks between
    // them are searched as well. It needs at least one line, which the check above ensures.
    if (QStringView(first.data(), last.data() + last.size()).contains(QChar(u'\0')))
        return HoldsNul();
    // The keyword must open the line, blanks aside: an obsolete "#~ msgid" does not count.
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.Get(i).trimmed().startsWith(u"msgid"))
            return QString();
    return HoldsNoMsgid();
}

QString WhyNotPoText(const TUtf8Lines& lines)
{
    bool hasMsgid = false;
    // The loop does not stop at the first msgid, since a NUL in a later line still refuses the
    // text.
    for (int i = 0; i < lines.Count(); ++i) {
        const QByteArrayView line = lines.Bytes(i);
        if (line.contains('\0'))
            return HoldsNul();
        if (!hasMsgid && line.trimmed().startsWith("msgid"))
            hasMsgid = true;
    }
    return hasMsgid ? QString() : HoldsNoMsgid();
}
