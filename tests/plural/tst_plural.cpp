#include "common/TranslationRequests.h"
#include "common/WorkListDescription.h"
#include "po/DestinationAssembly.h"
#include "po/KeptTranslations.h"
#include "po/PluralExpression.h"
#include "po/PoHeader.h"
#include "po/TranslationChecks.h"
#include "po/WorkList.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList Header(const QString& pluralForms)
{
    return {u"msgid \"\""_s, u"msgstr \"\""_s, u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
            u"\"Plural-Forms: "_s + pluralForms + u"\\n\""_s, QString()};
}

const QString German = u"nplurals=2; plural=(n != 1);"_s;
const QString Russian = u"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                        u"(n%100<10 || n%100>=20) ? 1 : 2);"_s;
const QString Japanese = u"nplurals=1; plural=0;"_s;

// Every item's translation is its text in brackets.
void AnswerAll(TWorkList& workList)
{
    for (int i = 0; i < workList.Count(); ++i)
        if (TTranslatableItem* item = workList.Item(i))
            item->SetTranslation(u"<"_s + item->GetSourceText() + u">"_s);
}

} // namespace

class TPluralTest : public QObject
{
    Q_OBJECT

private slots:
    void expression_data();
    void expression();
    void malformedExpression_data();
    void malformedExpression();
    void pluralForms_data();
    void pluralForms();
    void workList_data();
    void workList();
    void fuzzyFlags_data();
    void fuzzyFlags();
    void headerLanguage_data();
    void headerLanguage();
    void lineMap();
    void formsCheckedAgainstTheirText_data();
    void formsCheckedAgainstTheirText();
    void entryFilledWholeOrLeftWhole_data();
    void entryFilledWholeOrLeftWhole();
};

void TPluralTest::expression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QList<int>>("forms"); // for n = 0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 112

    QTest::newRow("German") << u"n != 1"_s << QList<int>{1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("French") << u"(n > 1)"_s << QList<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("Russian") << Russian.mid(Russian.indexOf(u"plural=") + 7).chopped(1)
                             << QList<int>{2, 0, 1, 1, 2, 2, 0, 1, 2, 0, 2, 2};
    QTest::newRow("Japanese") << u"0"_s << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("Polish")
        << u"(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)"_s
        << QList<int>{2, 0, 1, 1, 2, 2, 2, 1, 2, 2, 2, 2};
    QTest::newRow("Arabic")
        << u"(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5)"_s
        << QList<int>{0, 1, 2, 3, 3, 4, 4, 4, 4, 5, 4, 4};
    QTest::newRow("not and arithmetic")
        << u"!(n - 1) + n * 2 / 2 % 3"_s << QList<int>{0, 2, 2, 0, 2, 2, 0, 1, 1, 2, 0, 1};
    QTest::newRow("conditional is right-associative")
        << u"n < 2 ? 0 : n <= 3 ? 1 : n >= 100 ? 3 : 2"_s
        << QList<int>{0, 0, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3};
    QTest::newRow("no spaces") << u"n%10==1&&n%100!=11?0:1"_s
                               << QList<int>{1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1};
}

void TPluralTest::expression()
{
    QFETCH(QString, expression);
    QFETCH(QList<int>, forms);

    const std::optional<TPluralExpression> parsed = TPluralExpression::Parse(expression.toUtf8());
    QVERIFY(parsed);
    const QList<unsigned long> ns = {0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 112};
    for (qsizetype i = 0; i < ns.size(); ++i) {
        const std::optional<unsigned long> form = parsed->Evaluate(ns[i]);
        QVERIFY(form);
        QCOMPARE(int(*form), forms[i]);
    }
}

void TPluralTest::malformedExpression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("parses"); // well-formed, but fails for some n

    for (const char* text : {"", "n +", "(n", "n)", "n ? 1", "n ? 1 :", "x", "n == == 1", "1 2",
                             "n =! 1", "-n", "n & 1", "n | 1", "99999999999999999999999"})
        QTest::addRow("%s", text) << QString::fromUtf8(text) << false;
    QTest::addRow("deep nesting") << QString(200, u'(') + u'n' + QString(200, u')') << false;
    QTest::addRow("deep negation") << QString(200, u'!') + u'n' << false;
    QTest::newRow("division by zero") << u"n / 0"_s << true;
    QTest::newRow("modulo by zero for n = 1") << u"n % (n - 1)"_s << true;
}

