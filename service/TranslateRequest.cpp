// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/TranslateRequest.h"

#include "service/ServiceError.h"
#include "service/ServiceLanguages.h"

#include <httplib.h>
#include <optional>
#include <QByteArrayList>
#include <QStringDecoder>

namespace {
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// application/x-www-form-urlencoded value: "+" is a space, "%HH" a byte. A "%" without two hex
// digits is refused rather than passed through, so a damaged request never reaches an engine.
QByteArray FormDecode(const QByteArray& encoded, const char* key)
{
    // Checks the whole value first, because fromPercentEncoding does not report a bad escape. In
    // "%4" i + 2 equals the size, so it is refused; "%41" passes.
    for (qsizetype i = 0; i < encoded.size(); ++i)
        if (encoded[i] == '%' &&
            (i + 2 >= encoded.size() || !IsHexDigit(encoded[i + 1]) || !IsHexDigit(encoded[i + 2])))
            throw EServiceError(400, QStringLiteral("malformed query: bad percent-encoding in %1")
                                         .arg(QLatin1StringView(key)));
    QByteArray plus = encoded;
    // Must come before the percent-decoding: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". The
    // other way round, the encoded plus would turn into a space.
    plus.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus);
}

QString DecodeStrictUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error, instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError() means something only after
    // it.
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw EServiceError(400, QStringLiteral("malformed query: text is not valid UTF-8"));
    return text;
}

QString LanguageOf(const QByteArray& code, const char* role)
{
    QString canonical = CanonicalLanguageCode(QString::fromLatin1(code));
    // The code quoted in the reason is cut to 16 bytes and percent-encoded, as the reason goes
    // into the reply and the log.
    if (canonical.isEmpty())
        throw EServiceError(400, QStringLiteral("unknown %1 language code \"%2\"")
                                     .arg(QLatin1StringView(role),
                                          QString::fromLatin1(code.left(16).toPercentEncoding())));
    return canonical;
}
} // namespace

TTranslateRequest ParseTranslateRequest(const httplib::Request& request, qsizetype maxTextBytes)
{
    // Works on the raw target, so "&" and "=" split the query before decoding: "text=a%26b" stays
    // one pair and gives "a&b".
    const QByteArray target = QByteArray::fromStdString(request.target);
    const qsizetype question = target.indexOf('?');
    const QByteArray query = question < 0 ? QByteArray() : target.mid(question + 1);

    std::optional<QByteArray> text;
    std::optional<QByteArray> langpair;
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = FormDecode(equals < 0 ? pair : pair.left(equals), "a key");
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Points at the variable that the key fills, or at nothing for other keys, whose values
        // are skipped without being decoded.
        std::optional<QByteArray>* slot = key == "text"       ? &text
                                          : key == "langpair" ? &langpair
                                                              : nullptr;
        if (slot == nullptr)
            continue;
        // An optional tells an empty value from an absent one, so "text=&text=hi" also counts as
        // given twice.
        if (slot->has_value())
            throw EServiceError(
                400,
                QStringLiteral("malformed query: %1 given twice").arg(QString::fromLatin1(key)));
        *slot = FormDecode(value, key.constData());
    }
    if (!text)
        throw EServiceError(400, QStringLiteral("malformed query: no text"));
    if (!langpair)
        throw EServiceError(400, QStringLiteral("malformed query: no langpair"));

    // Counts decoded bytes, not characters: "%C3%A9" is one letter and counts as 2.
    if (text->size() > maxTextBytes)
        throw EServiceError(413, QStringLiteral("text too long: %1 bytes, the limit is %2")
                                     .arg(text->size())
                                     .arg(maxTextBytes));
    if (text->isEmpty())
        throw EServiceError(400, QStringLiteral("malformed query: text is empty"));
    if (text->contains('\0'))
        throw EServiceError(400, QStringLiteral("malformed query: text holds a zero byte"));

    const QByteArrayList codes = langpair->split('|');
    // "en|es|de" gives three parts and is refused; "en|" gives two, and its empty code goes on to
    // LanguageOf.
    if (codes.size() != 2)
        throw EServiceError(400,
                            QStringLiteral("malformed query: langpair is not source|destination"));

    TTranslateRequest parsed;
    parsed.Source = LanguageOf(codes[0], "source");
    parsed.Destination = LanguageOf(codes[1], "destination");
    parsed.Text = DecodeStrictUtf8(*text);
    return parsed;
}
