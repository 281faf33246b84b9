// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/ServiceSetting.h"

#include "base/Errors.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace {

constexpr char Variable[] = "QUILLBRIDGE_SERVICE";

bool IsHostNameCharacter(QChar c)
{
    // Letters, digits and hyphens (RFC 1123), and the underscore that resolvers and
    // /etc/hosts accept although DNS names do not use it.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_';
}

// A host name or an IPv4 address: labels of those characters between dots, none empty, a final
// dot allowed (the root of an absolute name).
bool IsHostName(QStringView name)
{
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty())
        return false;
    for (const QStringView label : name.tokenize(u'.')) {
        if (label.isEmpty() || label.size() > 63)
            return false;
        for (const QChar c : label)
            if (!IsHostNameCharacter(c))
                return false;
    }
    return true;
}

// The inside of an IPv6 literal's brackets (RFC 3986's IP-literal): hexadecimal groups between
// colons, an IPv4 address at the end allowed.
bool IsIpv6Address(QStringView address)
{
    if (!address.contains(u':'))
        return false;
    for (const QChar c : address)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
              c == u':' || c == u'.'))
            return false;
    return true;
}

// A decimal TCP port from 1 to 65535.
bool IsPort(QStringView port)
{
    if (port.isEmpty() || port.size() > 5)
        return false;
    for (const QChar c : port)
        if (c < u'0' || c > u'9')
            return false;
    const int value = port.toInt();
    return value >= 1 && value <= 65535;
}

} // namespace

QString TranslationServiceHost()
{
    QString fromEnvironment = qEnvironmentVariable(Variable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(QUILLBRIDGE_DEFAULT_SERVICE);
}

bool ServiceHostIsSet()
{
    return !qEnvironmentVariable(Variable).trimmed().isEmpty();
}

bool IsServiceHost(const QString& host)
{
    // The host is put between "http://" and the page's path as it stands, so a scheme, a path,
    // a user, a space or a second colon would make another address or none.
    QStringView rest(host);
    QStringView port;
    bool hasPort = false;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0 || !IsIpv6Address(rest.sliced(1, close - 1)))
            return false;
        const QStringView after = rest.sliced(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return false;
            hasPort = true;
            port = after.sliced(1);
        }
        return !hasPort || IsPort(port);
    }
    const qsizetype colon = rest.indexOf(u':');
    if (colon >= 0) {
        hasPort = true;
        port = rest.sliced(colon + 1);
        rest = rest.first(colon);
    }
    return IsHostName(rest) && (!hasPort || IsPort(port));
}

void CheckServiceHost(const QString& host)
{
    if (IsServiceHost(host))
        return;
    // Only a build made with a malformed default gets here without the variable set.
    const QString setting =
        qEnvironmentVariable(Variable).trimmed().isEmpty()
            ? QCoreApplication::translate("ServiceSetting", "The built-in translation page")
            : QString::fromLatin1(Variable);
    throw EQuillbridgeError(
        QCoreApplication::translate("ServiceSetting",
                                    "%1 \"%2\" is not of the form host[:port] (a host name "
                                    "or address, and a port from 1 to 65535)")
            .arg(setting, host));
}
