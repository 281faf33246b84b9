// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// The 80 languages offered for source and destination. A language's place in the list offered
// is its ordinal, and the table below has the language's row at it (Languages.cpp checks this
// order when it compiles).
enum class TLanguages
{
    Afrikaans,
    Albanian,
    Arabic,
    Armenian,
    Azerbaijani,
    Basque,
    Belarusian,
    Bengali,
    Bosnian,
    Bulgarian,
    Catalan,
    Cebuano,
    Chinese,
    Croatian,
    Czech,
    Danish,
    Dutch,
    English,
    Esperanto,
    Estonian,
    Filipino,
    Finnish,
    French,
    Galician,
    Georgian,
    German,
    Greek,
    Gujarati,
    Haitian,
    Hausa,
    Hebrew,
    Hindi,
    Hmong,
    Hungarian,
    Icelandic,
    Igbo,
    Indonesian,
    Irish,
    Italian,
    Japanese,
    Javanese,
    Kannada,
    Khmer,
    Korean,
    Lao,
    Latin,
    Latvian,
    Lithuanian,
    Macedonian,
    Malay,
    Maltese,
    Maori,
    Marathi,
    Mongolian,
    Nepali,
    Norwegian,
    Persian,
    Polish,
    Portuguese,
    Punjabi,
    Romanian,
    Russian,
    Serbian,
    Slovak,
    Slovenian,
    Somali,
    Spanish,
    Swahili,
    Swedish,
    Tamil,
    Telugu,
    Thai,
    Turkish,
    Ukrainian,
    Urdu,
    Vietnamese,
    Welsh,
    Yiddish,
    Yoruba,
    Zulu
};

constexpr int LanguageCount = 80;

// Every code of one language, in one row, so that the page's request, the destination's file
// name and its header's Language field can never name a language differently.
struct TLanguage
{
    // The language the row is of, at its ordinal.
    TLanguages Language;
    // The display name: the enumeration identifier's text, e.g. "English".
    const char* Name;
    // The translation page's code, sent in its langpair ("af" ... "zu"; "zh-CN", "iw", "jw",
    // "tl", "no"): the page still expects the codes that ISO 639 has since replaced.
    const char* PageCode;
    // The code gettext gives the language, as msginit writes it in the header's Language field
    // and as the catalogue's file name says it ("he", "jv", "fil", "nb", "zh_CN").
    const char* GettextCode;
    // Apertium's name of the language in its pairs' modes: ISO 639-3, as the current pairs use
    // ("nob" for Norwegian Bokmål, Apertium's "pes" for Persian).
    const char* ApertiumCode;
    // Other names Apertium's modes give the language, space-separated: a pair into
    // Serbo-Croatian has one mode for each standard ("hbs_HR") and a pair from it reads them all
    // ("hbs"); older pairs use the two-letter or the macrolanguage's code ("nb", "fas", "zlm").
    const char* ApertiumAliases;
    // LibreTranslate's code: ISO 639-1 where the page keeps an older one ("he", "jv"), and
    // Chinese without its country ("zh").
    const char* LibreTranslateCode;
    // The Plural-Forms value a catalogue of the language carries ("nplurals=N; plural=EXPR;"),
    // as msginit writes it: how many msgstr[N] lines a plural entry has, and which serves n.
    const char* PluralForms;
};

// The languages by ordinal.
extern const TLanguage Languages[LanguageCount];

// Display name by ordinal (0..79).
QString LanguageName(int ordinal);
// The page's code by ordinal (0..79).
QByteArray LanguageCode(int ordinal);
// gettext's code by ordinal (0..79).
QByteArray LanguageGettextCode(int ordinal);
// gettext's Plural-Forms value by ordinal (0..79).
QByteArray LanguagePluralForms(int ordinal);
// Ordinal of the language whose display name, page code or gettext code equals text, ignoring
// case.
std::optional<int> FindLanguage(const QString& text);

// The source and destination languages chosen when the program starts.
constexpr int DefaultSourceLanguage = static_cast<int>(TLanguages::English);
constexpr int DefaultDestinationLanguage = static_cast<int>(TLanguages::Afrikaans);
