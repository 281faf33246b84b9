// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/ReviewHighlights.h"
#include "ReviewTest.h"

namespace {

// "line:start+length kind" for each highlight.
QStringList Describe(const std::vector<THighlight>& highlights)
{
    // The text form lets QCOMPARE print readable rows when a test fails. It keeps the order of the
    // highlights, so the tests also check that order.
    QStringList all;
    for (const THighlight& highlight : highlights) {
        // A kind that is neither of the first two reads as "placeholder".
        const QString kind = highlight.Kind == THighlightKind::FuzzyFlag     ? u"fuzzy"_s
                             : highlight.Kind == THighlightKind::EmptyMsgstr ? u"empty"_s
                                                                             : u"placeholder"_s;
        all.append(u"%1:%2+%3 %4"_s.arg(highlight.Line)
                       .arg(highlight.Start)
                       .arg(highlight.Length)
                       .arg(kind));
    }
    return all;
}

} // namespace

void TestReview::reviewHighlights_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("lastLine");
    QTest::addColumn<QStringList>("highlights");

    // Start counts from 0 within the line: "#, " takes 0 to 2 and "c-format, " takes 3 to 12, so
    // the flag begins at 13.
    QTest::newRow("the fuzzy flag among others")
        << QByteArray("#, c-format, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n") << 0 << 2
        << QStringList{u"0:13+5 fuzzy"_s};
    // The word counts only as a whole flag on a "#," line, not inside a longer flag, in a "#."
    // comment or in a message.
    QTest::newRow("flags that only hold the word")
        << QByteArray("#, fuzzy-ish, no-fuzzy\n#. fuzzy\nmsgid \"fuzzy\"\nmsgstr \"b\"\n") << 0 << 3
        << QStringList();
    QTest::newRow("an empty msgstr")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n") << 0 << 1 << QStringList{u"1:0+9 empty"_s};
    // The mark covers just the line with the keyword, msgstr "" being 9 bytes; the blank
    // continuation lines are not marked themselves.
    QTest::newRow("a wrapped msgstr without text")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n\"\"\n\"\"\n") << 0 << 3
        << QStringList{u"1:0+9 empty"_s};
    QTest::newRow("a wrapped msgstr with text")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n\"\"\n\"b\"\n") << 0 << 3 << QStringList();
    // The msgstr starts with an empty string but has text on the next line, so only the flag is
    // marked.
    QTest::newRow("the header's empty msgid and its fuzzy flag")
        << QByteArray("#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n") << 0 << 3
        << QStringList{u"0:3+5 fuzzy"_s};
    QTest::newRow("a plural form left empty")
        << QByteArray("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\n"
                      "msgstr[1] \"\"\n")
        << 0 << 3 << QStringList{u"3:0+12 empty"_s};
    QTest::newRow("a placeholder the msgid has not")
        << QByteArray("msgid \"Open file\"\nmsgstr \"Datei %s öffnen\"\n") << 0 << 1
        << QStringList{u"1:14+2 placeholder"_s};
    QTest::newRow("a placeholder the msgstr lacks")
        << QByteArray("msgid \"Open %s\"\nmsgstr \"Öffnen\"\n") << 0 << 1
        << QStringList{u"0:12+2 placeholder"_s};
    // Placeholders are compared by how often they occur. One %s of the msgid finds its partner,
    // and the mark falls on the second, at 7 + 2 + 5 = 14.
    QTest::newRow("fewer times in the msgstr") << QByteArray("msgid \"%s and %s\"\nmsgstr \"%s\"\n")
                                               << 0 << 1 << QStringList{u"0:14+2 placeholder"_s};
    // ö and ß take two bytes each, so "Größe " is 8 bytes long: 7 + 8 = 15 in the msgid and 8 + 8
    // = 16 in the msgstr. Counted in characters, both would be 2 less.
    QTest::newRow("another directive, offsets in bytes")
        << QByteArray("msgid \"Größe %d\"\nmsgstr \"Größe %s\"\n") << 0 << 1
        << QStringList{u"0:15+2 placeholder"_s, u"1:16+2 placeholder"_s};
    QTest::newRow("quotes around a placeholder are no part of it")
        << QByteArray("msgid \"'%s' not found (%d)\"\nmsgstr \"»%s« nicht gefunden (%d)\"\n") << 0
        << 1 << QStringList();
    QTest::newRow("named placeholders")
        << QByteArray("msgid \"Hello {name}, %(count)d new\"\nmsgstr \"Hallo {nom}, %(count)d "
                      "neu\"\n")
        << 0 << 1 << QStringList{u"0:13+6 placeholder"_s, u"1:14+5 placeholder"_s};
    // Each %% has to be taken as a pair. Read from its second percent sign, the text would hold "%
    // d" and "% f", which are printf directives with a space flag and would not match.
    QTest::newRow("literal percent signs")
        << QByteArray("msgid \"100%% done\"\nmsgstr \"100 %% fertig\"\n") << 0 << 1
        << QStringList();
    // The missing %s is not reported as well, so an untranslated entry gets one mark instead of
    // two.
    QTest::newRow("an empty msgstr is no mismatch")
        << QByteArray("msgid \"Open %s\"\nmsgstr \"\"\n") << 0 << 1
        << QStringList{u"1:0+9 empty"_s};
    QTest::newRow("on continuation lines")
        << QByteArray("msgid \"\"\n\"Copy \"\n\"%s to %s\"\nmsgstr \"\"\n\"Copie \"\n\"%s\"\n") << 0
        << 5 << QStringList{u"2:7+2 placeholder"_s};
    // The first form agrees with the msgid and the second with the msgid_plural. The third drops
    // %d, and the mark falls on the msgid_plural line, where the keyword, a space and a quote put
    // it at 14.
    QTest::newRow("plural forms against the msgid and msgid_plural")
        << QByteArray("msgid \"one file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"eine Datei\"\n"
                      "msgstr[1] \"%d Dateien\"\nmsgstr[2] \"Dateien\"\n")
        << 0 << 4 << QStringList{u"1:14+2 placeholder"_s};
    QTest::newRow("lines past the text")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n") << 5 << 9 << QStringList();
    QTest::newRow("no text") << QByteArray() << 0 << 9 << QStringList();
    QTest::newRow("only the entries in the lines, one read from above them")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n\n#, fuzzy\nmsgid \"b\"\nmsgstr \"\"\n\n"
                      "msgid \"c\"\nmsgstr \"\"\n")
        << 5 << 6 << QStringList{u"3:3+5 fuzzy"_s, u"5:0+9 empty"_s};
}

