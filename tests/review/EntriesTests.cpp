// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewTest.h"

namespace {

// An entry as one word list: "first-last id:msgid str:msgstr", then "fuzzy@line" and the
// states it has.
QString Describe(const TCatalogueEntry& entry)
{
    // First, Last, Msgid and Msgstr are line numbers from 0, with Last belonging to the entry.
    // Each arg fills the lowest placeholder left, so the calls have to stay in this order.
    QString text =
        u"%1-%2 id:%3 str:%4"_s.arg(entry.First).arg(entry.Last).arg(entry.Msgid).arg(entry.Msgstr);
    // Either member is enough to print the word, so an entry marked fuzzy without a line shows up
    // as "fuzzy@-1" and fails the comparison.
    if (entry.Fuzzy || entry.FuzzyLine >= 0)
        text += u" fuzzy@%1"_s.arg(entry.FuzzyLine);
    if (entry.Header)
        text += u" header"_s;
    // The stronger state wins: "first-empty" is printed only when the entry as a whole does not
    // count as untranslated, that is, when a later plural form has text.
    if (entry.Untranslated)
        text += u" untranslated"_s;
    else if (entry.EmptyFirstForm)
        text += u" first-empty"_s;
    if (entry.Plural)
        text += u" plural"_s;
    return text;
}

// Turns the entries into strings in their given order, so that comparing two lists covers the
// members described and a failure can be read.
QStringList DescribeAll(const std::vector<TCatalogueEntry>& entries)
{
    QStringList all;
    for (const TCatalogueEntry& entry : entries)
        all.append(Describe(entry));
    return all;
}

// Fixtures of the shapes a real catalogue has, each counted by msgfmt too.
struct TFixture
{
    const char* Name;
    QByteArray Text;
};

// Shared by the statistics and the range scan, so a shape added here is tested in both. The list
// is built at the first call and kept until the program ends, which makes the returned reference
// valid for as long as the tests run.
const QList<TFixture>& Fixtures()
{
    static const QList<TFixture> fixtures = {
        {"fuzzy with an empty msgstr", WithHeader("#, fuzzy\nmsgid \"a\"\nmsgstr \"\"\n")},
        {"fuzzy among several flags",
         WithHeader("#: src/a.c:12\n#, c-format, fuzzy, no-wrap\n#| msgid \"old %s\"\n"
                    "msgid \"a %s\"\nmsgstr \"b %s\"\n")},
        {"fuzzy header, fuzzy entry",
         "# Title\n#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; "
         "charset=UTF-8\\n\"\n\n#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n"},
        {"plural with one empty form",
         WithHeader("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\n"
                    "msgstr[1] \"\"\n")},
        {"plural with an empty first form",
         WithHeader("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"\"\n"
                    "msgstr[1] \"Dateien\"\n")},
        {"plural with every form empty, fuzzy",
         WithHeader("#, fuzzy\nmsgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"\"\n"
                    "msgstr[1] \"\"\n")},
        {"wrapped msgstr with empty continuations",
         WithHeader("msgid \"\"\n\"long \"\n\"text\"\nmsgstr \"\"\n\"\"\n\"\"\n\n"
                    "msgid \"b\"\nmsgstr \"\"\n\"\"\n\"text\"\n")},
        {"msgctxt with an empty msgid is no header",
         WithHeader("msgctxt \"menu\"\nmsgid \"\"\nmsgstr \"Menü\"\n\n"
                    "msgctxt \"\"\n\"wrapped\"\nmsgid \"Open\"\nmsgstr \"\"\n")},
        {"obsolete entries are none",
         WithHeader("msgid \"a\"\nmsgstr \"b\"\n\n# comment\n#, fuzzy\n#~ msgid \"old\"\n"
                    "#~ msgstr \"\"\n\n#~| msgid \"older\"\n#~ msgid \"x\"\n#~ msgstr \"y\"\n\n"
                    "msgid \"c\"\nmsgstr \"\"\n")},
        {"no blank lines between entries",
         WithHeader("msgid \"a\"\nmsgstr \"b\"\n#, fuzzy\nmsgid \"c\"\nmsgstr \"d\"\n"
                    "msgid \"e\"\nmsgstr \"\"\n")},
        {"blank line inside an entry", WithHeader("#, fuzzy\n\nmsgid \"a\"\n\nmsgstr \"b\"\n")},
        {"blanks before keywords and strings",
         WithHeader("  msgid \"a\"\n\tmsgstr \"\"\n   \"b\"\n")},
        {"no header", QByteArray("msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"\"\n")},
    };
    return fixtures;
}

} // namespace