void TPluralTest::malformedExpression()
{
    QFETCH(QString, expression);
    QFETCH(bool, parses);

    const std::optional<TPluralExpression> parsed = TPluralExpression::Parse(expression.toUtf8());
    QCOMPARE(bool(parsed), parses);
    if (parsed) {
        QVERIFY(!parsed->Evaluate(1));
        TPluralForms forms{2, *parsed};
        QVERIFY(!forms.FormZeroIsSingular());
        QVERIFY(!forms.FitsCount());
    }
}

void TPluralTest::pluralForms_data()
{
    QTest::addColumn<QStringList>("headerLines");
    QTest::addColumn<int>("count"); // 0: no rule
    QTest::addColumn<bool>("singularFirst");

    const auto header = [](const QStringList& fields) {
        return QStringList{u"msgid \"\""_s, u"msgstr \"\""_s} + fields;
    };
    QTest::newRow("German") << header({u"\"Plural-Forms: "_s + German + u"\\n\""_s}) << 2 << true;
    QTest::newRow("French") << header({u"\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\""_s}) << 2
                            << false;
    QTest::newRow("Russian wrapped over two lines")
        << header({u"\"Plural-Forms: nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && \""_s,
                   u"\"n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;\\n\""_s,
                   u"\"X-Generator: none\\n\""_s})
        << 3 << false;
    QTest::newRow("Japanese") << header({u"\"Plural-Forms: "_s + Japanese + u"\\n\""_s}) << 1
                              << false;
    QTest::newRow("field name in other case, spaces")
        << header({u"\"plural-forms:  nplurals = 2 ; plural = n!=1 ;\\n\""_s}) << 2 << true;
    QTest::newRow("malformed plural")
        << header({u"\"Plural-Forms: nplurals=2; plural=n !;\\n\""_s}) << 0 << false;
    QTest::newRow("no nplurals") << header({u"\"Plural-Forms: plural=n != 1;\\n\""_s}) << 0
                                 << false;
}

void TPluralTest::pluralForms()
{
    QFETCH(QStringList, headerLines);
    QFETCH(int, count);
    QFETCH(bool, singularFirst);

    const TPoHeader header = FindPoHeader(ToUtf8Lines(Lines(headerLines)));
    QVERIFY(header.Exists());
    const std::optional<QByteArray> field = header.Field("Plural-Forms");
    QVERIFY(field);
    const std::optional<TPluralForms> forms = TPluralForms::Parse(*field);
    QCOMPARE(forms ? forms->Count : 0, count);
    if (forms) {
        QCOMPARE(forms->FormZeroIsSingular(), singularFirst);
        QVERIFY(forms->FitsCount());
    }
}

