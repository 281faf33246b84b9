// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ServiceLanguages.h"

#include "base/Languages.h"

// Scans the language table in order and returns the matching entry's own PageCode, not the
// caller's spelling; without a match the string is null.
QString CanonicalLanguageCode(const QString& code)
{
    for (const TLanguage& language : Languages)
        if (code.compare(QLatin1StringView(language.PageCode), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(language.PageCode);
    return {};
}
