// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/TeamMemoryUrl.h"

#include <QCoreApplication>
#include <QUrl>

bool TeamMemoryUrlHoldsPassword(const QString& url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return false;
    const QString rest = url.mid(scheme + 3);
    // libpq takes the user information up to the first '@' met before the path, and a ':' in
    // it starts the password, an empty one too.
    const qsizetype at = rest.indexOf(u'@');
    const qsizetype path = rest.indexOf(u'/');
    if (at >= 0 && (path < 0 || at < path) && rest.left(at).contains(u':'))
        return true;
    const qsizetype query = rest.indexOf(u'?');
    if (query < 0)
        return false;
    // Its keys are percent-decoded as the values are ("pass%77ord").
    for (const QString& parameter : rest.mid(query + 1).split(u'&')) {
        const QString key = QUrl::fromPercentEncoding(parameter.section(u'=', 0, 0).toUtf8());
        if (key == QLatin1String("password"))
            return true;
    }
    return false;
}

QString TeamMemoryPasswordRefusedText()
{
    return QCoreApplication::translate(
        "TQuillbridgeSession",
        "The team memory's URL must not hold a password; libpq reads it from PGPASSFILE, "
        "~/.pgpass or PGPASSWORD");
}