void TestReview::entryLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("header and a message")
        << WithHeader("msgid \"a\"\nmsgstr \"b\"\n")
        << QStringList{u"0-3 id:0 str:1 header"_s, u"5-6 id:5 str:6"_s};
    QTest::newRow("comments, flags and previous lines start the entry")
        << QByteArray("# translator\n#. extracted\n#: a.c:1\n#, fuzzy, c-format\n"
                      "#| msgid \"old\"\nmsgid \"a %d\"\nmsgstr \"b %d\"\n")
        << QStringList{u"0-6 id:5 str:6 fuzzy@3"_s};
    QTest::newRow("fuzzy on a second flag line")
        << QByteArray("#, c-format\n#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n")
        << QStringList{u"0-3 id:2 str:3 fuzzy@1"_s};
    // A flag has to match whole: one of these ends in "fuzzy" and the other begins with it.
    QTest::newRow("a flag named like fuzzy is not fuzzy")
        << QByteArray("#, no-fuzzy, fuzzy-ish\nmsgid \"a\"\nmsgstr \"b\"\n")
        << QStringList{u"0-2 id:1 str:2"_s};
    // With a msgctxt in front, the entry starts at 0 but its msgid is at 2. The last continuation
    // line, 6, is its end.
    QTest::newRow("msgctxt and wrapped strings")
        << QByteArray("msgctxt \"\"\n\"menu\"\nmsgid \"\"\n\"Open\"\nmsgstr \"\"\n\"Ö\"\n"
                      "\"ffnen\"\n")
        << QStringList{u"0-6 id:2 str:4"_s};
    QTest::newRow("wrapped msgstr without text")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n\"\"\n\"\"\n")
        << QStringList{u"0-3 id:0 str:1 untranslated"_s};
    QTest::newRow("plural forms")
        << QByteArray("msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n"
                      "\"bs\"\n\nmsgid \"c\"\nmsgid_plural \"cs\"\nmsgstr[0] \"\"\n"
                      "msgstr[1] \"\"\n")
        << QStringList{u"0-4 id:0 str:2 first-empty plural"_s,
                       u"6-9 id:6 str:8 untranslated plural"_s};
    QTest::newRow("obsolete entries and their comments are left out")
        << QByteArray("msgid \"a\"\nmsgstr \"b\"\n\n# old\n#, fuzzy\n#~ msgid \"c\"\n"
                      "#~ msgstr \"d\"\n\nmsgid \"e\"\nmsgstr \"f\"\n")
        << QStringList{u"0-1 id:0 str:1"_s, u"8-9 id:8 str:9"_s};
    QTest::newRow("entries back to back")
        << QByteArray("msgid \"a\"\nmsgstr \"b\"\n#, fuzzy\nmsgid \"c\"\nmsgstr \"d\"\n"
                      "msgid \"e\"\nmsgstr \"f\"\n")
        << QStringList{u"0-1 id:0 str:1"_s, u"2-4 id:3 str:4 fuzzy@2"_s, u"5-6 id:5 str:6"_s};
    QTest::newRow("a line the grammar does not know ends the entry")
        << QByteArray("msgid \"a\"\nmsgstr \"b\"\nrubbish\n\"c\"\nmsgid \"d\"\nmsgstr \"e\"\n")
        << QStringList{u"0-1 id:0 str:1"_s, u"4-5 id:4 str:5"_s};
    // The first msgid is dropped when the second one comes, and the entry found starts at 2 rather
    // than 0.
    QTest::newRow("a msgid without msgstr is no entry")
        << QByteArray("msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n")
        << QStringList{u"2-3 id:2 str:3"_s};
    // An empty string on the msgid line does not make a header by itself: the continuation gives
    // the msgid "a".
    QTest::newRow("a header with text in its msgid is a message")
        << QByteArray("msgid \"\"\n\"a\"\nmsgstr \"b\"\n") << QStringList{u"0-2 id:0 str:2"_s};
    QTest::newRow("empty text") << QByteArray() << QStringList();
}

void TestReview::entryLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    QCOMPARE(DescribeAll(ScanCatalogueEntries(Utf8(text))), entries);
}

void TestReview::statisticsAgreeWithMsgfmt_data()
{
    QTest::addColumn<QByteArray>("text");

    for (const QString& name :
         {u"review.de.po"_s, u"apt.de.po"_s, u"bash.fr.po"_s, u"bash.untranslated.po"_s,
          u"diffutils.es.po"_s, u"pam.ru.po"_s, u"sample.po"_s, u"charset.koi8-r.po"_s})
        QTest::newRow(qPrintable(name)) << Joined(DataFile(name));
    for (const TFixture& fixture : Fixtures())
        QTest::newRow(fixture.Name) << fixture.Text;
    // replace changes crlf itself, so it can't be const. The counts have to be the same as with LF
    // breaks.
    QByteArray crlf = Joined(DataFile(u"review.de.po"_s));
    QTest::newRow("CR LF breaks") << crlf.replace("\n", "\r\n");
}

