// SPDX-License-Identifier: GPL-3.0-or-later
// The destination catalogue assembled from the source and the translations.

#include "common/LineLists.h"
#include "common/RunOptions.h"
#include "common/TranslationRequests.h"
#include "po/DestinationAssembly.h"
#include "po/WorkList.h"
#include "PoTest.h"

#include <QTest>

void TestPo::assembly()
{
    const TLineList source =
        Lines({u"# comment"_s, u"msgid \"Hello %s\""_s, u"msgstr \"\""_s, u"msgid \"Bye\""_s,
               u"msgstr \"\""_s, u"\"old\""_s, u"msgid \"Never\""_s, u"msgstr \"\""_s});
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(source), RunOptions(false, true));
    workList.Item(2)->SetTranslation(u"Bonjour \"[1]\"\n\\."_s);
    workList.Item(4)->SetTranslation(u"Au revoir."_s);
    // The third item was never translated: its run stopped before it.

    TLineList destination;
    destination.Add(u"left over"_s);
    QVERIFY(AssembleDestination(workList, destination));
    QCOMPARE(LinesOf(destination),
             (QStringList{u"# comment"_s, u"msgid \"Hello %s\""_s,
                          u"msgstr \"Bonjour \\\"%s\\\"\\n\\\\\""_s, u"msgid \"Bye\""_s,
                          u"msgstr \"Au revoir\""_s, u"\"\""_s, u"msgid \"Never\""_s,
                          u"msgstr \"\""_s}));
}

// An item that got no translation (a stop, a failure, a refusal) is written as the source has
// it: its old translation's continuation lines come back, the escapes the code shield kept
// from its ends do not come alone, and the fuzzy flag set for it is not written.
void TestPo::untranslatedItemStaysAsTheSourceHasIt()
{
    const QStringList source{u"msgid \"\""_s,
                             u"msgstr \"\""_s,
                             u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
                             QString(),
                             u"msgid \"Hello\\n\""_s,
                             u"msgstr \"\""_s,
                             u"\"Bonjour\\n\""_s,
                             QString(),
                             u"msgid \"\\tIndented\""_s,
                             u"msgstr \"\""_s,
                             QString(),
                             u"#, c-format"_s,
                             u"msgid \"Bye %s\""_s,
                             u"msgstr \"\""_s};
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(source)), RunOptions(false, true, true));
    QCOMPARE(workList.ItemCount(), 3);
    for (const int item : {5, 9, 13})
        workList.SetFuzzy(item, true);
    workList.Item(13)->SetTranslation(u"Adiós [1]."_s);

    TLineList destination;
    QVERIFY(AssembleDestination(workList, destination));
    QStringList expected = source;
    expected[11] = u"#, fuzzy, c-format"_s;
    expected[13] = u"msgstr \"Adiós %s\""_s;
    QCOMPARE(LinesOf(destination), expected);
    QCOMPARE(MsgfmtComplaint(destination), QString());
}

void TestPo::assemblyWithoutItems()
{
    const QStringList lines{u"msgid \"Hello\""_s, u"msgstr \"Bonjour\""_s, QString()};
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(lines)), RunOptions(true, true));
    QCOMPARE(workList.ItemCount(), 0);
    TLineList destination;
    QVERIFY(AssembleDestination(workList, destination));
    QCOMPARE(LinesOf(destination), lines);
}

void TestPo::headerSaysUtf8_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("destination");

    const QString header = u"msgid \"\""_s;
    const QString fields = u"msgstr \"\""_s;
    auto type = [](const QString& charset) {
        return u"\"Content-Type: text/plain; charset=%1\\n\""_s.arg(charset);
    };
    const QStringList message{QString(), u"msgid \"Bye\""_s, u"msgstr \"Ciao\""_s};
    QTest::newRow("Windows-1252") << QStringList{header, fields, type(u"CP1252"_s)} + message
                                  << QStringList{header, fields, type(u"UTF-8"_s)} + message;
    QTest::newRow("ISO-8859-1 after other fields")
        << QStringList{header, fields, u"\"Language: de\\n\""_s, type(u"ISO-8859-1"_s)} + message
        << QStringList{header, fields, u"\"Language: de\\n\""_s, type(u"UTF-8"_s)} + message;
    QTest::newRow("template placeholder") << QStringList{header, fields, type(u"CHARSET"_s)}
                                          << QStringList{header, fields, type(u"UTF-8"_s)};
    QTest::newRow("header on the msgstr line")
        << QStringList{header, u"msgstr \"Content-Type: text/plain; charset=latin1\\n\""_s}
        << QStringList{header, u"msgstr \"Content-Type: text/plain; charset=UTF-8\\n\""_s};
    const QStringList utf8{header, fields, type(u"utf-8"_s)};
    QTest::newRow("already UTF-8, in any case") << utf8 << utf8;
    const QStringList noHeader = QStringList{
        u"msgid \"Bye\""_s, u"msgstr \"Ciao\""_s, QString(), header, fields, type(u"CP1252"_s)};
    QTest::newRow("no header: a later empty msgid is left alone") << noHeader << noHeader;
    const QStringList wrapped{header, u"\"Content-Type: charset=CP1252\""_s, u"msgstr \"\""_s};
    QTest::newRow("wrapped msgid is no header") << wrapped << wrapped;
    // A line that ends in a backslash, which msgfmt joins to the next one, has its value made
    // UTF-8 up to the quote like any other.
    const QString transfer = u"\"Content-Transfer-Encoding: 8bit\\n\""_s;
    QTest::newRow("continued by a backslash")
        << QStringList{header, fields, u"\"Content-Type: text/plain; charset=UTF-8n\"\\"_s,
                       transfer}
        << QStringList{header, fields, u"\"Content-Type: text/plain; charset=UTF-8\"\\"_s,
                       transfer};
}

