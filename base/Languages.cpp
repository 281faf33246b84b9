#include "base/Languages.h"

// One row per language. The page's codes are the ones its langpair takes; gettext's are the
// ISO 639 codes that gettext's manual lists and msginit writes in the Language field, which is
// also the name a catalogue of the language is installed under (LL.po, LL_CC.po).
const TLanguage Languages[LanguageCount] = {
    {"Afrikaans", "af", "af", "afr"},
    {"Albanian", "sq", "sq", "sqi"},
    {"Arabic", "ar", "ar", "ara"},
    {"Armenian", "hy", "hy", "hye"},
    {"Azerbaijani", "az", "az", "aze"},
    {"Basque", "eu", "eu", "eus"},
    {"Belarusian", "be", "be", "bel"},
    {"Bengali", "bn", "bn", "ben"},
    {"Bosnian", "bs", "bs", "bos"},
    {"Bulgarian", "bg", "bg", "bul"},
    {"Catalan", "ca", "ca", "cat"},
    {"Cebuano", "ceb", "ceb", "ceb"},
    // gettext names a language with its country as ll_CC.
    {"Chinese", "zh-CN", "zh_CN", "zho"},
    {"Croatian", "hr", "hr", "hrv"},
    {"Czech", "cs", "cs", "ces"},
    {"Danish", "da", "da", "dan"},
    {"Dutch", "nl", "nl", "nld"},
    {"English", "en", "en", "eng"},
    {"Esperanto", "eo", "eo", "epo"},
    {"Estonian", "et", "et", "est"},
    // The page's "tl" is Tagalog's code; the language offered is Filipino, ISO 639-2 "fil",
    // which gettext lists and msginit writes for the fil_PH locale.
    {"Filipino", "tl", "fil", "tgl"},
    {"Finnish", "fi", "fi", "fin"},
    {"French", "fr", "fr", "fra"},
    {"Galician", "gl", "gl", "glg"},
    {"Georgian", "ka", "ka", "kat"},
    {"German", "de", "de", "deu"},
    {"Greek", "el", "el", "ell"},
    {"Gujarati", "gu", "gu", "guj"},
    {"Haitian", "ht", "ht", "hat"},
    {"Hausa", "ha", "ha", "hau"},
    // ISO 639 replaced "iw" by "he" in 1989; msginit writes "he".
    {"Hebrew", "iw", "he", "heb"},
    {"Hindi", "hi", "hi", "hin"},
    {"Hmong", "hmn", "hmn", "hmn"},
    {"Hungarian", "hu", "hu", "hun"},
    {"Icelandic", "is", "is", "isl"},
    {"Igbo", "ig", "ig", "ibo"},
    {"Indonesian", "id", "id", "ind"},
    {"Irish", "ga", "ga", "gle"},
    {"Italian", "it", "it", "ita"},
    {"Japanese", "ja", "ja", "jpn"},
    // "jw" was never an ISO 639 code; Javanese is "jv".
    {"Javanese", "jw", "jv", "jav"},
    {"Kannada", "kn", "kn", "kan"},
    {"Khmer", "km", "km", "khm"},
    {"Korean", "ko", "ko", "kor"},
    {"Lao", "lo", "lo", "lao"},
    {"Latin", "la", "la", "lat"},
    {"Latvian", "lv", "lv", "lav"},
    {"Lithuanian", "lt", "lt", "lit"},
    {"Macedonian", "mk", "mk", "mkd"},
    {"Malay", "ms", "ms", "msa"},
    {"Maltese", "mt", "mt", "mlt"},
    {"Maori", "mi", "mi", "mri"},
    {"Marathi", "mr", "mr", "mar"},
    {"Mongolian", "mn", "mn", "mon"},
    {"Nepali", "ne", "ne", "nep"},
    // The page's Norwegian is Bokmål: gettext's manual and msginit (even for the no_NO
    // locale) give "nb", the code that replaced "no" for Bokmål in 2003.
    {"Norwegian", "no", "nb", "nob"},
    {"Persian", "fa", "fa", "pes"},
    {"Polish", "pl", "pl", "pol"},
    {"Portuguese", "pt", "pt", "por"},
    {"Punjabi", "pa", "pa", "pan"},
    {"Romanian", "ro", "ro", "ron"},
    {"Russian", "ru", "ru", "rus"},
    {"Serbian", "sr", "sr", "srp"},
    {"Slovak", "sk", "sk", "slk"},
    {"Slovenian", "sl", "sl", "slv"},
    {"Somali", "so", "so", "som"},
    {"Spanish", "es", "es", "spa"},
    {"Swahili", "sw", "sw", "swa"},
    {"Swedish", "sv", "sv", "swe"},
    {"Tamil", "ta", "ta", "tam"},
    {"Telugu", "te", "te", "tel"},
    {"Thai", "th", "th", "tha"},
    {"Turkish", "tr", "tr", "tur"},
    {"Ukrainian", "uk", "uk", "ukr"},
    {"Urdu", "ur", "ur", "urd"},
    {"Vietnamese", "vi", "vi", "vie"},
    {"Welsh", "cy", "cy", "cym"},
    {"Yiddish", "yi", "yi", "yid"},
    {"Yoruba", "yo", "yo", "yor"},
    {"Zulu", "zu", "zu", "zul"},
};

QString LanguageName(int ordinal)
{
    return QString::fromLatin1(Languages[ordinal].Name);
}

QByteArray LanguageCode(int ordinal)
{
    return QByteArray(Languages[ordinal].PageCode);
}

QByteArray LanguageGettextCode(int ordinal)
{
    return QByteArray(Languages[ordinal].GettextCode);
}

std::optional<int> FindLanguage(const QString& text)
{
    const QString wanted = text.trimmed();
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal) {
        const TLanguage& language = Languages[ordinal];
        for (const char* known : {language.Name, language.PageCode, language.GettextCode})
            if (wanted.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0)
                return ordinal;
    }
    return std::nullopt;
}