void TPluralTest::workList_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::addColumn<QStringList>("entries"); // after the header
    QTest::addColumn<int>("left");            // plural entries left as they are

    const QStringList twoForms = {u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s,
                                  u"msgstr[0] \"\""_s, u"msgstr[1] \"\""_s};
    QTest::newRow("two forms, German")
        << Header(German) + twoForms << false
        << QStringList{twoForms[0], twoForms[1], u"=> %d file"_s, u"=> %d files"_s} << 0;
    QTest::newRow("two forms, French: form 0 serves 0 too")
        << Header(u"nplurals=2; plural=(n > 1);"_s) + twoForms << false
        << QStringList{twoForms[0], twoForms[1], u"=> %d files"_s, u"=> %d files"_s} << 0;
    QTest::newRow("two forms, no header: left, reported (msgfmt -c refuses them translated)")
        << twoForms << false << QStringList() << -1;
    QTest::newRow("form numbers with leading zeros, written without them")
        << Header(German) +
               QStringList{twoForms[0], twoForms[1], u"msgstr[00] \"\""_s, u"msgstr[001] \"\""_s}
        << false << QStringList{twoForms[0], twoForms[1], u"=> %d file"_s, u"=> %d files"_s} << 0;
    QTest::newRow("one form, Japanese")
        << Header(Japanese) + QStringList{u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s,
                                          u"msgstr[0] \"\""_s}
        << false << QStringList{twoForms[0], twoForms[1], u"=> %d files"_s} << 0;
    QTest::newRow("three forms, Russian")
        << Header(Russian) + twoForms + QStringList{u"msgstr[2] \"\""_s} << false
        << QStringList{twoForms[0], twoForms[1], u"=> %d files"_s, u"=> %d files"_s,
                       u"=> %d files"_s}
        << 0;
    QTest::newRow("wrapped plural texts, old forms wrapped")
        << Header(German) + QStringList{u"#, c-format"_s,    u"msgctxt \"ctx\""_s,
                                        u"msgid \"\""_s,     u"\"One \""_s,
                                        u"\"file\""_s,       u"msgid_plural \"Many \""_s,
                                        u"\"files\""_s,      u"msgstr[0] \"\""_s,
                                        u"\"Eine Datei\""_s, u"msgstr[1] \"Viele\""_s,
                                        u"\"Dateien\""_s}
        << false << QStringList{u"#, c-format"_s, u"msgctxt \"ctx\""_s,
                                u"msgid \"\""_s,  u"\"One \""_s,
                                u"\"file\""_s,    u"msgid_plural \"Many \""_s,
                                u"\"files\""_s,   u"=> One file"_s,
                                u"\"\""_s,        u"=> Many files"_s,
                                u"\"\""_s}
        << 0;
    QTest::newRow("skip with some forms filled")
        << Header(Russian) +
               QStringList{twoForms[0],         twoForms[1],         u"msgstr[0] \"%d файл\""_s,
                           u"msgstr[1] \"\""_s, u"msgstr[2] \"\""_s, u"\"%d файлов\""_s}
        << true << QStringList{twoForms[0],      twoForms[1],         u"msgstr[0] \"%d файл\""_s,
                               u"=> %d files"_s, u"msgstr[2] \"\""_s, u"\"%d файлов\""_s}
        << 0;
    QTest::newRow("fewer forms than nplurals: left, reported")
        << Header(Russian) + twoForms << false << twoForms << 1;
    QTest::newRow("more forms than nplurals: left, reported")
        << Header(Japanese) + twoForms << false << twoForms << 1;
    QTest::newRow("header without Plural-Forms: left, reported")
        << QStringList{u"msgid \"\""_s, u"msgstr \"\""_s,
                       u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
                       u"\"X-Note: none\\n\""_s, QString()} +
               twoForms
        << false << twoForms << 1;
    QTest::newRow("malformed Plural-Forms: left, reported")
        << Header(u"nplurals=2; plural=n ! 1;"_s) + twoForms << false << twoForms << 1;
    QTest::newRow("obsolete plural entry untouched")
        << Header(German) + QStringList{u"#~ msgid \"%d file\""_s,
                                        u"#~ msgid_plural \"%d files\""_s, u"#~ msgstr[0] \"\""_s,
                                        u"#~ msgstr[1] \"\""_s}
        << false
        << QStringList{u"#~ msgid \"%d file\""_s, u"#~ msgid_plural \"%d files\""_s,
                       u"#~ msgstr[0] \"\""_s, u"#~ msgstr[1] \"\""_s}
        << 0;
    QTest::newRow("context is never the msgid")
        << Header(German) + QStringList{u"msgctxt \"menu\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgctxt \"menu\""_s, u"msgstr \"\""_s} << 0;
}

void TPluralTest::workList()
{
    QFETCH(QStringList, source);
    QFETCH(bool, untranslatedOnly);
    QFETCH(QStringList, entries);
    QFETCH(int, left);

    TWorkList workList;
    BuildWorkList(workList, Lines(source), untranslatedOnly, false);
    QCOMPARE(workList.Count(), source.size());
    if (left < 0) { // no header: the whole list, unchanged
        QCOMPARE(Describe(workList), source);
        QCOMPARE(int(workList.PluralEntriesLeft().size()), 1);
        return;
    }
    QCOMPARE(Describe(workList).mid(Header(German).size()), entries);
    QCOMPARE(int(workList.PluralEntriesLeft().size()), left);

    // Each form comes back on its own msgstr[N] line.
    AnswerAll(workList);
    TLineList destination;
    AssembleDestination(workList, destination);
    for (int i = 0; i < workList.Count(); ++i)
        if (workList.Item(i) && workList.Place(i).Form >= 0)
            QVERIFY(destination.Get(i).startsWith(u"msgstr[%1] \"<"_s.arg(workList.Place(i).Form)));
}