void TestReview::reviewHighlights()
{
    QFETCH(QByteArray, text);
    QFETCH(int, firstLine);
    QFETCH(int, lastLine);
    QFETCH(QStringList, highlights);
    QCOMPARE(Describe(ReviewHighlights(Utf8(text), firstLine, lastLine)), highlights);
}

// On a real translation the placeholders agree: only the review fixture's empty msgstrs and
// fuzzy flags stand out, and a window of lines gives what the whole text gives there.
void TestReview::highlightsOfRealCatalogues()
{
    const TUtf8Lines lines = DataFile(u"review.de.po"_s);
    // Both line bounds are inclusive, hence the last index and not the count.
    const std::vector<THighlight> all = ReviewHighlights(lines, 0, lines.Count() - 1);
    int fuzzy = 0;
    int empty = 0;
    for (const THighlight& highlight : all) {
        fuzzy += highlight.Kind == THighlightKind::FuzzyFlag;
        empty += highlight.Kind == THighlightKind::EmptyMsgstr;
    }
    const std::vector<TCatalogueEntry> entries = ScanCatalogueEntries(lines);
    QCOMPARE(fuzzy, std::count_if(entries.begin(), entries.end(),
                                  [](const TCatalogueEntry& entry) { return entry.Fuzzy; }));
    // Not an equality: highlights are given for msgstr lines, so a plural entry can have several,
    // while the statistics count entries.
    QVERIFY(empty >= CountCatalogueEntries(entries).Untranslated);

    // Each window spans 21 lines and starts 7 after the one before, so the windows overlap and cut
    // entries at different places. The last ones reach past the end of the text.
    for (int first = 0; first < lines.Count(); first += 7) {
        const int last = first + 20;
        std::vector<THighlight> expected;
        for (const THighlight& highlight : all) {
            const int entry = EntryAtLine(entries, highlight.Line);
            if (entries[std::size_t(entry)].First <= last &&
                entries[std::size_t(entry)].Last >= first)
                expected.push_back(highlight);
        }
        QCOMPARE(Describe(ReviewHighlights(lines, first, last)), Describe(expected));
    }
}
