// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Languages.h"

// One row per language. The page's codes are the ones its langpair takes; gettext's are the
// ISO 639 codes that gettext's manual lists and msginit writes in the Language field, which is
// also the name a catalogue of the language is installed under (LL.po, LL_CC.po).
// The plural rules are the ones msginit writes for the language, from gettext's table of plural
// forms. Rows marked CLDR are languages that table lacks: their rule is the integer rule of the
// Unicode CLDR plural categories (one/other, or Arabic's and Welsh's six), in gettext's notation
// as the gettext manual's "Plural forms" section writes its own.
constexpr TLanguage Languages[LanguageCount] = {
    {TLanguages::Afrikaans, "Afrikaans", "af", "af", "afr", "", "af",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Albanian, "Albanian", "sq", "sq", "sqi", "", "sq",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Arabic, "Arabic", "ar", "ar", "ara", "", "ar",
     "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? "
     "4 : 5);"}, // CLDR
    {TLanguages::Armenian, "Armenian", "hy", "hy", "hye", "", "hy",
     "nplurals=2; plural=(n > 1);"}, // CLDR
    {TLanguages::Azerbaijani, "Azerbaijani", "az", "az", "aze", "", "az",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Basque, "Basque", "eu", "eu", "eus", "", "eu",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Belarusian, "Belarusian", "be", "be", "bel", "", "be",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {TLanguages::Bengali, "Bengali", "bn", "bn", "ben", "", "bn",
     "nplurals=2; plural=(n > 1);"}, // CLDR
    {TLanguages::Bosnian, "Bosnian", "bs", "bs", "bos", "hbs_BS hbs", "bs",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"}, // CLDR
    {TLanguages::Bulgarian, "Bulgarian", "bg", "bg", "bul", "", "bg",
     "nplurals=2; plural=(n != 1);"},
    {TLanguages::Catalan, "Catalan", "ca", "ca", "cat", "", "ca",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Cebuano, "Cebuano", "ceb", "ceb", "ceb", "", "ceb",
     "nplurals=2; plural=(n != 1 && n != 2 && n != 3 && (n%10 == 4 || n%10 == 6 || n%10 == "
     "9));"}, // CLDR
    // gettext names a language with its country as ll_CC.
    {TLanguages::Chinese, "Chinese", "zh-CN", "zh_CN", "zho", "", "zh",
     "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Croatian, "Croatian", "hr", "hr", "hrv", "hbs_HR hbs", "hr",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {TLanguages::Czech, "Czech", "cs", "cs", "ces", "", "cs",
     "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
    {TLanguages::Danish, "Danish", "da", "da", "dan", "", "da", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Dutch, "Dutch", "nl", "nl", "nld", "", "nl", "nplurals=2; plural=(n != 1);"},
    {TLanguages::English, "English", "en", "en", "eng", "", "en", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Esperanto, "Esperanto", "eo", "eo", "epo", "", "eo",
     "nplurals=2; plural=(n != 1);"},
    {TLanguages::Estonian, "Estonian", "et", "et", "est", "", "et", "nplurals=2; plural=(n != 1);"},
    // The page's "tl" is Tagalog's code; the language offered is Filipino, ISO 639-2 "fil",
    // which gettext lists and msginit writes for the fil_PH locale.
    {TLanguages::Filipino, "Filipino", "tl", "fil", "tgl", "", "tl",
     "nplurals=2; plural=(n != 1 && n != 2 && n != 3 && (n%10 == 4 || n%10 == 6 || n%10 == "
     "9));"}, // CLDR
    {TLanguages::Finnish, "Finnish", "fi", "fi", "fin", "", "fi", "nplurals=2; plural=(n != 1);"},
    {TLanguages::French, "French", "fr", "fr", "fra", "", "fr", "nplurals=2; plural=(n > 1);"},
    {TLanguages::Galician, "Galician", "gl", "gl", "glg", "", "gl",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Georgian, "Georgian", "ka", "ka", "kat", "", "ka",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::German, "German", "de", "de", "deu", "", "de", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Greek, "Greek", "el", "el", "ell", "", "el", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Gujarati, "Gujarati", "gu", "gu", "guj", "", "gu",
     "nplurals=2; plural=(n > 1);"}, // CLDR
    {TLanguages::Haitian, "Haitian", "ht", "ht", "hat", "", "ht",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Hausa, "Hausa", "ha", "ha", "hau", "", "ha",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    // ISO 639 replaced "iw" by "he" in 1989; msginit writes "he".
    {TLanguages::Hebrew, "Hebrew", "iw", "he", "heb", "he", "he", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Hindi, "Hindi", "hi", "hi", "hin", "", "hi",
     "nplurals=2; plural=(n > 1);"},                                                       // CLDR
    {TLanguages::Hmong, "Hmong", "hmn", "hmn", "hmn", "", "hmn", "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Hungarian, "Hungarian", "hu", "hu", "hun", "", "hu",
     "nplurals=2; plural=(n != 1);"},
    {TLanguages::Icelandic, "Icelandic", "is", "is", "isl", "", "is",
     "nplurals=2; plural=(n%10 != 1 || n%100 == 11);"},                               // CLDR
    {TLanguages::Igbo, "Igbo", "ig", "ig", "ibo", "", "ig", "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Indonesian, "Indonesian", "id", "id", "ind", "", "id",
     "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Irish, "Irish", "ga", "ga", "gle", "", "ga",
     "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;"},
    {TLanguages::Italian, "Italian", "it", "it", "ita", "", "it", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Japanese, "Japanese", "ja", "ja", "jpn", "", "ja", "nplurals=1; plural=0;"},
    // "jw" was never an ISO 639 code; Javanese is "jv".
    {TLanguages::Javanese, "Javanese", "jw", "jv", "jav", "", "jv",
     "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Kannada, "Kannada", "kn", "kn", "kan", "", "kn",
     "nplurals=2; plural=(n > 1);"},                                                    // CLDR
    {TLanguages::Khmer, "Khmer", "km", "km", "khm", "", "km", "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Korean, "Korean", "ko", "ko", "kor", "", "ko", "nplurals=1; plural=0;"},
    {TLanguages::Lao, "Lao", "lo", "lo", "lao", "", "lo", "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Latin, "Latin", "la", "la", "lat", "", "la",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Latvian, "Latvian", "lv", "lv", "lav", "", "lv",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);"},
    {TLanguages::Lithuanian, "Lithuanian", "lt", "lt", "lit", "", "lt",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {TLanguages::Macedonian, "Macedonian", "mk", "mk", "mkd", "", "mk",
     "nplurals=2; plural=(n%10 != 1 || n%100 == 11);"},                                    // CLDR
    {TLanguages::Malay, "Malay", "ms", "ms", "msa", "zlm", "ms", "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Maltese, "Maltese", "mt", "mt", "mlt", "", "mt",
     "nplurals=4; plural=(n==1 ? 0 : n==0 || (n%100>1 && n%100<11) ? 1 : (n%100>10 && n%100<20) ? "
     "2 : 3);"}, // CLDR
    {TLanguages::Maori, "Maori", "mi", "mi", "mri", "", "mi",
     "nplurals=2; plural=(n > 1);"}, // CLDR
    {TLanguages::Marathi, "Marathi", "mr", "mr", "mar", "", "mr",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Mongolian, "Mongolian", "mn", "mn", "mon", "", "mn",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Nepali, "Nepali", "ne", "ne", "nep", "", "ne",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    // The page's Norwegian is Bokmål: gettext's manual and msginit (even for the no_NO
    // locale) give "nb", the code that replaced "no" for Bokmål in 2003.
    {TLanguages::Norwegian, "Norwegian", "no", "nb", "nob", "nb", "no",
     "nplurals=2; plural=(n != 1);"},
    {TLanguages::Persian, "Persian", "fa", "fa", "pes", "fas", "fa",
     "nplurals=2; plural=(n > 1);"}, // CLDR
    {TLanguages::Polish, "Polish", "pl", "pl", "pol", "", "pl",
     "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {TLanguages::Portuguese, "Portuguese", "pt", "pt", "por", "", "pt",
     "nplurals=2; plural=(n != 1);"},
    {TLanguages::Punjabi, "Punjabi", "pa", "pa", "pan", "", "pa",
     "nplurals=2; plural=(n > 1);"}, // CLDR
    {TLanguages::Romanian, "Romanian", "ro", "ro", "ron", "", "ro",
     "nplurals=3; plural=n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2;"},
    {TLanguages::Russian, "Russian", "ru", "ru", "rus", "", "ru",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {TLanguages::Serbian, "Serbian", "sr", "sr", "srp", "hbs_SR hbs", "sr",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {TLanguages::Slovak, "Slovak", "sk", "sk", "slk", "", "sk",
     "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
    {TLanguages::Slovenian, "Slovenian", "sl", "sl", "slv", "", "sl",
     "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);"},
    {TLanguages::Somali, "Somali", "so", "so", "som", "", "so",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Spanish, "Spanish", "es", "es", "spa", "", "es", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Swahili, "Swahili", "sw", "sw", "swa", "", "sw",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Swedish, "Swedish", "sv", "sv", "swe", "", "sv", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Tamil, "Tamil", "ta", "ta", "tam", "", "ta",
     "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Telugu, "Telugu", "te", "te", "tel", "", "te",
     "nplurals=2; plural=(n != 1);"},                                                 // CLDR
    {TLanguages::Thai, "Thai", "th", "th", "tha", "", "th", "nplurals=1; plural=0;"}, // CLDR
    {TLanguages::Turkish, "Turkish", "tr", "tr", "tur", "", "tr", "nplurals=2; plural=(n != 1);"},
    {TLanguages::Ukrainian, "Ukrainian", "uk", "uk", "ukr", "", "uk",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {TLanguages::Urdu, "Urdu", "ur", "ur", "urd", "", "ur", "nplurals=2; plural=(n != 1);"}, // CLDR
    {TLanguages::Vietnamese, "Vietnamese", "vi", "vi", "vie", "", "vi", "nplurals=1; plural=0;"},
    {TLanguages::Welsh, "Welsh", "cy", "cy", "cym", "", "cy",
     "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n==3 ? 3 : n==6 ? 4 : 5);"}, // CLDR
    {TLanguages::Yiddish, "Yiddish", "yi", "yi", "yid", "", "yi",
     "nplurals=2; plural=(n != 1);"},                                                       // CLDR
    {TLanguages::Yoruba, "Yoruba", "yo", "yo", "yor", "", "yo", "nplurals=1; plural=0;"},   // CLDR
    {TLanguages::Zulu, "Zulu", "zu", "zu", "zul", "", "zu", "nplurals=2; plural=(n > 1);"}, // CLDR
};

namespace {
constexpr bool RowsInOrdinalOrder()
{
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal)
        if (Languages[ordinal].Language != static_cast<TLanguages>(ordinal) ||
            Languages[ordinal].Name == nullptr)
            return false;
    return true;
}
static_assert(RowsInOrdinalOrder(), "each language's row stands at its ordinal");
} // namespace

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

QByteArray LanguagePluralForms(int ordinal)
{
    return QByteArray(Languages[ordinal].PluralForms);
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