// The destination is written as UTF-8; its header must say so, or every non-ASCII character is
// wrong once compiled.
void TestPo::headerSaysUtf8()
{
    QFETCH(QStringList, source);
    QFETCH(QStringList, destination);

    // Translated messages are kept; the rest stay untranslated.
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(source)), RunOptions(true, true));
    TLineList assembled;
    AssembleDestination(workList, assembled);
    QCOMPARE(LinesOf(assembled), destination);
}

void TestPo::assemblyOfEmptyList()
{
    TWorkList workList;
    TLineList destination;
    destination.Add(u"msgid \"x\""_s);
    QVERIFY(!AssembleDestination(workList, destination));
    QCOMPARE(destination.Count(), 0);
}

// The work list keeps its lines in a compact form: what comes out must be what went in, for
// non-ASCII letters, characters beyond the BMP, NUL, and the reader's stand-ins for bytes that
// were not UTF-8. Only a lone surrogate, which no encoding can write, becomes U+FFFD, as the
// destination file would have it anyway.
void TestPo::passThroughLinesKeepEveryCharacter()
{
    const QString escapedBytes = QString(QChar(0xDC80 + 0x7F)) + QChar(0xDC80 + 0x41);
    const QStringList lines{u"# Jürgen Müller, Ελληνικά, 日本語"_s,
                            u"# \U0001F600 "_s + QString::fromUcs4(U"\U0001F600"),
                            u"# nul "_s + QChar(0) + u" inside"_s,
                            u"# a break\ninside a line given on its own"_s,
                            u"# bytes "_s + escapedBytes + u" of a Latin-1 file"_s,
                            u"msgid \"Grüße\""_s,
                            u"msgstr \"\""_s,
                            QString()};
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(lines)), RunOptions(false, false));
    QCOMPARE(workList.ItemCount(), 1);
    QCOMPARE(workList.Item(6)->GetSourceText(), u"Grüße"_s);
    workList.Item(6)->SetTranslation(u"Grüße 😀"_s);
    TLineList destination;
    AssembleDestination(workList, destination);
    QStringList expected = lines;
    expected[6] = u"msgstr \"Grüße 😀\""_s;
    QCOMPARE(LinesOf(destination), expected);

    TWorkList lone;
    BuildWorkList(lone, ToUtf8Lines(Lines({u"# lone "_s + QChar(0xD800)})),
                  RunOptions(false, false));
    QCOMPARE(lone.Line(0), u"# lone \uFFFD"_s);
}

// A real-looking catalogue translated by a service that answers with quotes, a backslash and a
// line break: the destination must still be a valid catalogue with one line per source line.
void TestPo::sampleCatalogueAcceptedByMsgfmt()
{
    const TLineList source = ReadCatalogue(QStringLiteral(QB_TEST_DATA_DIR "/sample.po"));
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(source), RunOptions(false, true));
    QCOMPARE(workList.Count(), source.Count());
    QStringList sent;
    for (int i = 0; i < workList.Count(); ++i) {
        if (TTranslatableItem* item = workList.Item(i)) {
            sent << item->GetSourceText();
            item->SetTranslation(u"Ü \"t\" \\ \n"_s + item->GetSourceText());
        }
    }
    QVERIFY(sent.contains(u"Usage: [1] [OPTION]... FILE\\n."_s));
    QVERIFY(sent.contains(u"This is a long message that xgettext wrapped over several lines "
                          u"because it is longer than one line, with \\\"quoted\\\" words and a "
                          u"tab\\there.\\n."_s));

    TLineList destination;
    QVERIFY(AssembleDestination(workList, destination));
    QCOMPARE(destination.Count(), source.Count());
    const QString complaint = MsgfmtComplaint(destination);
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint + destination.GetText()));
    QVERIFY(LinesOf(destination)
                .contains(u"msgstr \"Ü \\\"t\\\" \\\\ \\nCopied %.2f MB of %d files.\""_s));
}
