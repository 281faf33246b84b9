// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translation/EnginePairs.h"

#include <optional>
#include <QString>
#include <QStringList>

// The language a command line names: a display name, the page's code or gettext's ("German",
// "iw", "he", "zh_CN"), in any case, or a locale name of one ("pt_BR", "de_DE.UTF-8").
std::optional<int> CommandLineLanguage(const QString& text);

// The display names of the languages close to text, for the message that refuses it: those
// whose name or codes begin as it does or differ from it by a letter or two.
QStringList CloseLanguages(const QString& text);

// The usage error's text for a language the table does not hold, with the close matches.
QString UnknownLanguageText(const QString& text);

// The --list-languages table: a line for each language with its name, the page's code,
// gettext's code and, from source, whether a real engine of the service translates into it.
QString LanguagesTable(int source, const TEnginePairs& pairs);