// The counts are msgfmt's: the header left out, an empty first form untranslated even when the
// entry is fuzzy, obsolete entries not counted.
void TestReview::statisticsAgreeWithMsgfmt()
{
    QFETCH(QByteArray, text);
    // msgfmt counts the same bytes on its own, so the rows need no expected numbers.
    QCOMPARE(CountCatalogueEntries(ScanCatalogueEntries(Utf8(text))), MsgfmtStatistics(text));
}

void TestReview::entryAtLine()
{
    const std::vector<TCatalogueEntry> entries = ScanCatalogueEntries(
        Utf8(WithHeader("#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n\n\nmsgid \"c\"\nmsgstr \"d\"\n")));
    QCOMPARE(int(entries.size()), 3);
    const QList<int> expected = {0, 0, 0, 0, -1, 1, 1, 1, -1, -1, 2, 2, -1};
    for (int line = 0; line < expected.size(); ++line)
        QVERIFY2(EntryAtLine(entries, line) == expected[line], qPrintable(QString::number(line)));
    QCOMPARE(EntryAtLine(entries, -1), -1);
    QCOMPARE(EntryAtLine({}, 0), -1);
}

void TestReview::nextEntry_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("found");

    // Entries: 0 the header (lines 0-3), 1 fuzzy (5-8), 2 translated (10-11), 3 untranslated
    // (13-14), 4 fuzzy (16-18).
    QTest::newRow("from the header on") << 0 << true << 1;
    QTest::newRow("inside a fuzzy entry, the next one") << 6 << true << 4;
    QTest::newRow("on the blank before one") << 4 << true << 1;
    QTest::newRow("on a blank between") << 9 << true << 4;
    QTest::newRow("from the last") << 17 << true << -1;
    QTest::newRow("past the text") << 40 << true << -1;
    QTest::newRow("back from inside the last") << 17 << false << 1;
    QTest::newRow("back from a blank after one") << 19 << false << 4;
    QTest::newRow("back from a blank between") << 9 << false << 1;
    QTest::newRow("back from the first") << 5 << false << -1;
    QTest::newRow("back from before the text") << -1 << false << -1;
}

void TestReview::nextEntry()
{
    QFETCH(int, line);
    QFETCH(bool, forward);
    QFETCH(int, found);
    const std::vector<TCatalogueEntry> entries = ScanCatalogueEntries(Utf8(
        WithHeader("#: a.c:1\n#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\"\n\n"
                   "msgid \"e\"\nmsgstr \"\"\n\n#, fuzzy\nmsgid \"f\"\nmsgstr \"g\"\n\n")));
    // The indices in the rows rest on this count; if the header or the text changes, the test
    // fails here first.
    QCOMPARE(int(entries.size()), 5);
    // The predicate says which entries to look for, and the result is an index into entries, not a
    // line, with -1 for none.
    QCOMPARE(
        NextEntry(entries, line, forward, [](const TCatalogueEntry& entry) { return entry.Fuzzy; }),
        found);
}

void TestReview::statisticsText()
{
    QCOMPARE(StatisticsText({590, 5, 3}), u"590 translated · 5 fuzzy · 3 untranslated"_s);
}

void TestReview::rangeScan_data()
{
    // The number of lines read at a time. With 1 to 3 the range often starts inside an entry, at a
    // msgstr or a continuation line, so its beginning has to be found further up.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("lines");

    QTest::newRow("review.de.po, one line") << Joined(DataFile(u"review.de.po"_s)) << 1;
    QTest::newRow("review.de.po, a window") << Joined(DataFile(u"review.de.po"_s)) << 25;
    QTest::newRow("diffutils.es.po, wrapped strings")
        << Joined(DataFile(u"diffutils.es.po"_s)) << 3;
    for (const TFixture& fixture : Fixtures())
        QTest::newRow(fixture.Name) << fixture.Text << 2;
}

// The entries read for some lines are the whole scan's that have a line there, wherever the
// lines start.
void TestReview::rangeScan()
{
    QFETCH(QByteArray, text);
    QFETCH(int, lines);

    const TUtf8Lines utf8 = Utf8(text);
    const std::vector<TCatalogueEntry> all = ScanCatalogueEntries(utf8);
    // Tries each line of the text as the start. Near the end last lies past the text, which the
    // range scan has to bear.
    for (int first = 0; first < utf8.Count(); ++first) {
        const int last = first + lines - 1;
        std::vector<TCatalogueEntry> touching;
        for (const TCatalogueEntry& entry : all)
            if (entry.First <= last && entry.Last >= first)
                touching.push_back(entry);
        // The descriptions include the first and last line, so an entry that is only touched still
        // has to be read whole, with its comments and flags, not cut at the edge of the range.
        QCOMPARE(DescribeAll(ScanCatalogueEntries(utf8, first, last)), DescribeAll(touching));
    }
}
