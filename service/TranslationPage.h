#pragma once

#include <QByteArray>
#include <QString>

// The script string of the page: the translation written so that a client which cuts the text
// out up to the first apostrophe, then decodes backslash escapes, then HTML references, then
// UTF-8, gets back exactly the translation.
QByteArray EscapeScriptText(const QString& translation);

// The whole HTML page that answers a translation request.
QByteArray WriteTranslationPage(const QString& translation);
