// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The translation page as the exchange reads it and the local translation service writes it:
// both sides spell its parts from here, so that a page the service writes is always one the
// exchange can read.

// The script variable that carries the translation: the page holds
// TRANSLATED_TEXT='...' and the translation is the string after the marker and its opening
// quote, up to the next apostrophe.
inline constexpr char PageTranslationMarker[] = "TRANSLATED_TEXT=";
inline constexpr char PageTranslationQuote = '\'';

// The mark of the engine in the page's head:
// <meta name="translation-engine" content="ENGINE; REASON">.
inline constexpr char PageEngineMetaName[] = "translation-engine";
inline constexpr char PageEngineSeparator = ';';

// The engines the service names in the mark.
inline constexpr char PagePseudoEngine[] = "pseudo";
inline constexpr char PageApertiumEngine[] = "apertium";
inline constexpr char PageLibreTranslateEngine[] = "libretranslate";

// The start of the reason when the automatic choice has no offline pair for the languages and
// falls back to pseudo-localisation: "no offline pair for en|af".
inline constexpr char PageNoOfflinePair[] = "no offline pair";

// The language pairs the service translates, its answer to GET PagePairsPath: plain UTF-8 text,
// one line "SOURCE|DESTINATION ENGINE" for each pair that a real engine translates, in the
// language table's page codes ("en|es apertium"), then, when the engine serves every other pair
// too, the line "*|* ENGINE" ("*|* pseudo" when the rest is pseudo-localised, "*|* libretranslate"
// when a server that the service does not ask for its languages serves them all). A pair without
// a line of its own is served by the "*|*" line, or refused when there is none. Fields are
// separated by one space; fields after the engine are for later versions and ignored.
inline constexpr char PagePairsPath[] = "/pairs";
inline constexpr char PagePairsAnyLanguage[] = "*";
inline constexpr char PagePairsCodeSeparator = '|';
inline constexpr char PagePairsFieldSeparator = ' ';
