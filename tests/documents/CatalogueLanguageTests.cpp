// SPDX-License-Identifier: GPL-3.0-or-later
// The language that a catalogue's header names, which the front ends take as the destination
// language when none was chosen, and a template opened as a catalogue is.

#include "base/Languages.h"
#include "DocumentsTest.h"
#include "session/CatalogueLanguage.h"

using namespace Qt::StringLiterals;

namespace {

// Table-driven checks of two lookups, LanguageOfField for a bare field value and CatalogueLanguage
// for the lines of a whole text, followed by a run through a session. Both lookups return an
// optional, which the tests flatten to an int: the language's ordinal, or -1 when there is none.
// The last test opens two files in one session and reads the language the session then holds, so
// its steps depend on their order.
constexpr int None = -1;

int Ordinal(TLanguages language)
{
    return static_cast<int>(language);
}

} // namespace

void TestDocuments::languageOfField_data()
{
    QTest::addColumn<QByteArray>("value");
    // An int column, not TLanguages, so that a row can also expect None, which is no enumerator.
    QTest::addColumn<int>("language");

    QTest::newRow("gettext's code") << QByteArray("de") << Ordinal(TLanguages::German);
    QTest::newRow("gettext's code where the page's differs")
        << QByteArray("he") << Ordinal(TLanguages::Hebrew);
    QTest::newRow("the page's code") << QByteArray("iw") << Ordinal(TLanguages::Hebrew);
    QTest::newRow("with the table's country")
        << QByteArray("zh_CN") << Ordinal(TLanguages::Chinese);
    QTest::newRow("a country the table does not list")
        << QByteArray("pt_BR") << Ordinal(TLanguages::Portuguese);
    QTest::newRow("Bokmål with its country")
        << QByteArray("nb_NO") << Ordinal(TLanguages::Norwegian);
    QTest::newRow("a variant") << QByteArray("sr@latin") << Ordinal(TLanguages::Serbian);
    QTest::newRow("a locale name with its charset")
        << QByteArray("de_DE.UTF-8") << Ordinal(TLanguages::German);
    QTest::newRow("in capitals") << QByteArray("RU") << Ordinal(TLanguages::Russian);
    // Traditional Chinese is not the table's Chinese (zh_CN, simplified).
    QTest::newRow("another Chinese") << QByteArray("zh_TW") << None;
    QTest::newRow("a template's empty value") << QByteArray("") << None;
    QTest::newRow("blanks") << QByteArray("  ") << None;
    QTest::newRow("a language the table lacks") << QByteArray("tlh") << None;
    QTest::newRow("a template's placeholder") << QByteArray("LANGUAGE") << None;
}

void TestDocuments::languageOfField()
{
    QFETCH(QByteArray, value);
    QFETCH(int, language);
    // A missing result becomes -1 here, so "zh_TW" passes only if the lookup returns nothing at
    // all, not a near match.
    QCOMPARE(LanguageOfField(value).value_or(None), language);
}

void TestDocuments::catalogueLanguage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("language");

    // The header is left open after its empty msgstr: each row appends its own header strings. It
    // is marked fuzzy, so the German row also shows that the flag does not hide the field.
    const QString head = u"# Translation of tar.\n#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n"_s;
    // A decoy: its msgid reads like a Language field, so a search running past the header would
    // report French. The leading line break ends the header entry.
    const QString entry = u"\n#: main.c:1\nmsgid \"Language: fr\\n\"\nmsgstr \"\"\n"_s;
    QTest::newRow("catalogue") << head +
                                      u"\"Language: de\\n\"\n\"Content-Type: text/plain\\n\"\n"_s +
                                      entry
                               << Ordinal(TLanguages::German);
    // The first string ends right after "Language: " and the value opens the next one, so a search
    // line by line would find an empty value; the strings must be joined first.
    QTest::newRow("field wrapped over two lines")
        << head + u"\"Project-Id-Version: tar\\nLanguage: \"\n\"pt_BR\\n\"\n"_s + entry
        << Ordinal(TLanguages::Portuguese);
    QTest::newRow("template") << head + u"\"Language: \\n\"\n\"Language-Team: LANGUAGE\\n\"\n"_s +
                                     entry
                              << None;
    // Language-Team begins like the wanted field, so the name must match up to its colon.
    QTest::newRow("no Language field")
        << head + u"\"Language-Team: German <de@li.org>\\n\"\n"_s + entry << None;
    // A message's text is no header field.
    QTest::newRow("no header") << entry.mid(1) << None;
    QTest::newRow("empty") << QString() << None;
}

void TestDocuments::catalogueLanguage()
{
    QFETCH(QString, text);
    QFETCH(int, language);
    TLineList lines;
    lines.SetText(text);
    QCOMPARE(CatalogueLanguage(lines).value_or(None), language);
}

// A template as msginit starts from (a fuzzy header, charset=CHARSET, an empty Language) opens
// without an error and names no language; a catalogue opened after it names its own.
void TestDocuments::templateOpensAsCatalogue()
{
    TTestHost host;
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    const QString templateFile = QStringLiteral(QB_TEST_DATA_DIR "/greetings.pot");
    session.FileOpen1Accept(templateFile);
    QCOMPARE(session.Documents().FSourceFileName, templateFile);
    QVERIFY(host.Source.Get(0).startsWith(u"# SOME DESCRIPTIVE TITLE."_s));
    QCOMPARE(session.Documents().FSourceLanguage, std::nullopt);
    QCOMPARE(host.Calls.value(4), u"translate 1"_s);
    QCOMPARE(TDocumentSession::DestinationNameFor(templateFile, "ru"),
             QStringLiteral(QB_TEST_DATA_DIR "/greetings.ru.po"));

    // The same session again, so that the empty language left by the template has to be replaced.
    session.FileOpen1Accept(QStringLiteral(QB_TEST_DATA_DIR "/pam.ja.po"));
    QCOMPARE(session.Documents().FSourceLanguage, Ordinal(TLanguages::Japanese));
}
