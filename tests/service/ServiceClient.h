#pragma once

#include <QByteArray>
#include <QString>

// Asks the translation page at host ("127.0.0.1:port") for text from source to destination,
// as the program does. False with why when the exchange failed.
bool ClientTranslate(const QString& host, const QString& text, const char* source,
                     const char* destination, QString& translation, QString& why);

// The translation carried by a page, decoded as the program decodes it; false when the page
// cannot be decoded.
bool DecodeTranslationPage(const QByteArray& page, QString& translation);
