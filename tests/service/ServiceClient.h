// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Asks the translation page at host ("127.0.0.1:port") for text from source to destination
// through the program's own client (one exchange of an item made without intelligent
// translation). False with why when the exchange failed.
bool ClientTranslate(const QString& host, const QString& text, const char* source,
                     const char* destination, QString& translation, QString& why);

// The translation carried by a page, cut out and decoded by the program's own routines; false
// when they refuse the page.
bool DecodeTranslationPage(const QByteArray& page, QString& translation);
