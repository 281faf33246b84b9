#include "base/Languages.h"

#include <QStringList>

namespace {
// Display names by ordinal: the identifiers of TLanguages.
const char* const LanguageNames[LanguageCount] = {
    "Afrikaans", "Albanian",   "Arabic",     "Armenian",  "Azerbaijani", "Basque",     "Belarusian",
    "Bengali",   "Bosnian",    "Bulgarian",  "Catalan",   "Cebuano",     "Chinese",    "Croatian",
    "Czech",     "Danish",     "Dutch",      "English",   "Esperanto",   "Estonian",   "Filipino",
    "Finnish",   "French",     "Galician",   "Georgian",  "German",      "Greek",      "Gujarati",
    "Haitian",   "Hausa",      "Hebrew",     "Hindi",     "Hmong",       "Hungarian",  "Icelandic",
    "Igbo",      "Indonesian", "Irish",      "Italian",   "Japanese",    "Javanese",   "Kannada",
    "Khmer",     "Korean",     "Lao",        "Latin",     "Latvian",     "Lithuanian", "Macedonian",
    "Malay",     "Maltese",    "Maori",      "Marathi",   "Mongolian",   "Nepali",     "Norwegian",
    "Persian",   "Polish",     "Portuguese", "Punjabi",   "Romanian",    "Russian",    "Serbian",
    "Slovak",    "Slovenian",  "Somali",     "Spanish",   "Swahili",     "Swedish",    "Tamil",
    "Telugu",    "Thai",       "Turkish",    "Ukrainian", "Urdu",        "Vietnamese", "Welsh",
    "Yiddish",   "Yoruba",     "Zulu"};
} // namespace

const char* const LanguageCodes[LanguageCount] = {
    "af", "sq", "ar", "hy", "az",  "eu", "be", "bn", "bs", "bg", "ca", "ceb", "zh-CN", "hr",
    "cs", "da", "nl", "en", "eo",  "et", "tl", "fi", "fr", "gl", "ka", "de",  "el",    "gu",
    "ht", "ha", "iw", "hi", "hmn", "hu", "is", "ig", "id", "ga", "it", "ja",  "jw",    "kn",
    "km", "ko", "lo", "la", "lv",  "lt", "mk", "ms", "mt", "mi", "mr", "mn",  "ne",    "no",
    "fa", "pl", "pt", "pa", "ro",  "ru", "sr", "sk", "sl", "so", "es", "sw",  "sv",    "ta",
    "te", "th", "tr", "uk", "ur",  "vi", "cy", "yi", "yo", "zu"};

QString LanguageName(int ordinal)
{
    return QString::fromLatin1(LanguageNames[ordinal]);
}

QByteArray LanguageCode(int ordinal)
{
    return QByteArray(LanguageCodes[ordinal]);
}

std::optional<int> FindLanguage(const QString& text)
{
    const QString wanted = text.trimmed();
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal) {
        if (wanted.compare(QLatin1StringView(LanguageNames[ordinal]), Qt::CaseInsensitive) == 0 ||
            wanted.compare(QLatin1StringView(LanguageCodes[ordinal]), Qt::CaseInsensitive) == 0)
            return ordinal;
    }
    return std::nullopt;
}
