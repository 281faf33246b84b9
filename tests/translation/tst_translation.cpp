// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Errors.h"
#include "base/Languages.h"
#include "common/PlaceholderLines.h"
#include "lines/LineList.h"
#include "po/DestinationAssembly.h"
#include "po/PoHeader.h"
#include "po/TranslatableItem.h"
#include "po/WorkList.h"
#include "session/DocumentSession.h"
#include "translation/EngineMark.h"
#include "translation/ServiceSetting.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks the parts of a translation run that work on plain values, without opening a window or
// starting a server. A message is turned into the text to send and its answer turned back;
// languages are looked up by name, page code and gettext code; a destination's file name and
// header are built from the same code; the service address and the engine mark of a returned page
// are read. Most tests are pairs: a data slot fills a table of inputs and expected results, and
// the slot of the same name runs once for each row. The rows share no objects, but the service
// address test works through an environment variable of the whole process.
class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these private slots. It calls the slot ending in _data first
    // and then the slot without that ending once per row, so both names must change together.
    // languageTable has no table and runs once.
    void protection_data();
    void protection();
    void languageTable();
    void findLanguage_data();
    void findLanguage();
    void fileNameAndHeaderAgree_data();
    void fileNameAndHeaderAgree();
    void serviceHost_data();
    void serviceHost();
    void engineMark_data();
    void engineMark();
};

// Lets an optional mark be the type of a test column. It has to stand before the first addColumn
// or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::optional<TEngineMark>)

