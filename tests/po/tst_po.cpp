// SPDX-License-Identifier: GPL-3.0-or-later
#include "lines/Utf8Lines.h"
#include "po/DestinationAssembly.h"
#include "PoTest.h"
#include "text/FindUnits.h"
#include "text/TextCodec.h"

#include <QStandardPaths>
#include <QTest>

// Holds the block scan, the UTF-8 line splitter and the PO quoting function to known answers.
// QtTest runs each _data method first to fill a table, then the method of the same name once per
// row, which fetches the columns by name; a name or type that differs from its addColumn stops the
// test. The scan and quoting rows carry their expected result, while the splitting rows carry just
// the input, because the expected lines are worked out in the test by a second route.
void TestPo::initTestCase()
{
    // findExecutable gives an empty path when the program is not on PATH. A failure in
    // initTestCase keeps QtTest from running the other test functions, so a missing tool is told
    // once, here.
    QVERIFY2(!QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty(),
             "GNU gettext's msgfmt is needed (scripts/setup installs it)");
}

void TestPo::findFirstOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<int>("found");

    const QString long40 = QString(40, u'a');
    // With no hit the answer is the length of the text, not -1: 0 here, 40 in the next row.
    QTest::newRow("empty text") << QString() << 0 << u"%"_s << false << 0;
    QTest::newRow("none") << long40 << 0 << u"%$"_s << false << 40;
    QTest::newRow("in the first block") << u"ab%cd"_s << 0 << u"%"_s << false << 2;
    QTest::newRow("in a later block") << long40 + u"$"_s << 0 << u"%$"_s << false << 40;
    QTest::newRow("in the tail after blocks")
        << QString(17, u'x') + u"{"_s << 0 << u"{"_s << false << 17;
    // The answer counts from the start of the text, not from the start of the scan: the hit at 0
    // is skipped and the one at 2 is found.
    QTest::newRow("from skips an earlier hit") << u"%a%"_s << 1 << u"%"_s << false << 2;
    QTest::newRow("from past the end") << u"%%"_s << 2 << u"%"_s << false << 2;
    QTest::newRow("control below space") << QString(9, u'a') + u"\t"_s << 0 << u"\""_s << true << 9;
    QTest::newRow("controls not asked for") << u"a\tb"_s << 0 << u"\""_s << false << 3;
    QTest::newRow("space is no control") << u"a b"_s << 0 << QString() << true << 3;
    // Read as a signed 16-bit number, 0x8001 is negative and so below the space; a signed
    // comparison would stop at 0 instead of at the U+001F at 12.
    QTest::newRow("units above U+8000 are no controls")
        << QString(12, QChar(0x8001)) + u"\x1f"_s << 0 << QString() << true << 12;
    // U+0125 has the low byte 0x25, which is '%'. A scan that compared low bytes alone would
    // answer 0, not 10.
    QTest::newRow("same low byte, other character")
        << QString(10, QChar(0x0125)) + u"%"_s << 0 << u"%"_s << false << 10;
    QTest::newRow("eight characters in the set")
        << long40 + u"*"_s << 3 << u"$@%{}[]*"_s << false << 40;
}

// The fast scan and the portable one give the same answer wherever the hit falls.
void TestPo::findFirstOf()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(QString, set);
    QFETCH(bool, controls);
    QFETCH(int, found);

    // QLatin1StringView does not own its bytes, so the array needs a name that outlives both
    // calls; a view of the temporary would dangle.
    const QByteArray latin = set.toLatin1();
    const QLatin1StringView view(latin);
    QCOMPARE(FindFirstOf(text, from, view, controls), qsizetype(found));
    QCOMPARE(FindFirstOfScalar(text, from, view, controls), qsizetype(found));
}

