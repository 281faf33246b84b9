// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/CatalogueLanguage.h"

#include "base/Languages.h"
#include "lines/Utf8Lines.h"
#include "po/PoHeader.h"

std::optional<int> LanguageOfField(QByteArrayView value)
{
    const QString code = QString::fromUtf8(value).trimmed();
    if (code.isEmpty())
        return std::nullopt;
    if (const std::optional<int> exact = FindLanguage(code))
        return exact;
    // gettext's Language field is ll, ll_CC or ll@variant (a locale name may carry .charset
    // too); a country or variant the table does not list is still its language.
    qsizetype end = 0;
    while (end < code.size() && code[end] != u'_' && code[end] != u'@' && code[end] != u'.')
        ++end;
    if (end == 0 || end == code.size())
        return std::nullopt;
    return FindLanguage(code.first(end));
}

std::optional<int> CatalogueLanguage(const TLineList& lines)
{
    // The header is the first entry: only the lines up to the second msgid are converted, so
    // that a large catalogue is not copied for it.
    TUtf8Lines head;
    int msgids = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        if (lines.Get(i).trimmed().startsWith(u"msgid ") && ++msgids == 2)
            break;
        head.Add(lines.Get(i));
    }
    const std::optional<QByteArray> field = FindPoHeader(head).Field("Language");
    if (!field)
        return std::nullopt;
    return LanguageOfField(*field);
}