void TestTranslation::protection_data()
{
    // The columns follow one message out and back: what the user has, what is sent, what was noted
    // about it, what the page answers and what the user gets. QTEST looks the expected columns up
    // by these names at run time, so a misspelt name shows only when the test runs.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("intelligent");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("placeholders");
    QTest::addColumn<bool>("periodAdded");
    QTest::addColumn<bool>("bracketed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("restored");

    // The full stop added for sending comes off the answer again: "Bonjour [1]." loses it, and
    // then [1] becomes %s.
    QTest::newRow("printf word, full stop added")
        << u"Hello %s"_s << true << u"Hello [1]."_s << QStringList{u"[1]=%s"_s} << true << false
        << u"Bonjour [1]."_s << u"Bonjour %s"_s;
    // The last word's own full stop goes into the token, "%s.", so the sent text would end in
    // "[1]" and gets a full stop of its own. On the way back the added one comes off and the token
    // brings the original: "Erreur : [1]." gives "Erreur : %s.".
    QTest::newRow("final word keeps its full stop")
        << u"Error: %s."_s << true << u"Error: [1]."_s << QStringList{u"[1]=%s."_s} << true << false
        << u"Erreur : [1]."_s << u"Erreur : %s."_s;
    // The message already ends in a full stop outside a token, so none is added, and the one in
    // the answer belongs to the translation and stays.
    QTest::newRow("inner word without its word end")
        << u"Saved %d files."_s << true << u"Saved [1] files."_s << QStringList{u"[1]=%d"_s}
        << false << false << u"Enregistré [1] fichiers."_s << u"Enregistré %d fichiers."_s;
    // A text that begins with a token gets no full stop, here as in the other rows of that shape
    // such as "[1] MB" and "[1] of [2] files".
    QTest::newRow("whole text is a token")
        << u"50%"_s << true << u"[1]"_s << QStringList{u"[1]=50%"_s} << false << false << u"[1]"_s
        << u"50%"_s;
    // The ampersand is not put back, since the answer gives no place for it: "&File" returns as
    // "Fichier".
    QTest::newRow("accelerator dropped") << u"&File"_s << true << u"File."_s << QStringList{}
                                         << true << false << u"Fichier."_s << u"Fichier"_s;
    // A single letter is sent in brackets instead of with a full stop, and the brackets come off
    // the answer: "[B]" gives "B". These brackets hold no number and make no placeholder.
    QTest::newRow("one letter bracketed")
        << u"A"_s << true << u"[A]"_s << QStringList{} << false << true << u"[B]"_s << u"B"_s;
    // Dropping the ampersand leaves nothing, so the brackets sent are empty, and so is the result.
    // This is the shortest text the unwrapping has to handle.
    QTest::newRow("lone ampersand bracketed empty")
        << u"&"_s << true << u"[]"_s << QStringList{} << false << true << u"[]"_s << QString();
    QTest::newRow("two letters get a full stop")
        << u"OK"_s << true << u"OK."_s << QStringList{} << true << false << u"D'accord."_s
        << u"D'accord"_s;
    // The dot inside a conversion must not be taken for the end of a word or sentence. Splitting
    // "%.2f" there would let the page translate or move half of it.
    QTest::newRow("precision conversion is one token")
        << u"%.2f MB"_s << true << u"[1] MB"_s << QStringList{u"[1]=%.2f"_s} << false << false
        << u"[1] Mo"_s << u"%.2f Mo"_s;
    QTest::newRow("precision of a repr conversion")
        << u"%.5r here"_s << true << u"[1] here"_s << QStringList{u"[1]=%.5r"_s} << false << false
        << u"[1] ici"_s << u"%.5r ici"_s;
    QTest::newRow("width and precision conversion")
        << u"Used %5.1f of it"_s << true << u"Used [1] of it."_s << QStringList{u"[1]=%5.1f"_s}
        << true << false << u"Utilisé [1] de cela."_s << u"Utilisé %5.1f de cela"_s;
    QTest::newRow("star precision conversion")
        << u"Name %.*s here"_s << true << u"Name [1] here."_s << QStringList{u"[1]=%.*s"_s} << true
        << false << u"Nom [1] ici."_s << u"Nom %.*s ici"_s;
    // Both dots belong to the token here: the one of the precision and the one that ends the
    // message, as with "%s." above.
    QTest::newRow("precision conversion before a full stop")
        << u"Read %.4s."_s << true << u"Read [1]."_s << QStringList{u"[1]=%.4s."_s} << true << false
        << u"Lu [1]."_s << u"Lu %.4s."_s;
    // A name in parentheses, the width and the precision all stay in one token, and each
    // conversion gets its own number.
    QTest::newRow("named conversion with precision is one token")
        << u"Used %(value).1f of %(total)5.2f"_s << true << u"Used [1] of [2]."_s
        << QStringList{u"[1]=%(value).1f"_s, u"[2]=%(total)5.2f"_s} << true << false
        << u"Utilisé [1] de [2]."_s << u"Utilisé %(value).1f de %(total)5.2f"_s;
    // In the middle of a message the full stop stays outside the token, unlike at the end: "50%."
    // is sent as "[1].", so the page still sees where the sentence ends.
    QTest::newRow("percent before a full stop still ends the word")
        << u"Done 50%. Next"_s << true << u"Done [1]. Next."_s << QStringList{u"[1]=50%"_s} << true
        << false << u"Fait [1]. Suite."_s << u"Fait 50%. Suite"_s;
    QTest::newRow("brackets belong to the word")
        << u"(%s)"_s << true << u"[1]"_s << QStringList{u"[1]=(%s)"_s} << false << false << u"[1]"_s
        << u"(%s)"_s;
    // Equal conversions still get separate numbers, so that each number stands for one place in
    // the message.
    QTest::newRow("tokens numbered in order")
        << u"%d of %d files"_s << true << u"[1] of [2] files"_s
        << QStringList{u"[1]=%d"_s, u"[2]=%d"_s} << false << false << u"[1] de [2] fichiers"_s
        << u"%d de %d fichiers"_s;
    // In the expected line the first equals sign ends the number; the second is part of the token.
    QTest::newRow("brace placeholder with equals sign")
        << u"Set {a=b} now"_s << true << u"Set [1] now."_s << QStringList{u"[1]={a=b}"_s} << true
        << false << u"Mettre [1] maintenant."_s << u"Mettre {a=b} maintenant"_s;
    // A token the page left out is not added at the end or elsewhere; the rest of the answer is
    // taken as it came.
    QTest::newRow("dropped token stays dropped")
        << u"Hello %s"_s << true << u"Hello [1]."_s << QStringList{u"[1]=%s"_s} << true << false
        << u"Bonjour."_s << u"Bonjour"_s;
    // The page may leave the full stop out, or end in its own script's: only a full stop comes
    // off, never the translation's last letter.
    QTest::newRow("page leaves the full stop out")
        << u"Save file"_s << true << u"Save file."_s << QStringList{} << true << false
        << u"SAVE FILE"_s << u"SAVE FILE"_s;
    // A question mark is the page's own punctuation and not the added full stop in another form,
    // so it stays.
    QTest::newRow("page asks a question instead")
        << u"Save file"_s << true << u"Save file."_s << QStringList{} << true << false
        << u"SAVE FILE?"_s << u"SAVE FILE?"_s;
    QTest::newRow("ideographic full stop")
        << u"Save file"_s << true << u"Save file."_s << QStringList{} << true << false
        << u"保存文件。"_s << u"保存文件"_s;
    QTest::newRow("full-width full stop")
        << u"Save file"_s << true << u"Save file."_s << QStringList{} << true << false
        << u"保存文件．"_s << u"保存文件"_s;
    QTest::newRow("half-width ideographic full stop")
        << u"Save file"_s << true << u"Save file."_s << QStringList{} << true << false
        << u"ファイル｡"_s << u"ファイル"_s;
    QTest::newRow("Devanagari danda") << u"Save file"_s << true << u"Save file."_s << QStringList{}
                                      << true << false << u"फ़ाइल सहेजें।"_s << u"फ़ाइल सहेजें"_s;
    QTest::newRow("Urdu full stop")
        << u"Save file"_s << true << u"Save file."_s << QStringList{} << true << false
        << u"فائل محفوظ کریں۔"_s << u"فائل محفوظ کریں"_s;
    QTest::newRow("Ethiopic full stop")
        << u"Save file"_s << true << u"Save file."_s << QStringList{} << true << false
        << u"ፋይል አስቀምጥ።"_s << u"ፋይል አስቀምጥ"_s;
    // Taking the full stop off may leave nothing, and the result is then an empty text, not the
    // original message.
    QTest::newRow("answer of nothing but the full stop")
        << u"OK"_s << true << u"OK."_s << QStringList{} << true << false << u"."_s << QString();
    // There is no last character to look at here, so the removal must cope with an empty answer
    // even though a full stop was added.
    QTest::newRow("empty answer stays empty")
        << u"Hello %s"_s << true << u"Hello [1]."_s << QStringList{u"[1]=%s"_s} << true << false
        << QString() << QString();
    // With the option off the ampersand and %s go out unchanged, both flags stay false, and the
    // answer is not altered either.
    QTest::newRow("option off sends and keeps everything")
        << u"&Hello %s"_s << false << u"&Hello %s"_s << QStringList{} << false << false
        << u"&Bonjour %s"_s << u"&Bonjour %s"_s;
}

void TestTranslation::protection()
{
    QFETCH(QString, message);
    QFETCH(bool, intelligent);
    QFETCH(QString, answer);

    // The constructor already prepares the text to send, so everything noted about it can be
    // checked before there is an answer.
    TTranslatableItem item(message, intelligent);
    QTEST(item.GetSourceText(), "sent");
    QTEST(PlaceholderLines(item.Placeholders()), "placeholders");
    QTEST(item.PeriodAdded(), "periodAdded");
    QTEST(item.Bracketed(), "bracketed");
    // Restoring relies on the placeholders and the two flags noted at construction, which is why
    // the item that made the text must also receive its answer.
    item.SetTranslation(answer);
    // Both accessors must give the restored text, not the raw answer with its tokens.
    QTEST(item.GetTranslatedText(), "restored");
    QTEST(item.Translation(), "restored");
}

void TestTranslation::languageTable()
{
    // The ordinals run from 0 to 79. They are used as row numbers and as enumerator values, so a
    // language inserted in the middle moves all those after it and breaks the numbers expected
    // below.
    QCOMPARE(LanguageCount, 80);
    QCOMPARE(LanguageName(0), u"Afrikaans"_s);
    QCOMPARE(LanguageCode(0), "af");
    QCOMPARE(LanguageName(DefaultSourceLanguage), u"English"_s);
    QCOMPARE(DefaultSourceLanguage, 17);
    QCOMPARE(DefaultDestinationLanguage, 0);
    // The enumerator, cast to int, picks the row, so the enumeration and the table must keep the
    // same order. The codes are those the page uses, which for some languages differ from
    // gettext's.
    QCOMPARE(LanguageCode(static_cast<int>(TLanguages::Chinese)), "zh-CN");
    QCOMPARE(LanguageCode(static_cast<int>(TLanguages::Hebrew)), "iw");
    QCOMPARE(LanguageCode(static_cast<int>(TLanguages::Javanese)), "jw");
    QCOMPARE(LanguageCode(static_cast<int>(TLanguages::Filipino)), "tl");
    QCOMPARE(LanguageCode(static_cast<int>(TLanguages::Cebuano)), "ceb");
    QCOMPARE(LanguageCode(static_cast<int>(TLanguages::Hmong)), "hmn");
    QCOMPARE(LanguageCode(static_cast<int>(TLanguages::Norwegian)), "no");
    QCOMPARE(LanguageName(static_cast<int>(TLanguages::Zulu)), u"Zulu"_s);
    QCOMPARE(LanguageCode(79), "zu");
    // A set keeps equal codes once, so its size reaches LanguageCount at the end only if no two
    // rows share a page code.
    QSet<QByteArray> codes;
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal) {
        QVERIFY(!LanguageName(ordinal).isEmpty());
        QVERIFY(LanguageName(ordinal).front().isUpper());
        codes.insert(LanguageCode(ordinal));
        QCOMPARE(FindLanguage(LanguageName(ordinal)), std::optional<int>(ordinal));
        // No code names two languages, so that every code finds its own row.
        QCOMPARE(FindLanguage(QString::fromLatin1(LanguageCode(ordinal))),
                 std::optional<int>(ordinal));
        // For most languages this is the page's code again; where it differs, as he beside iw,
        // both must lead to the same row.
        QCOMPARE(FindLanguage(QString::fromLatin1(LanguageGettextCode(ordinal))),
                 std::optional<int>(ordinal));
    }
    QCOMPARE(codes.size(), LanguageCount);
}

