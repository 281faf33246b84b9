// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TranslationRequests.h"

// Cuts parameters out of a raw request by the text around them, and builds a reply from the
// result.
QString RequestedText(const QByteArray& request)
{
    const qsizetype start = request.indexOf("?text=") + 6;
    QByteArray encoded = request.mid(start, request.indexOf('&', start) - start);
    // Plus signs become spaces before percent-decoding, so that an encoded plus survives:
    // "a+b%2Bc" gives "a b+c".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.replace('+', ' ')));
}

QByteArray LanguagePair(const QByteArray& request)
{
    const qsizetype start = request.indexOf("&langpair=") + 10;
    // The value runs to the space before the HTTP version, so langpair must be the last parameter.
    return request.mid(start, request.indexOf(' ', start) - start);
}

TScriptedReply CapitalsPage(const QByteArray& request)
{
    return TScriptedReply::Bytes(
        TScriptedHttpServer::TranslationPage(RequestedText(request).toUpper()));
}

TLineList Lines(const QStringList& lines)
{
    TLineList list;
    list.Reserve(lines.size());
    for (const QString& line : lines)
        list.Add(line);
    return list;
}