void TestPo::utf8Split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one line") << QByteArray("msgid \"x\"");
    QTest::newRow("LF") << QByteArray("a\nb\nc");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("CR") << QByteArray("a\rb\rc");
    // U+2028 in UTF-8. The literal is cut in two because "b" is a hex digit and would otherwise be
    // read as part of the \xA8 escape.
    QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8"
                                                  "b");
    QTest::newRow("separator, CR and LF as one break") << QByteArray("a\xE2\x80\xA8\r\nb");
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb");
    QTest::newRow("breaks at the end") << QByteArray("a\n\n");
    QTest::newRow("CR LF at the end") << QByteArray("a\r\n");
    QTest::newRow("only a break") << QByteArray("\n");
    // The closing and opening quotes and the ellipsis begin with E2 80 just as U+2028 does; the
    // third byte alone tells them apart.
    QTest::newRow("typographic quotes and ellipsis are not breaks")
        << QByteArray("\xE2\x80\x9EGr\xC3\xBC\xC3\x9F\xE2\x80\x9C\xE2\x80\xA6\n"
                      "next line with \xE2\x80\x9Equotes\xE2\x80\x9C");
    // Two of the separator's three bytes stand at the very end, so a look at the third must not go
    // past the text.
    QTest::newRow("cut separator at the end") << QByteArray("a\nb\xE2\x80");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("caf\xE9\n\xFF\xFE\r\nend");
    QByteArray mixed;
    // The first test that fits decides: 7 gets the line separator, 11 a CR, 1 an LF, and 35 a CR
    // LF although 7 divides it too.
    for (int i = 0; i < 200; ++i)
        mixed += "#: src/file" + QByteArray::number(i) + ".c:" + QByteArray::number(i * 7) +
                 (i % 5 == 0    ? "\r\n"
                  : i % 7 == 0  ? "\xE2\x80\xA8"
                  : i % 11 == 0 ? "\r"
                                : "\n");
    QTest::newRow("long text, breaks of every kind") << mixed;
}

// The source editor's UTF-8 text is split into the same lines as its decoded text would be,
// and joined again with LF.
void TestPo::utf8Split()
{
    QFETCH(QByteArray, text);
    TLineList expected;
    expected.SetText(DecodeText(text, TextEncoding::UTF8));
    TUtf8Lines lines;
    lines.SetText(text);
    QCOMPARE(lines.Count(), expected.Count());
    for (int i = 0; i < lines.Count(); ++i)
        QCOMPARE(lines.Get(i), expected.Get(i).toString());
    // Joined takes the index of the last line, inclusive, so no lines would give the range 0 to
    // -1.
    if (lines.Count() > 0) {
        QByteArray joined;
        // The expected bytes are decoded and encoded again, so for malformed input Joined is held
        // to the re-encoded form.
        for (int i = 0; i < expected.Count(); ++i)
            joined += (i ? "\n" : "") + EncodeText(expected.Get(i), TextEncoding::UTF8);
        QCOMPARE(lines.Joined(0, lines.Count() - 1).toByteArray(), joined);
    }
}

void TestPo::poQuote_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << u"Bonjour"_s << u"Bonjour"_s;
    QTest::newRow("bare double quotes") << u"dit \"oui\""_s << u"dit \\\"oui\\\""_s;
    QTest::newRow("line break") << u"un\ndeux"_s << u"un\\ndeux"_s;
    QTest::newRow("carriage return and tab") << u"a\rb\tc"_s << u"a\\rb\\tc"_s;
    // Control characters without a letter escape become three octal digits, U+0001 giving \001. An
    // octal escape ends after three digits, so a digit that follows stays text.
    QTest::newRow("other control character") << u"a\x01z"_s << u"a\\001z"_s;
    QTest::newRow("bell, backspace, form feed, vertical tab") << u"\a\b\f\v"_s << u"\\a\\b\\f\\v"_s;
    QTest::newRow("NUL") << QString(QChar(0)) << u"\\000"_s;
    QTest::newRow("final backslash") << u"fin\\"_s << u"fin\\\\"_s;
    // \q is no escape, so the backslash is taken as text and doubled; in the next row the
    // backslashes already start escapes and stay single.
    QTest::newRow("backslash before a letter that escapes nothing") << u"a\\qb"_s << u"a\\\\qb"_s;
    QTest::newRow("escapes already carried")
        << u"l\\\"a\\\" \\n \\t \\\\ \\101 \\x41"_s << u"l\\\"a\\\" \\n \\t \\\\ \\101 \\x41"_s;
    QTest::newRow("apostrophe and question mark escapes carried") << u"\\' \\?"_s << u"\\' \\?"_s;
    QTest::newRow("non-ASCII untouched") << u"été 😀"_s << u"été 😀"_s;
    QTest::newRow("long non-ASCII run untouched, quote after it")
        << u"日本語のテキスト 😀😀 Ελληνικά \""_s << u"日本語のテキスト 😀😀 Ελληνικά \\\""_s;
}

void TestPo::poQuote()
{
    QFETCH(QString, translation);
    QTEST(PoQuote(translation), "quoted");
}

QTEST_APPLESS_MAIN(TestPo)