void TPluralTest::fuzzyFlags_data()
{
    QTest::addColumn<QStringList>("entry");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("flags line takes fuzzy at its front")
        << QStringList{u"#: a.c:1"_s, u"#, c-format"_s, u"msgid \"Hi %s\""_s, u"msgstr \"\""_s}
        << QStringList{u"#: a.c:1"_s, u"#, fuzzy, c-format"_s, u"msgid \"Hi %s\""_s,
                       u"msgstr \"<Hi %s>\""_s};
    QTest::newRow("flags line without a space")
        << QStringList{u"#,no-c-format"_s, u"msgid \"Hi\""_s, u"msgstr \"\""_s}
        << QStringList{u"#, fuzzy, no-c-format"_s, u"msgid \"Hi\""_s, u"msgstr \"<Hi>\""_s};
    QTest::newRow("already fuzzy")
        << QStringList{u"#, fuzzy"_s, u"msgid \"Hi\""_s, u"msgstr \"\""_s}
        << QStringList{u"#, fuzzy"_s, u"msgid \"Hi\""_s, u"msgstr \"<Hi>\""_s};
    QTest::newRow("new line after the comments, before #| and msgctxt")
        << QStringList{u"# translator"_s,  u"#. extracted"_s, u"#: a.c:1"_s,   u"#| msgid \"Ho\""_s,
                       u"msgctxt \"c\""_s, u"msgid \"Hi\""_s, u"msgstr \"\""_s}
        << QStringList{u"# translator"_s, u"#. extracted"_s,    u"#: a.c:1"_s,
                       u"#, fuzzy"_s,     u"#| msgid \"Ho\""_s, u"msgctxt \"c\""_s,
                       u"msgid \"Hi\""_s, u"msgstr \"<Hi>\""_s};
    QTest::newRow("plural entry marked once")
        << QStringList{u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s, u"msgstr[0] \"\""_s,
                       u"msgstr[1] \"\""_s}
        << QStringList{u"#, fuzzy"_s, u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s,
                       u"msgstr[0] \"<%d file>\""_s, u"msgstr[1] \"<%d files>\""_s};
}

// Items set fuzzy mark their entries; the header and the entries without such items are
// written as they were.
void TPluralTest::fuzzyFlags()
{
    QFETCH(QStringList, entry);
    QFETCH(QStringList, marked);

    const QStringList untouched = {QString(), u"#, c-format"_s, u"msgid \"Kept %s\""_s,
                                   u"msgstr \"\""_s};
    TWorkList workList;
    BuildWorkList(workList, Lines(Header(German) + entry + untouched), false, false);
    AnswerAll(workList);
    const int count = workList.Count();
    for (int i = 0; i < count - 1; ++i)
        if (workList.Item(i))
            workList.SetFuzzy(i, true);
    TLineList destination;
    TLineMap map;
    QVERIFY(AssembleDestination(workList, destination, &map));
    const QStringList expected =
        Header(German) + marked +
        QStringList{QString(), untouched[1], untouched[2], u"msgstr \"<Kept %s>\""_s};
    QCOMPARE(destination.Lines(), expected);
    // Each source line is paired with the same line in the destination.
    for (int i = 0; i < count; ++i) {
        QCOMPARE(map.Source(map.Destination(i)), i);
        if (!workList.Item(i) && !workList.Line(i).startsWith(u"#,"_s))
            QCOMPARE(destination.Get(map.Destination(i)), workList.Line(i));
    }
    QCOMPARE(map.IsIdentity(), marked.size() == entry.size());
}

void TPluralTest::headerLanguage_data()
{
    QTest::addColumn<QString>("languageLine");
    QTest::addColumn<QByteArray>("pageCode");
    QTest::addColumn<QString>("written");

    QTest::newRow("es") << u"\"Language: fr\\n\""_s << QByteArray("es") << u"\"Language: es\\n\""_s;
    QTest::newRow("pt-BR") << u"\"Language: fr\\n\""_s << QByteArray("pt-BR")
                           << u"\"Language: pt_BR\\n\""_s;
    QTest::newRow("zh-CN") << u"\"Language: \\n\""_s << QByteArray("zh-CN")
                           << u"\"Language: zh_CN\\n\""_s;
    QTest::newRow("iw is he") << u"\"Language: fr\\n\""_s << QByteArray("iw")
                              << u"\"Language: he\\n\""_s;
    QTest::newRow("Language-Team is another field")
        << u"\"Language-Team: French\\n\""_s << QByteArray("es")
        << u"\"Language-Team: French\\n\""_s;
}

