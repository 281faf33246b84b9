#pragma once

#include "translation/HttpClient.h"
#include "translation/TranslatableItem.h"

#include <QByteArray>
#include <QString>

// Translates one item through the translation page: one GET (redirects followed), the
// translation cut out of the page, decoded, and stored with SetTranslation. On failure an
// EExchangeError leaves and the item is untouched. host: "name" or "name:port".
void TranslateItem(THttpClient& client, const QString& host, TTranslatableItem& item,
                   const QByteArray& sourceCode, const QByteArray& destinationCode,
                   QByteArray& answerStream);

// The request address for text (UTF-16) between the two codes.
QByteArray TranslationUrl(const QString& host, const QString& text, const QByteArray& sourceCode,
                          const QByteArray& destinationCode);

QByteArray FormEncode(const QByteArray& utf8);
QByteArray ExtractTranslation(const QByteArray& answer);
QByteArray DecodeEscapes(const QByteArray& escaped);   // raises on an octal value above 255
QByteArray DecodeEntities(const QByteArray& text);     // raises on an unknown reference
QByteArray EncodeUtf8(const QString& text);
QString DecodeUtf8(const QByteArray& bytes);           // empty text for malformed input
