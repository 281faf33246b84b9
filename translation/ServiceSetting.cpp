#include "translation/ServiceSetting.h"

#include <QtGlobal>

QString TranslationServiceHost()
{
    const QString fromEnvironment = qEnvironmentVariable("QUILLBRIDGE_SERVICE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(QUILLBRIDGE_DEFAULT_SERVICE);
}
