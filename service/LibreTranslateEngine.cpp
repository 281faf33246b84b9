// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/LibreTranslateEngine.h"

#include "base/Languages.h"
#include "service/ServiceError.h"

#include <httplib.h>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// LibreTranslate's code for the page's code of a language of the table.
QString LibreTranslateCode(const QString& code)
{
    // The comparison is case-sensitive, so codes are expected in the table's own spelling.
    for (const TLanguage& language : Languages)
        if (code == QLatin1StringView(language.PageCode))
            return QString::fromLatin1(language.LibreTranslateCode);
    // A code the table does not hold goes to the server as it is, and the server decides.
    return code;
}

// The "error" text of a LibreTranslate error answer, cut short; the status alone otherwise.
QString ErrorOf(const httplib::Response& answer)
{
    // A body that is not a JSON object yields an empty object here, hence an empty error text and
    // the fallback to the status.
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
    // simplified() folds line breaks into spaces, so the text stays on one line; it runs before
    // the cut to 200 characters.
    const QString error = object.value(QStringLiteral("error")).toString().simplified().left(200);
    return error.isEmpty() ? QStringLiteral("status %1").arg(answer.status) : error;
}

std::pair<time_t, time_t> SecondsAndMicroseconds(int milliseconds)
{
    // 2500 ms gives 2 s and 500000 µs.
    return {milliseconds / 1000, (milliseconds % 1000) * 1000};
}
} // namespace

TLibreTranslateEngine::TLibreTranslateEngine(QUrl base, QString apiKey, int timeoutMs)
    : FBase(std::move(base)), FApiKey(std::move(apiKey)), FTimeoutMs(timeoutMs)
{
}

QString TLibreTranslateEngine::CheckBase(const QUrl& base)
{
    if (!base.isValid() || (base.scheme() != u"http" && base.scheme() != u"https") ||
        base.host().isEmpty())
        return QStringLiteral("the LibreTranslate address must be an http or https URL");
    // Describe prints the address, and toDisplayString drops a password but not a user name.
    if (!base.userInfo().isEmpty())
        return QStringLiteral("the LibreTranslate address must not hold credentials; put the key "
                              "in QUILLBRIDGE_LIBRETRANSLATE_KEY");
    // Translate takes only the origin and the path from the address, so a query would be lost
    // without notice.
    if (base.hasQuery() || base.hasFragment())
        return QStringLiteral("the LibreTranslate address must not have a query or fragment");
    return {};
}

QString TLibreTranslateEngine::WithoutKey(QString text) const
{
    // Replacing an empty string would insert "(key)" between all the characters, so an unset key
    // must skip this.
    if (!FApiKey.isEmpty())
        text.replace(FApiKey, QStringLiteral("(key)"));
    return text;
}

QString TLibreTranslateEngine::Translate(const QString& text, const QString& source,
                                         const QString& destination)
{
    const QString origin = FBase.toString(QUrl::RemovePath | QUrl::RemoveQuery |
                                          QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    QString path = FBase.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    path += QStringLiteral("/translate");

    QJsonObject body{{QStringLiteral("q"), text},
                     {QStringLiteral("source"), LibreTranslateCode(source)},
                     {QStringLiteral("target"), LibreTranslateCode(destination)},
                     {QStringLiteral("format"), QStringLiteral("text")}};
    if (!FApiKey.isEmpty())
        body.insert(QStringLiteral("api_key"), FApiKey);

    // One client for each call: Translate runs on several threads at once, and this way they share
    // no connection or settings.
    httplib::Client client(origin.toStdString());
    const auto [seconds, microseconds] = SecondsAndMicroseconds(FTimeoutMs);
    // The limit holds separately for connecting, for each read and for each write, so a whole call
    // can take longer than FTimeoutMs.
    client.set_connection_timeout(seconds, microseconds);
    client.set_read_timeout(seconds, microseconds);
    client.set_write_timeout(seconds, microseconds);
    const httplib::Result answer = client.Post(
        path.toStdString(), QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
        "application/json");
    if (!answer) {
        const httplib::Error error = answer.error();
        // A failure while sending or reading counts as 504; any other, such as a refused
        // connection, as 502.
        const int status =
            error == httplib::Error::Read || error == httplib::Error::Write ? 504 : 502;
        throw EServiceError(status, QStringLiteral("LibreTranslate server not reachable: %1")
                                        .arg(QString::fromStdString(httplib::to_string(error))));
    }
    const int status = answer->status;
    if (status == 400)
        throw EServiceError(
            400,
            WithoutKey(
                QStringLiteral("LibreTranslate refused the request: %1").arg(ErrorOf(*answer))));
    // Reported as 503 rather than 429, because the server is limiting this service and the same
    // request may succeed later.
    if (status == 429)
        throw EServiceError(
            503, WithoutKey(QStringLiteral("LibreTranslate rate limit: %1").arg(ErrorOf(*answer))));
    // The refused key belongs to the service, so the client must not get a 4xx for it.
    if (status == 403)
        throw EServiceError(
            502,
            WithoutKey(
                QStringLiteral("LibreTranslate refused the API key: %1").arg(ErrorOf(*answer))));
    // Catches every other status, redirects and other 2xx codes included, since only 200 is read
    // as a translation.
    if (status != 200)
        throw EServiceError(502, WithoutKey(QStringLiteral("LibreTranslate failed: %1 (status %2)")
                                                .arg(ErrorOf(*answer))
                                                .arg(status)));

    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer->body), &parseError);
    const QJsonValue translated = document.object().value(QStringLiteral("translatedText"));
    // isString() also turns down an answer where the field is missing, null or a number.
    if (parseError.error != QJsonParseError::NoError || !translated.isString())
        throw EServiceError(502, QStringLiteral("LibreTranslate gave no translatedText"));
    QString translation = translated.toString();
    // Keeps TEngine's promise that a text that is not empty never gets an empty translation.
    if (translation.isEmpty())
        throw EServiceError(502, QStringLiteral("LibreTranslate gave an empty translation"));
    return translation;
}

QString TLibreTranslateEngine::Describe() const
{
    // Both values go in with one arg call, so a percent escape in the address, such as "%2F", is
    // not taken for the second place marker.
    return QStringLiteral("LibreTranslate at %1 for every pair it supports (%2)")
        .arg(FBase.toDisplayString(),
             FApiKey.isEmpty() ? QStringLiteral("no API key") : QStringLiteral("API key set"));
}