void TestTranslation::findLanguage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ordinal"); // -1: not found

    QTest::newRow("name, lower case") << u"english"_s << 17;
    QTest::newRow("name, upper case") << u"GERMAN"_s << 25;
    QTest::newRow("code") << u"de"_s << 25;
    QTest::newRow("code with region, other case") << u"ZH-cn"_s << 12;
    QTest::newRow("three-letter code") << u"ceb"_s << 11;
    // The page's code for this row is iw, yet he must find it too.
    QTest::newRow("gettext's code where the page's differs") << u"he"_s << 30;
    QTest::newRow("gettext's code with its country") << u"zh_cn"_s << 12;
    QTest::newRow("gettext's three-letter code") << u"FIL"_s << 20;
    QTest::newRow("unknown") << u"Klingon"_s << -1;
    // An empty text must be not found, rather than match the first row as an empty prefix would.
    QTest::newRow("empty") << QString() << -1;
}

void TestTranslation::findLanguage()
{
    QFETCH(QString, text);
    QFETCH(int, ordinal);
    // The table holds plain numbers, so -1 is turned into an empty optional here; FindLanguage
    // itself never has to return -1.
    QCOMPARE(FindLanguage(text), ordinal < 0 ? std::nullopt : std::optional<int>(ordinal));
}

