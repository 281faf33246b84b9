// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The script string of the page: the translation written so that a client which cuts the text
// out up to the first apostrophe, then decodes backslash escapes, then HTML references, then
// UTF-8, gets back exactly the translation.
QByteArray EscapeScriptText(const QString& translation);

// The whole HTML page that answers a translation request. Its head carries
// <meta name="translation-engine" content="ENGINE; REASON">, the engine that made the
// translation and why it was chosen, apart from the script that carries the text.
QByteArray WriteTranslationPage(const QString& translation, const QString& engine,
                                const QString& reason);
