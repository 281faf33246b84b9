// SPDX-License-Identifier: GPL-3.0-or-later
// The destination's lines around the translations: the fuzzy flag an entry takes, the header's
// Language field, and the map that pairs source and destination lines.

#include "common/LineLists.h"
#include "common/RunOptions.h"
#include "common/TranslationRequests.h"
#include "PluralTest.h"
#include "po/DestinationAssembly.h"
#include "po/DestinationHeader.h"
#include "po/PoHeader.h"
#include "po/WorkList.h"

#include <QTest>

// Checks what the assembly writes around the translations, and the line maps and date text that go
// with it. Each _data method fills a table, and the test method of the same name runs once for
// each row. The flag and header tests take PO lines through BuildWorkList and AssembleDestination
// and compare the whole destination; the line map tests build TLineMap objects by hand. Fuzzy
// marks are set on the work list before the assembly, because the assembly writes the flag lines
// and fills the map from them.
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
    // The old msgid after #| has to stay below the new flag line, so the line cannot simply go
    // above msgctxt. Seven source lines become eight.
    QTest::newRow("new line after the comments, before #| and msgctxt")
        << QStringList{u"# translator"_s,  u"#. extracted"_s, u"#: a.c:1"_s,   u"#| msgid \"Ho\""_s,
                       u"msgctxt \"c\""_s, u"msgid \"Hi\""_s, u"msgstr \"\""_s}
        << QStringList{u"# translator"_s, u"#. extracted"_s,    u"#: a.c:1"_s,
                       u"#, fuzzy"_s,     u"#| msgid \"Ho\""_s, u"msgctxt \"c\""_s,
                       u"msgid \"Hi\""_s, u"msgstr \"<Hi>\""_s};
    // Both msgstr lines are items and both are set fuzzy, yet a single flag line comes out: four
    // lines become five.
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

    // The leading empty string is the blank line that parts this entry from the one under test.
    // Its msgstr must stay the very last line, since the loop below leaves it out by position.
    const QStringList untouched = {QString(), u"#, c-format"_s, u"msgid \"Kept %s\""_s,
                                   u"msgstr \"\""_s};
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(Header(German) + entry + untouched)),
                  RunOptions(false, false));
    AnswerAll(workList);
    const int count = workList.Count();
    // Stops one line short of the end, so the last msgstr is answered but not set fuzzy and its
    // c-format line must come out unchanged.
    for (int i = 0; i < count - 1; ++i)
        if (workList.Item(i))
            workList.SetFuzzy(i, true);
    TLineList destination;
    TLineMap map;
    QVERIFY(AssembleDestination(workList, destination, &map));
    const QStringList expected =
        Header(German) + marked +
        QStringList{QString(), untouched[1], untouched[2], u"msgstr \"<Kept %s>\""_s};
    QCOMPARE(LinesOf(destination), expected);
    // Each source line is paired with the same line in the destination.
    for (int i = 0; i < count; ++i) {
        // Going to the destination and back must return to the same line, also past an added flag
        // line.
        QCOMPARE(map.Source(map.Destination(i)), i);
        // Item lines now hold answers and flag lines may have gained fuzzy, so the other lines
        // alone can be compared as text.
        if (!workList.Item(i) && !workList.Line(i).startsWith(u"#,"_s))
            QCOMPARE(destination.Get(map.Destination(i)), workList.Line(i));
    }
    // Fuzzy put into an existing flag line moves nothing. An added flag line shifts all that
    // follows, so the map is the identity just where both lists are equally long.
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
    // An empty field is filled in as well, and the hyphen of the page's code becomes an
    // underscore.
    QTest::newRow("zh-CN") << u"\"Language: \\n\""_s << QByteArray("zh-CN")
                           << u"\"Language: zh_CN\\n\""_s;
    // iw is the older code for Hebrew, and the header takes the current one.
    QTest::newRow("iw is he") << u"\"Language: fr\\n\""_s << QByteArray("iw")
                              << u"\"Language: he\\n\""_s;
    // The field name has to match up to its colon. This header has no Language field, and none is
    // added to it.
    QTest::newRow("Language-Team is another field")
        << u"\"Language-Team: French\\n\""_s << QByteArray("es")
        << u"\"Language-Team: French\\n\""_s;
}

void TPluralTest::headerLanguage()
{
    QFETCH(QString, languageLine);
    QFETCH(QByteArray, pageCode);
    QFETCH(QString, written);

    // The last line has the text "Language: fr" in an ordinary msgstr, outside the header, and
    // must keep it in every row.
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
    // Besides the language line, the charset alone may differ from the source: the destination
    // declares UTF-8 although the source says ISO-8859-1.
    expected[2] = u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s;
    expected[3] = written;
    QCOMPARE(LinesOf(destination), expected);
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

// A line map's anchors: source line, destination line.
using TAnchors = QList<QPair<int, int>>;

void TPluralTest::lineMapsChained_data()
{
    QTest::addColumn<TAnchors>("first");
    QTest::addColumn<TAnchors>("next");

    // The source shaped for the destination (header lines added, plural forms added or taken
    // away), then flag lines added by the assembly.
    QTest::newRow("forms added, then flag lines")
        << TAnchors{{5, 7}, {12, 15}} << TAnchors{{3, 4}, {10, 12}};
    QTest::newRow("forms taken away, then flag lines")
        << TAnchors{{8, 6}, {20, 17}} << TAnchors{{4, 5}, {15, 17}};
    QTest::newRow("header added at the start") << TAnchors{{0, 9}} << TAnchors{{9, 10}, {14, 16}};
    // Without anchors the second map is the identity, so chaining it on either side must change
    // nothing.
    QTest::newRow("either alone") << TAnchors{{5, 7}} << TAnchors{};
}

// Two maps one after the other pair each line as the second pairs the first's partner.
void TPluralTest::lineMapsChained()
{
    QFETCH(TAnchors, first);
    QFETCH(TAnchors, next);
    TLineMap a;
    for (const auto& [source, destination] : first)
        a.PairFrom(source, destination);
    TLineMap b;
    for (const auto& [source, destination] : next)
        b.PairFrom(source, destination);
    // Each pair is chained in both orders, so a row also covers the order its name does not give.
    for (const auto& [one, two] : {std::pair{a, b}, std::pair{b, a}}) {
        const TLineMap chained = one.Then(two);
        // The highest anchor in the rows is 20, so 40 lines also reach well past the last one.
        for (int line = 0; line < 40; ++line)
            QCOMPARE(chained.Destination(line), two.Destination(one.Destination(line)));
    }
}

void TPluralTest::revisionDate_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("east of UTC") << QDateTime(QDate(2024, 5, 1), QTime(14, 3), Qt::OffsetFromUTC,
                                              7200)
                                 << QByteArray("2024-05-01 14:03+0200");
    // The offset is -12600 seconds, written as -0330. The 59 seconds are cut off, not rounded, or
    // the time would move into the next year.
    QTest::newRow("west of UTC, half hours")
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::OffsetFromUTC, -(3 * 3600 + 1800))
        << QByteArray("2023-12-31 23:59-0330");
    QTest::newRow("UTC") << QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC)
                         << QByteArray("2024-01-02 03:04+0000");
}

// PO-Revision-Date as gettext writes it: minutes, and the offset from UTC.
void TPluralTest::revisionDate()
{
    QFETCH(QDateTime, time);
    QFETCH(QByteArray, written);
    QCOMPARE(RevisionDate(time), written);
}
