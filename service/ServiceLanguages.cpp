#include "service/ServiceLanguages.h"

#include "base/Languages.h"

QString CanonicalLanguageCode(const QString& code)
{
    for (const char* known : LanguageCodes)
        if (code.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(known);
    return {};
}
