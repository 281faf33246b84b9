// SPDX-License-Identifier: GPL-3.0-or-later
// The plural rule of a catalogue: the C expression of its Plural-Forms field as gettext
// evaluates it, and the field read from the header.

#include "base/Languages.h"
#include "common/TranslationRequests.h"
#include "PluralTest.h"
#include "po/PluralExpression.h"
#include "po/PoHeader.h"

#include <QTest>

// Checks plural rules at three levels: a bare expression evaluated for chosen values of n, a
// Plural-Forms field found in a header and parsed into a count and an expression, and the rules of
// the language table. Qt Test calls each _data function before the test of the same name and runs
// that test once per row. The tests keep two failures apart: Parse gives no result for a malformed
// rule, while Evaluate gives none for a particular n, such as one that divides by zero.
void TPluralTest::expression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QList<int>>("forms"); // for n = 0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 112

    QTest::newRow("German") << u"n != 1"_s << QList<int>{1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("French") << u"(n > 1)"_s << QList<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // "plural=" does not match inside "nplurals=" because of the s, so the search lands on the
    // expression; 7 is the length of "plural=", and the chop drops the closing semicolon.
    QTest::newRow("Russian") << Russian.mid(Russian.indexOf(u"plural=") + 7).chopped(1)
                             << QList<int>{2, 0, 1, 1, 2, 2, 0, 1, 2, 0, 2, 2};
    QTest::newRow("Japanese") << u"0"_s << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("Polish")
        << u"(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)"_s
        << QList<int>{2, 0, 1, 1, 2, 2, 2, 1, 2, 2, 2, 2};
    QTest::newRow("Arabic")
        << u"(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5)"_s
        << QList<int>{0, 1, 2, 3, 3, 4, 4, 4, 4, 5, 4, 4};
    // For n = 0, n - 1 wraps around in unsigned arithmetic and is not zero, so the negation gives
    // 0 and so does the sum. For n = 5 the product goes left to right: 10, 5, then 5 % 3 = 2.
    QTest::newRow("not and arithmetic")
        << u"!(n - 1) + n * 2 / 2 % 3"_s << QList<int>{0, 2, 2, 0, 2, 2, 0, 1, 1, 2, 0, 1};
    // Grouped from the left, n = 0 would pass the first 0 on as the next condition and end at form
    // 2 instead of 0.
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

    // The minus sign and the bitwise operators are valid C but no part of a plural expression. The
    // 23-digit number does not fit in 64 bits and must be refused, not wrapped.
    for (const char* text : {"", "n +", "(n", "n)", "n ? 1", "n ? 1 :", "x", "n == == 1", "1 2",
                             "n =! 1", "-n", "n & 1", "n | 1", "99999999999999999999999"})
        QTest::addRow("%s", text) << QString::fromUtf8(text) << false;
    // Balanced and valid as C, yet refused: nesting has a limit, for brackets here and for
    // negations in the next row.
    QTest::addRow("deep nesting") << QString(200, u'(') + u'n' + QString(200, u')') << false;
    QTest::addRow("deep negation") << QString(200, u'!') + u'n' << false;
    QTest::newRow("division by zero") << u"n / 0"_s << true;
    // With two forms only n = 1 spoils this rule: n = 0 and n = 2 give 0, larger n give 1.
    // FitsCount must therefore notice a failed evaluation, not just a form that is too high.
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
    // The field runs on into the second string and ends at its \n, so X-Generator must stay out of
    // the rule. Form 0 serves 21 and 101 as well as 1, hence false in the last column.
    QTest::newRow("Russian wrapped over two lines")
        << header({u"\"Plural-Forms: nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && \""_s,
                   u"\"n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;\\n\""_s,
                   u"\"X-Generator: none\\n\""_s})
        << 3 << false;
    QTest::newRow("Japanese") << header({u"\"Plural-Forms: "_s + Japanese + u"\\n\""_s}) << 1
                              << false;
    QTest::newRow("field name in other case, spaces")
        << header({u"\"plural-forms:  nplurals = 2 ; plural = n!=1 ;\\n\""_s}) << 2 << true;
    // The field itself is still found in this row and the next; Parse is what refuses it, and the
    // count 0 stands for that.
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

void TPluralTest::languageRules_data()
{
    QTest::addColumn<int>("ordinal");
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal)
        QTest::newRow(Languages[ordinal].GettextCode) << ordinal;
}

// Every language's rule is one msgfmt -c takes: well-formed, and a form below nplurals for
// every n it checks.
void TPluralTest::languageRules()
{
    QFETCH(int, ordinal);
    const std::optional<TPluralForms> forms = TPluralForms::Parse(LanguagePluralForms(ordinal));
    QVERIFY(forms);
    QVERIFY(forms->FitsCount());
    QVERIFY(forms->Count == 1 || forms->SingularForm() >= 0);
}

// SingularForm asks only where n = 1 falls, whatever else shares that form: French gives 0 here,
// although FormZeroIsSingular is false for its rule in pluralForms_data.
void TPluralTest::singularForm_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("singular"); // the form n = 1 falls in; -1: a single form

    QTest::newRow("ru") << u"ru"_s << 3 << 0;
    QTest::newRow("ja") << u"ja"_s << 1 << -1;
    QTest::newRow("ar: form 1 (form 0 is n = 0)") << u"ar"_s << 6 << 1;
    QTest::newRow("fr: form 0 serves 0 and 1") << u"fr"_s << 2 << 0;
    QTest::newRow("es") << u"es"_s << 2 << 0;
    QTest::newRow("pl") << u"pl"_s << 3 << 0;
    QTest::newRow("cy") << u"cy"_s << 6 << 1;
    QTest::newRow("sl: 4 forms") << u"sl"_s << 4 << 0;
}

void TPluralTest::singularForm()
{
    QFETCH(QString, code);
    QFETCH(int, count);
    QFETCH(int, singular);
    // The result of FindLanguage is dereferenced at once, so a row may only name a code that the
    // language table holds.
    const std::optional<TPluralForms> forms =
        TPluralForms::Parse(LanguagePluralForms(*FindLanguage(code)));
    QVERIFY(forms);
    QCOMPARE(forms->Count, count);
    QCOMPARE(forms->SingularForm(), singular);
}

// Supplies main for the whole class, so the slots defined in the other source files run from here
// too, without an application object.
QTEST_APPLESS_MAIN(TPluralTest)