void TestTranslation::fileNameAndHeaderAgree_data()
{
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QByteArray>("gettext");

    // Where the page keeps a code that ISO 639 has replaced, the catalogue's name and Language
    // field use the one msginit writes (msginit --locale=he_IL gives "Language: he", no_NO
    // gives "nb"); every other language has one code for both.
    const std::pair<TLanguages, QByteArray> renamed[] = {{TLanguages::Chinese, "zh_CN"},
                                                         {TLanguages::Filipino, "fil"},
                                                         {TLanguages::Hebrew, "he"},
                                                         {TLanguages::Javanese, "jv"},
                                                         {TLanguages::Norwegian, "nb"}};
    // Each language starts with its page code as the expected gettext code, and the five listed
    // above replace it. A new language whose codes differ needs an entry there, or its row fails.
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal) {
        QByteArray gettext = LanguageCode(ordinal);
        for (const auto& [language, code] : renamed)
            if (static_cast<int>(language) == ordinal)
                gettext = code;
        QTest::newRow(qPrintable(LanguageName(ordinal))) << ordinal << gettext;
    }
}

// The name proposed for the destination and its header's Language field, each made from the
// page's code as the session and the run make them, say the same gettext code.
void TestTranslation::fileNameAndHeaderAgree()
{
    QFETCH(int, ordinal);
    QFETCH(QByteArray, gettext);

    const QByteArray pageCode = LanguageCode(ordinal);
    // The expected code comes from the list in the data slot, so a wrong entry in the language
    // table cannot confirm itself.
    QCOMPARE(LanguageGettextCode(ordinal), gettext);
    QCOMPARE(FindLanguage(QString::fromLatin1(gettext)), std::optional<int>(ordinal));

    // A source already named with the page's code of the language loses that suffix.
    const QString name = TDocumentSession::DestinationNameFor(
        u"/po/tar."_s + QString::fromLatin1(pageCode).replace(u'-', u'_') + u".po"_s, pageCode);
    // For Hebrew, "/po/tar.iw.po" becomes "/po/tar.he.po". For Chinese the hyphen of zh-CN is
    // first written as an underscore, so the source is "/po/tar.zh_CN.po" and the name comes out
    // the same.
    QCOMPARE(name, u"/po/tar."_s + QString::fromLatin1(gettext) + u".po"_s);

    TLineList source;
    // The header says fr, so a Language field merely copied from the source fails in every row
    // that expects another code.
    source.SetText(
        u"msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\nmsgid \"Hi\"\nmsgstr \"\"\n"_s);
    TWorkList workList;
    // The header's code is derived from the page's code, while the check above read it by ordinal;
    // the two ways must agree for the name and the header to match.
    BuildWorkList(workList, ToUtf8Lines(source),
                  TWorkListOptions{true, false, GettextLanguageCode(pageCode)});
    TLineList destination;
    AssembleDestination(workList, destination);
    // Lines count from 0, so this is the third line, where the source has its Language field. The
    // field must be changed in place, with no line put in front of it.
    QCOMPARE(destination.Get(2), u"\"Language: "_s + QString::fromLatin1(gettext) + u"\\n\""_s);
}