void TPluralTest::headerLanguage()
{
    QFETCH(QString, languageLine);
    QFETCH(QByteArray, pageCode);
    QFETCH(QString, written);

    const QStringList source = {u"msgid \"\""_s,
                                u"msgstr \"\""_s,
                                u"\"Content-Type: text/plain; charset=ISO-8859-1\\n\""_s,
                                languageLine,
                                QString(),
                                u"msgid \"Hi\""_s,
                                u"msgstr \"Language: fr\""_s};
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(source)),
                  TWorkListOptions{true, false, GettextLanguageCode(pageCode)});
    TLineList destination;
    AssembleDestination(workList, destination);
    QStringList expected = source;
    expected[2] = u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s;
    expected[3] = written;
    QCOMPARE(destination.Lines(), expected);
}

void TPluralTest::lineMap()
{
    TLineMap map;
    QVERIFY(map.IsIdentity());
    QCOMPARE(map.Destination(7), 7);
    QCOMPARE(map.Source(7), 7);
    map.AddBefore(2);
    map.AddBefore(5);
    QCOMPARE((QList<int>{map.Destination(0), map.Destination(1), map.Destination(2),
                         map.Destination(5), map.Destination(9)}),
             (QList<int>{0, 1, 3, 7, 11}));
    // An added line pairs with the source line it stands before.
    QCOMPARE((QList<int>{map.Source(2), map.Source(3), map.Source(6), map.Source(7)}),
             (QList<int>{2, 2, 5, 5}));
}

void TPluralTest::formsCheckedAgainstTheirText_data()
{
    QTest::addColumn<QString>("pluralForms");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("written");

    // The checks judge each form against the text it was translated from, with the entry's
    // flags, as msgfmt -c judges it.
    QTest::newRow("German: msgstr[0] from the msgid")
        << German << QStringList{u"%d file"_s, u"%d files"_s}
        << QStringList{u"%d Datei"_s, u"%d Dateien"_s}
        << QStringList{u"%d Datei"_s, u"%d Dateien"_s};
    QTest::newRow("Russian: every form from the msgid_plural")
        << Russian << QStringList{u"%d files"_s, u"%d files"_s, u"%d files"_s}
        << QStringList{u"%d файл"_s, u"%d файла"_s, u"%d файлов"_s}
        << QStringList{u"%d файл"_s, u"%d файла"_s, u"%d файлов"_s};
    QTest::newRow("a form with a changed directive is refused")
        << German << QStringList{u"%d file"_s, u"%d files"_s}
        << QStringList{u"%d Datei"_s, u"%s Dateien"_s} << QStringList{u"%d Datei"_s, QString()};
}

void TPluralTest::formsCheckedAgainstTheirText()
{
    QFETCH(QString, pluralForms);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, written);

    QStringList entry = {u"#, c-format"_s, u"msgid \"%d file\""_s, u"msgid_plural \"\""_s,
                         u"\"%d files\""_s};
    for (int form = 0; form < messages.size(); ++form)
        entry << u"msgstr[%1] \"\""_s.arg(form);
    TWorkList workList;
    BuildWorkList(workList, Lines(Header(pluralForms) + entry), false, false);
    int form = 0;
    for (int i = 0; i < workList.Count(); ++i) {
        const TTranslatableItem* item = workList.Item(i);
        if (!item)
            continue;
        QCOMPARE(workList.Message(i), messages[form]);
        QCOMPARE(workList.FormatFlags(i), QStringList{u"c-format"_s});
        const TCheckedTranslation checked =
            CheckTranslation(*item, workList.Message(i), workList.FormatFlags(i), answers[form]);
        QCOMPARE(checked.Text, written[form]);
        ++form;
    }
    QCOMPARE(form, messages.size());
}

