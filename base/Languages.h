#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// The 80 languages offered for source and destination. A language combo box's item index is
// the ordinal.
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

// The service code of each language, by ordinal ("af" ... "zu"; "zh-CN", "iw", "jw", "tl").
extern const char* const LanguageCodes[LanguageCount];

// Display name by ordinal (0..79): the enumeration identifier's text, e.g. "English".
QString LanguageName(int ordinal);
// Service code by ordinal (0..79).
QByteArray LanguageCode(int ordinal);
// Ordinal of the language whose display name or code equals text, ignoring case.
std::optional<int> FindLanguage(const QString& text);

// Start-up defaults of the two combo boxes.
constexpr int DefaultSourceLanguage = static_cast<int>(TLanguages::English);
constexpr int DefaultDestinationLanguage = static_cast<int>(TLanguages::Afrikaans);