void TestTranslation::serviceHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("valid");

    QTest::newRow("IPv4 with port") << u"127.0.0.1:8737"_s << true;
    QTest::newRow("host name") << u"localhost"_s << true;
    QTest::newRow("dotted name with port") << u"mt.example.org:80"_s << true;
    // One dot at the end makes the name absolute and is allowed, whereas an empty label between
    // two dots is refused further down.
    QTest::newRow("absolute name") << u"mt.example.org.:8080"_s << true;
    QTest::newRow("name with hyphen and underscore") << u"mt-1_a:1"_s << true;
    // Ports from 1 to 65535 are valid; this row holds the upper end, and port zero below is
    // refused.
    QTest::newRow("highest port") << u"127.0.0.1:65535"_s << true;
    QTest::newRow("IPv6 in brackets with port") << u"[::1]:8737"_s << true;
    // An IPv6 address may end in dotted IPv4 form, so the brackets can hold dots as well as
    // hexadecimal digits and colons.
    QTest::newRow("IPv6 in brackets") << u"[2001:db8::4.3.2.1]"_s << true;
    QTest::newRow("URL") << u"http://127.0.0.1:8737"_s << false;
    QTest::newRow("port too high") << u"127.0.0.1:99999"_s << false;
    QTest::newRow("port zero") << u"127.0.0.1:0"_s << false;
    QTest::newRow("port not a number") << u"127.0.0.1:http"_s << false;
    // Only digits may form a port. A number conversion alone might accept the plus sign, so
    // success in converting is not enough.
    QTest::newRow("signed port") << u"127.0.0.1:+80"_s << false;
    // The port may be left out, but then the colon must be left out too.
    QTest::newRow("empty port") << u"localhost:"_s << false;
    QTest::newRow("space in the host") << u"my host:8737"_s << false;
    QTest::newRow("path") << u"127.0.0.1:8737/translate"_s << false;
    QTest::newRow("user") << u"me@127.0.0.1"_s << false;
    QTest::newRow("empty label") << u"mt..example.org"_s << false;
    QTest::newRow("only a port") << u":8737"_s << false;
    // Without brackets the colons of the address cannot be told from the one before a port.
    QTest::newRow("IPv6 without brackets") << u"::1"_s << false;
    QTest::newRow("IPv6 bracket not closed") << u"[::1:8737"_s << false;
    QTest::newRow("IPv6 not hexadecimal") << u"[::g]:80"_s << false;
    QTest::newRow("text after the brackets") << u"[::1]8737"_s << false;
    QTest::newRow("non-ASCII name") << u"\u00fcber.example"_s << false;
}

// A value of the setting that makes no address is refused before any request, with the form
// it should have; a valid one passes as it is.
void TestTranslation::serviceHost()
{
    QFETCH(QString, host);
    QFETCH(bool, valid);

    QCOMPARE(IsServiceHost(host), valid);
    const QByteArray saved = qgetenv("QUILLBRIDGE_SERVICE");
    // The variable changes with every row, so this test also needs the setting to be read at each
    // call; a value kept from the first row would fail in the second.
    qputenv("QUILLBRIDGE_SERVICE", host.toUtf8());
    // Reading the setting does not judge it: an invalid value comes back unchanged, and only
    // CheckServiceHost refuses it.
    QCOMPARE(TranslationServiceHost(), host);
    // Stays empty when CheckServiceHost returns without throwing, so an empty message means that
    // the host was accepted.
    QString message;
    try {
        CheckServiceHost(host);
    } catch (const EQuillbridgeError& error) {
        message = error.Message();
    }
    qputenv("QUILLBRIDGE_SERVICE", saved);
    // The refusal must quote the value as the user wrote it. Only the beginning is compared, so
    // more text may follow the expected form.
    if (valid)
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.startsWith(u"QUILLBRIDGE_SERVICE \""_s + host +
                                    u"\" is not of the form host[:port]"_s),
                 qPrintable(message));
}

