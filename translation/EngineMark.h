// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// Which engine made a translation page, as the local translation service marks its pages:
// <meta name="translation-engine" content="ENGINE; REASON">. Other services give no mark.
struct TEngineMark
{
    QString Engine; // "apertium", "pseudo", "libretranslate", ...
    QString Reason; // "offline pair en|es", "no offline pair for en|af", ...

    bool operator==(const TEngineMark&) const = default;
};

// The mark of a page, or nullopt when it has none.
std::optional<TEngineMark> ReadEngineMark(const QByteArray& page);

// What the user is told about the engine of a page between two languages (ordinals of the
// language table): "Translated by Apertium (en→es)", "Pseudo-localisation: no offline engine for
// English → Afrikaans".
QString EngineMarkText(const TEngineMark& mark, int sourceLanguage, int destinationLanguage);

// The engine with the languages, for a summary: "Apertium (en→es)".
QString EngineName(const TEngineMark& mark, int sourceLanguage, int destinationLanguage);
// The engine's name alone as the user reads it: "apertium" is "Apertium".
QString EngineDisplayName(const QString& engine);

// The page pseudo-localised the text: no translation, whatever it looks like.
bool IsPseudoLocalisation(const TEngineMark& mark);
