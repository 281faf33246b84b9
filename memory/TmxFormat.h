// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What our TMX files carry beyond a <seg> of each language, so that a message comes back whole:
// a <prop> of the <tu> for the msgctxt (present and empty for msgctxt "") and the msgid_plural,
// a <prop> of the target's <tuv> for each form after the first (the <seg> holds msgstr[0], which
// is what tools that know no plural forms take). A character XML cannot hold (a control
// character, such as ESC in terminal colours) stands in the <seg> as an empty <ph> whose type
// names it.
namespace NTmx {
inline const QString ContextProp = QStringLiteral("x-gettext-msgctxt");
inline const QString PluralProp = QStringLiteral("x-gettext-msgid-plural");
// Followed by the form's index: "x-gettext-msgstr[1]".
inline const QString FormProp = QStringLiteral("x-gettext-msgstr");
// Followed by the character's code in hex: "x-char-1b".
inline const QString CharPh = QStringLiteral("x-char-");

// A gettext language code as TMX writes it ("pt_BR" → "pt-BR") and back ("EN-us" → "en_US").
QString TmxLanguage(const QString& gettext);
QString GettextLanguage(const QString& tmx);
} // namespace NTmx