void TestTranslation::engineMark_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<std::optional<TEngineMark>>("mark");
    QTest::addColumn<QString>("text");

    // Builds a small page with the given head and script body. The mark goes into the head, while
    // the script stands for the part that carries the translation.
    auto page = [](const QByteArray& head, const QByteArray& body = "TRANSLATED_TEXT='x';") {
        return "<html><head><meta charset=\"utf-8\">" + head + "</head><body><script>" + body +
               "</script></body></html>";
    };
    // The content is split at the semicolon: the engine stands before it, the reason after it
    // without the leading space.
    QTest::newRow("apertium")
        << page(R"(<meta name="translation-engine" content="apertium; offline pair en|es">)")
        << std::optional<TEngineMark>({u"apertium"_s, u"offline pair en|es"_s})
        << u"Translated by Apertium (en→es)"_s;
    QTest::newRow("pseudo for want of a pair")
        << page(R"(<meta name="translation-engine" content="pseudo; no offline pair for en|af">)")
        << std::optional<TEngineMark>({u"pseudo"_s, u"no offline pair for en|af"_s})
        << u"Pseudo-localisation: no offline engine for English → Afrikaans"_s;
    // The same engine as above with another reason: the text must tell a missing language pair
    // from pseudo-localisation that was asked for.
    QTest::newRow("pseudo by choice")
        << page(R"(<meta name="translation-engine" content="pseudo; set by --engine for en|af">)")
        << std::optional<TEngineMark>({u"pseudo"_s, u"set by --engine for en|af"_s})
        << u"Pseudo-localisation for English → Afrikaans, not a translation"_s;
    // The engine's name is read in lower case and &quot; becomes a quotation mark. The reason
    // names no pair here, so the en→es in the text has to come from the languages passed in.
    QTest::newRow("libretranslate, entities in the content")
        << page(
               R"(<meta name="translation-engine" content="LibreTranslate; set by &quot;--engine&quot;">)")
        << std::optional<TEngineMark>({u"libretranslate"_s, u"set by \"--engine\""_s})
        << u"Translated by LibreTranslate (en→es)"_s;
    QTest::newRow("no mark: any other page")
        << page("") << std::optional<TEngineMark>() << QString();
    // The translated text may itself contain such a tag. It stands in the body's script, not in
    // the head, and must not be read as the page's own mark.
    QTest::newRow("a mark in the translation is no mark")
        << page("", R"(TRANSLATED_TEXT='<meta name="translation-engine" content="x; y">';)")
        << std::optional<TEngineMark>() << QString();
    // A reason without an engine's name counts as no mark at all, not as a mark with an empty
    // engine.
    QTest::newRow("empty engine") << page(R"(<meta name="translation-engine" content="; why">)")
                                  << std::optional<TEngineMark>() << QString();
}

void TestTranslation::engineMark()
{
    QFETCH(QByteArray, page);
    QFETCH(std::optional<TEngineMark>, mark);
    QFETCH(QString, text);

    const std::optional<TEngineMark> read = ReadEngineMark(page);
    // Compared first because the lines below dereference both optionals; a difference ends the
    // test here.
    QCOMPARE(read.has_value(), mark.has_value());
    if (!mark)
        return;
    QCOMPARE(read->Engine, mark->Engine);
    QCOMPARE(read->Reason, mark->Reason);
    // The pseudo rows expect Afrikaans in their text, which is the default destination, and the
    // others expect es. A new row for another pair needs its own case here.
    const int destination =
        mark->Engine == u"pseudo" ? DefaultDestinationLanguage : *FindLanguage(u"es"_s);
    QCOMPARE(EngineMarkText(*read, DefaultSourceLanguage, destination), text);
}

// Runs the tests without creating an application object, which suits them as none needs an event
// loop or a window. The moc file is included after it because the class with Q_OBJECT is defined
// in a source file, not in a header.
QTEST_APPLESS_MAIN(TestTranslation)
#include "tst_translation.moc"