void TPluralTest::entryFilledWholeOrLeftWhole_data()
{
    QTest::addColumn<QString>("pluralForms");
    // The msgstr[N] texts of the source, the page's answer for each form that is an item (a
    // null text: none came, the form was given up or cut off by a stop), what is written, and
    // how many translated forms were taken back.
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::addColumn<bool>("writeRejected");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<int>("takenBack");

    const QString none;
    const QStringList empty2{none, none};
    QTest::newRow("every form translated")
        << German << empty2 << QStringList{u"%d Datei"_s, u"%d Dateien"_s} << false << false
        << QStringList{u"%d Datei"_s, u"%d Dateien"_s} << true << 0;
    // msgfmt -c: "number of format specifications in 'msgid_plural' and 'msgstr[1]' does not
    // match" for an entry written half filled.
    QTest::newRow("a form refused: left whole")
        << German << empty2 << QStringList{u"%d Datei"_s, u"%s Dateien"_s} << false << false
        << empty2 << false << 1;
    QTest::newRow("a form given up or stopped: left whole")
        << German << empty2 << QStringList{u"%d Datei"_s, none} << false << false << empty2 << false
        << 1;
    QTest::newRow("first form missing: left whole")
        << German << empty2 << QStringList{none, u"%d Dateien"_s} << false << false << empty2
        << false << 1;
    QTest::newRow("Russian: the last form missing")
        << Russian << QStringList{none, none, none}
        << QStringList{u"%d файл"_s, u"%d файла"_s, none} << false << false
        << QStringList{none, none, none} << false << 2;
    QTest::newRow("old translations kept when the new ones are incomplete")
        << German << QStringList{u"%d Datei"_s, u"%d Dateien"_s} << QStringList{u"%d DATEI"_s, none}
        << false << false << QStringList{u"%d Datei"_s, u"%d Dateien"_s} << false << 1;
    QTest::newRow("only the missing form sent, refused: the source's form stays")
        << German << QStringList{u"%d Datei"_s, none} << QStringList{none, u"%s Dateien"_s} << true
        << false << QStringList{u"%d Datei"_s, none} << false << 0;
    // Every guess written, marked fuzzy: the entry is whole, and msgfmt leaves it out.
    QTest::newRow("a refused form written as a guess")
        << German << empty2 << QStringList{u"%d Datei"_s, u"%s Dateien"_s} << false << true
        << QStringList{u"%d Datei"_s, u"%s Dateien"_s} << true << 0;
    QTest::newRow("no guess for a form without an answer")
        << German << empty2 << QStringList{u"%d Datei"_s, none} << false << true << empty2 << false
        << 1;
}

// A plural entry is written with every form filled, or every form as the source has it.
void TPluralTest::entryFilledWholeOrLeftWhole()
{
    QFETCH(QString, pluralForms);
    QFETCH(QStringList, source);
    QFETCH(QStringList, answers);
    QFETCH(bool, untranslatedOnly);
    QFETCH(bool, writeRejected);
    QFETCH(QStringList, written);
    QFETCH(bool, fuzzy);
    QFETCH(int, takenBack);

    QStringList entry = {u"#, c-format"_s, u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s};
    for (int form = 0; form < source.size(); ++form)
        entry << u"msgstr[%1] \"%2\""_s.arg(form).arg(source[form]);
    const QStringList kept = {QString(), u"msgid \"Kept\""_s, u"msgstr \"\""_s};
    TWorkList workList;
    BuildWorkList(workList, Lines(Header(pluralForms) + entry + kept), untranslatedOnly, false);
    const int keptLine = workList.Count() - 1;
    for (int i = 0; i < keptLine; ++i) {
        if (TTranslatableItem* item = workList.Item(i)) {
            const QString answer = answers[workList.Place(i).Form];
            if (answer.isNull())
                continue;
            item->SetTranslation(answer);
            KeepTranslation(workList, i, writeRejected);
        }
    }
    // An entry without plural forms is no part of it.
    workList.Item(keptLine)->SetTranslation(u"Behalten"_s);
    KeepTranslation(workList, keptLine, writeRejected);

    QCOMPARE(int(LeaveIncompletePluralEntries(workList).size()), takenBack);
    MarkTranslatedItemsFuzzy(workList);
    TLineList destination;
    QVERIFY(AssembleDestination(workList, destination));

    QStringList expected = entry;
    for (int form = 0; form < written.size(); ++form)
        expected[3 + form] = u"msgstr[%1] \"%2\""_s.arg(form).arg(written[form]);
    if (fuzzy)
        expected[0] = u"#, fuzzy, c-format"_s;
    expected += QStringList{QString(), u"#, fuzzy"_s, kept[1], u"msgstr \"Behalten\""_s};
    QCOMPARE(destination.Lines(), Header(pluralForms) + expected);
}

QTEST_APPLESS_MAIN(TPluralTest)
#include "tst_plural.moc"
