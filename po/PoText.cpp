#include "po/PoText.h"

QString WhyNotPoText(const TUtf8Lines& lines)
{
    bool hasMsgid = false;
    for (int i = 0; i < lines.Count(); ++i) {
        const QByteArrayView line = lines.Bytes(i);
        if (line.contains('\0'))
            return QStringLiteral("it holds NUL bytes: a binary file, or UTF-16 without its "
                                  "byte-order mark");
        if (!hasMsgid && line.trimmed().startsWith("msgid"))
            hasMsgid = true;
    }
    if (!hasMsgid)
        return QStringLiteral("it holds no msgid line");
    return QString();
}
