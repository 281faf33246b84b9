#include "base/Languages.h"

// One row per language. The page's codes are the ones its langpair takes; gettext's are the
// ISO 639 codes that gettext's manual lists and msginit writes in the Language field, which is
// also the name a catalogue of the language is installed under (LL.po, LL_CC.po).
// The plural rules are the ones msginit writes for the language, from gettext's table of plural
// forms. Rows marked CLDR are languages that table lacks: their rule is the integer rule of the
// Unicode CLDR plural categories (one/other, or Arabic's and Welsh's six), in gettext's notation
// as the gettext manual's "Plural forms" section writes its own.
const TLanguage Languages[LanguageCount] = {
    {"Afrikaans", "af", "af", "afr", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Albanian", "sq", "sq", "sqi", "nplurals=2; plural=(n != 1);"},  // CLDR
    {"Arabic", "ar", "ar", "ara",
     "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? "
     "4 : 5);"},                                                        // CLDR
    {"Armenian", "hy", "hy", "hye", "nplurals=2; plural=(n > 1);"},     // CLDR
    {"Azerbaijani", "az", "az", "aze", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Basque", "eu", "eu", "eus", "nplurals=2; plural=(n != 1);"},      // CLDR
    {"Belarusian", "be", "be", "bel",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {"Bengali", "bn", "bn", "ben", "nplurals=2; plural=(n > 1);"}, // CLDR
    {"Bosnian", "bs", "bs", "bos",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"}, // CLDR
    {"Bulgarian", "bg", "bg", "bul", "nplurals=2; plural=(n != 1);"},
    {"Catalan", "ca", "ca", "cat", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Cebuano", "ceb", "ceb", "ceb",
     "nplurals=2; plural=(n != 1 && n != 2 && n != 3 && (n%10 == 4 || n%10 == 6 || n%10 == "
     "9));"}, // CLDR
    // gettext names a language with its country as ll_CC.
    {"Chinese", "zh-CN", "zh_CN", "zho", "nplurals=1; plural=0;"}, // CLDR
    {"Croatian", "hr", "hr", "hrv",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {"Czech", "cs", "cs", "ces", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
    {"Danish", "da", "da", "dan", "nplurals=2; plural=(n != 1);"},
    {"Dutch", "nl", "nl", "nld", "nplurals=2; plural=(n != 1);"},
    {"English", "en", "en", "eng", "nplurals=2; plural=(n != 1);"},
    {"Esperanto", "eo", "eo", "epo", "nplurals=2; plural=(n != 1);"},
    {"Estonian", "et", "et", "est", "nplurals=2; plural=(n != 1);"},
    // The page's "tl" is Tagalog's code; the language offered is Filipino, ISO 639-2 "fil",
    // which gettext lists and msginit writes for the fil_PH locale.
    {"Filipino", "tl", "fil", "tgl",
     "nplurals=2; plural=(n != 1 && n != 2 && n != 3 && (n%10 == 4 || n%10 == 6 || n%10 == "
     "9));"}, // CLDR
    {"Finnish", "fi", "fi", "fin", "nplurals=2; plural=(n != 1);"},
    {"French", "fr", "fr", "fra", "nplurals=2; plural=(n > 1);"},
    {"Galician", "gl", "gl", "glg", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Georgian", "ka", "ka", "kat", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"German", "de", "de", "deu", "nplurals=2; plural=(n != 1);"},
    {"Greek", "el", "el", "ell", "nplurals=2; plural=(n != 1);"},
    {"Gujarati", "gu", "gu", "guj", "nplurals=2; plural=(n > 1);"}, // CLDR
    {"Haitian", "ht", "ht", "hat", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Hausa", "ha", "ha", "hau", "nplurals=2; plural=(n != 1);"},   // CLDR
    // ISO 639 replaced "iw" by "he" in 1989; msginit writes "he".
    {"Hebrew", "iw", "he", "heb", "nplurals=2; plural=(n != 1);"},
    {"Hindi", "hi", "hi", "hin", "nplurals=2; plural=(n > 1);"}, // CLDR
    {"Hmong", "hmn", "hmn", "hmn", "nplurals=1; plural=0;"},     // CLDR
    {"Hungarian", "hu", "hu", "hun", "nplurals=2; plural=(n != 1);"},
    {"Icelandic", "is", "is", "isl", "nplurals=2; plural=(n%10 != 1 || n%100 == 11);"}, // CLDR
    {"Igbo", "ig", "ig", "ibo", "nplurals=1; plural=0;"},                               // CLDR
    {"Indonesian", "id", "id", "ind", "nplurals=1; plural=0;"},                         // CLDR
    {"Irish", "ga", "ga", "gle", "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;"},
    {"Italian", "it", "it", "ita", "nplurals=2; plural=(n != 1);"},
    {"Japanese", "ja", "ja", "jpn", "nplurals=1; plural=0;"},
    // "jw" was never an ISO 639 code; Javanese is "jv".
    {"Javanese", "jw", "jv", "jav", "nplurals=1; plural=0;"},      // CLDR
    {"Kannada", "kn", "kn", "kan", "nplurals=2; plural=(n > 1);"}, // CLDR
    {"Khmer", "km", "km", "khm", "nplurals=1; plural=0;"},         // CLDR
    {"Korean", "ko", "ko", "kor", "nplurals=1; plural=0;"},
    {"Lao", "lo", "lo", "lao", "nplurals=1; plural=0;"},          // CLDR
    {"Latin", "la", "la", "lat", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Latvian", "lv", "lv", "lav",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);"},
    {"Lithuanian", "lt", "lt", "lit",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {"Macedonian", "mk", "mk", "mkd", "nplurals=2; plural=(n%10 != 1 || n%100 == 11);"}, // CLDR
    {"Malay", "ms", "ms", "msa", "nplurals=1; plural=0;"},                               // CLDR
    {"Maltese", "mt", "mt", "mlt",
     "nplurals=4; plural=(n==1 ? 0 : n==0 || (n%100>1 && n%100<11) ? 1 : (n%100>10 && n%100<20) ? "
     "2 : 3);"},                                                      // CLDR
    {"Maori", "mi", "mi", "mri", "nplurals=2; plural=(n > 1);"},      // CLDR
    {"Marathi", "mr", "mr", "mar", "nplurals=2; plural=(n != 1);"},   // CLDR
    {"Mongolian", "mn", "mn", "mon", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Nepali", "ne", "ne", "nep", "nplurals=2; plural=(n != 1);"},    // CLDR
    // The page's Norwegian is Bokmål: gettext's manual and msginit (even for the no_NO
    // locale) give "nb", the code that replaced "no" for Bokmål in 2003.
    {"Norwegian", "no", "nb", "nob", "nplurals=2; plural=(n != 1);"},
    {"Persian", "fa", "fa", "pes", "nplurals=2; plural=(n > 1);"}, // CLDR
    {"Polish", "pl", "pl", "pol",
     "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {"Portuguese", "pt", "pt", "por", "nplurals=2; plural=(n != 1);"},
    {"Punjabi", "pa", "pa", "pan", "nplurals=2; plural=(n > 1);"}, // CLDR
    {"Romanian", "ro", "ro", "ron",
     "nplurals=3; plural=n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2;"},
    {"Russian", "ru", "ru", "rus",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {"Serbian", "sr", "sr", "srp",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {"Slovak", "sk", "sk", "slk", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
    {"Slovenian", "sl", "sl", "slv",
     "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);"},
    {"Somali", "so", "so", "som", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Spanish", "es", "es", "spa", "nplurals=2; plural=(n != 1);"},
    {"Swahili", "sw", "sw", "swa", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Swedish", "sv", "sv", "swe", "nplurals=2; plural=(n != 1);"},
    {"Tamil", "ta", "ta", "tam", "nplurals=2; plural=(n != 1);"},  // CLDR
    {"Telugu", "te", "te", "tel", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Thai", "th", "th", "tha", "nplurals=1; plural=0;"},          // CLDR
    {"Turkish", "tr", "tr", "tur", "nplurals=2; plural=(n != 1);"},
    {"Ukrainian", "uk", "uk", "ukr",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
     "? 1 : 2);"},
    {"Urdu", "ur", "ur", "urd", "nplurals=2; plural=(n != 1);"}, // CLDR
    {"Vietnamese", "vi", "vi", "vie", "nplurals=1; plural=0;"},
    {"Welsh", "cy", "cy", "cym",
     "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n==3 ? 3 : n==6 ? 4 : 5);"}, // CLDR
    {"Yiddish", "yi", "yi", "yid", "nplurals=2; plural=(n != 1);"},                     // CLDR
    {"Yoruba", "yo", "yo", "yor", "nplurals=1; plural=0;"},                             // CLDR
    {"Zulu", "zu", "zu", "zul", "nplurals=2; plural=(n > 1);"},                         // CLDR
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
