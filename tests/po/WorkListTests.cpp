// SPDX-License-Identifier: GPL-3.0-or-later
// The work list made from source lines: what is sent, what passes through.

#include "common/LineLists.h"
#include "common/RunOptions.h"
#include "common/TranslationRequests.h"
#include "common/WorkListDescription.h"
#include "po/DestinationAssembly.h"
#include "po/WorkList.h"
#include "PoTest.h"

#include <QTest>

// Turns catalogue lines into a work list and checks which of them become items to translate and
// which pass through unchanged. Small hand-written sources are compared with the text Describe
// gives, where "=> " marks an item and its source text; real catalogues go further, through
// SetTranslation and AssembleDestination to msgfmt. The same source is also fed in as one UTF-8
// text, which must lead to the same list. Throughout, the list has one entry per source line, so
// an item's index is the line number of its msgstr, counted from 0.
void TestPo::workList_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("one-line message") << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s}
                                      << false << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s};
    // Escapes stay as the two characters the catalogue has, a backslash and what follows it; they
    // are not decoded before sending.
    QTest::newRow("escapes sent as written")
        << QStringList{u"msgid \"Say \\\"hi\\\"\\n\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgid \"Say \\\"hi\\\"\\n\""_s, u"=> Say \\\"hi\\\"\\n"_s};
    QTest::newRow("header passes through")
        << QStringList{u"msgid \"\""_s, u"msgstr \"\""_s, u"\"Language: fr\\n\""_s,
                       u"\"MIME-Version: 1.0\\n\""_s}
        << false
        << QStringList{u"msgid \"\""_s, u"msgstr \"\""_s, u"\"Language: fr\\n\""_s,
                       u"\"MIME-Version: 1.0\\n\""_s};
    QTest::newRow("prefix ignores case")
        << QStringList{u"msgid \"Hello\""_s, u"MSGSTR \"\""_s} << false
        << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s};
    // Without a header there is no nplurals to say how many forms the entry needs, so neither
    // msgstr line becomes an item.
    QTest::newRow("plural forms without a header's rule are left")
        << QStringList{u"msgid \"file\""_s, u"msgid_plural \"files\""_s, u"msgstr[0] \"\""_s,
                       u"msgstr[1] \"\""_s}
        << false
        << QStringList{u"msgid \"file\""_s, u"msgid_plural \"files\""_s, u"msgstr[0] \"\""_s,
                       u"msgstr[1] \"\""_s};
    QTest::newRow("indented line passes through")
        << QStringList{u"msgid \"Hello\""_s, u"  msgstr \"\""_s} << false
        << QStringList{u"msgid \"Hello\""_s, u"  msgstr \"\""_s};
    QTest::newRow("first line is a msgstr")
        << QStringList{u"msgstr \"\""_s, u"msgid \"Hello\""_s} << false
        << QStringList{u"msgstr \"\""_s, u"msgid \"Hello\""_s};
    QTest::newRow("filled msgstr, skip off")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"Bonjour\""_s} << false
        << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s};
    QTest::newRow("filled msgstr, skip on")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"Bonjour\""_s} << true
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"Bonjour\""_s};
    QTest::newRow("empty msgstr, skip on")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s} << true
        << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s};
    // An empty msgid line is a header only when no continuation follows. Here the pieces are
    // joined with nothing between them, so the space in "Hello " is the only one before "wide".
    QTest::newRow("wrapped msgid sent whole")
        << QStringList{u"msgid \"\""_s, u"\"Hello \""_s, u"\"wide \\\"world\\\"\\n\""_s,
                       u"msgstr \"\""_s}
        << false
        << QStringList{u"msgid \"\""_s, u"\"Hello \""_s, u"\"wide \\\"world\\\"\\n\""_s,
                       u"=> Hello wide \\\"world\\\"\\n"_s};
    QTest::newRow("wrapped msgid starting on its first line")
        << QStringList{u"msgid \"Hello \""_s, u"\"world\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgid \"Hello \""_s, u"\"world\""_s, u"=> Hello world"_s};
    // The msgstr line alone looks empty; the continuation lines below it must be read before the
    // message can count as translated.
    QTest::newRow("wrapped translation, skip on")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s, u"\"Bon\""_s, u"\"jour\""_s} << true
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s, u"\"Bon\""_s, u"\"jour\""_s};
    // The old continuation lines are emptied, not removed, so that the new translation does not
    // run on into "Bonjour" and the line count stays the same.
    QTest::newRow("wrapped translation, skip off")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s, u"\"Bon\""_s,
                       u"\"jour\""_s,        QString(),        u"msgid \"Next\""_s}
        << false
        << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s, u"\"\""_s, u"\"\""_s, QString(),
                       u"msgid \"Next\""_s};
    QTest::newRow("message with context")
        << QStringList{u"msgctxt \"menu\""_s, u"msgid \"Open\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgctxt \"menu\""_s, u"msgid \"Open\""_s, u"=> Open"_s};
    QTest::newRow("obsolete entry passes through")
        << QStringList{u"#~ msgid \"Old\""_s, u"#~ msgstr \"\""_s} << false
        << QStringList{u"#~ msgid \"Old\""_s, u"#~ msgstr \"\""_s};
    QTest::newRow("continuation without msgid above")
        << QStringList{u"\"stray\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"\"stray\""_s, u"msgstr \"\""_s};
    QTest::newRow("non-ASCII message")
        << QStringList{u"msgid \"Grüße, 日本\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgid \"Grüße, 日本\""_s, u"=> Grüße, 日本"_s};
    // The last character is dropped as if it were the closing quote. ß takes two bytes in UTF-8,
    // so the row also shows that a whole character goes, not half of one.
    QTest::newRow("unclosed msgid loses its last character")
        << QStringList{u"msgid \"Grüß"_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgid \"Grüß"_s, u"=> Grü"_s};
    QTest::newRow("empty source") << QStringList{} << false << QStringList{};
}

// Built from lines, and from the UTF-8 text the source editor gives: the same entries.
void TestPo::workList()
{
    QFETCH(QStringList, source);
    QFETCH(bool, untranslatedOnly);

    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(source)), RunOptions(untranslatedOnly, false));
    // Count covers every line, passed through or not; ItemCount is the number of items alone.
    QCOMPARE(workList.Count(), source.size());
    QTEST(Describe(workList), "entries");

    TUtf8Lines editorText;
    // The join leaves no break after the last line. An empty source becomes an empty text, which
    // must give no entries, not one blank line.
    editorText.SetText(source.join(u'\n').toUtf8());
    TWorkList fromEditor;
    BuildWorkList(fromEditor, std::move(editorText), RunOptions(untranslatedOnly, false));
    QTEST(Describe(fromEditor), "entries");
}

void TestPo::clearWorkList()
{
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines({u"msgid \"Hello\""_s, u"msgstr \"\""_s})),
                  RunOptions(false, true));
    QCOMPARE(workList.ItemCount(), 1);
    QCOMPARE(workList.Item(1)->GetSourceText(), u"Hello."_s); // the option reaches the item
    ClearWorkList(workList);
    QVERIFY(workList.IsEmpty());
}

// The last two rows read the same file, so the effect of skipping translated messages shows on
// identical input.
void TestPo::realCatalogues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::newRow("template, every message") << u"diffutils.untranslated.po"_s << false;
    QTest::newRow("translated, every message again") << u"apt.de.po"_s << false;
    QTest::newRow("translated, skip translated") << u"apt.de.po"_s << true;
}

// Real wrapped catalogues, each message "translated" into itself: the destination must be
// accepted and, for skipped translations, keep them exactly.
void TestPo::realCatalogues()
{
    QFETCH(QString, file);
    QFETCH(bool, untranslatedOnly);
    const TLineList source = ReadCatalogue(QStringLiteral(QB_TEST_DATA_DIR "/") + file);
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(source), RunOptions(untranslatedOnly, true));
    // Guards against a pass that proves nothing: if no message became an item, the source would
    // come out unchanged and msgfmt would accept it anyway.
    if (!untranslatedOnly)
        QVERIFY(workList.ItemCount() > 50);
    // Item gives null for a line that passes through, so the test is needed on each line. The text
    // handed back includes the full stop that the second option added, and the assembly has to
    // cope with it.
    for (int i = 0; i < workList.Count(); ++i)
        if (TTranslatableItem* item = workList.Item(i))
            item->SetTranslation(item->GetSourceText());
    TLineList destination;
    AssembleDestination(workList, destination);
    QCOMPARE(destination.Count(), source.Count());
    const QString complaint = MsgfmtComplaint(destination);
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    // An empty msgstr would have been filled with its own msgid and differ here, so this
    // comparison relies on a catalogue with none left to fill.
    if (untranslatedOnly)
        QCOMPARE(LinesOf(destination), LinesOf(source));
}

void TestPo::editorTextGivesTheSameWorkList_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("sample") << u"sample.po"_s;
    QTest::newRow("template") << u"diffutils.untranslated.po"_s;
    QTest::newRow("translated") << u"apt.de.po"_s;
}

// A real catalogue as the source editor holds it (UTF-8, lines joined with LF) gives the work
// list and the destination that its lines give.
void TestPo::editorTextGivesTheSameWorkList()
{
    QFETCH(QString, file);
    const TLineList source = ReadCatalogue(QStringLiteral(QB_TEST_DATA_DIR "/") + file);
    TWorkList fromLines;
    BuildWorkList(fromLines, ToUtf8Lines(source), RunOptions(false, true));
    TUtf8Lines editorText;
    // The CR LF breaks are reduced to LF before the conversion, since the editor's text has LF
    // alone.
    editorText.SetText(source.GetFileText().replace(u"\r\n"_s, u"\n"_s).toUtf8());
    TWorkList fromEditor;
    BuildWorkList(fromEditor, std::move(editorText), RunOptions(false, true));
    // Compared before any translation is set, so a difference in building the lists is told apart
    // from one in assembling them.
    QCOMPARE(Describe(fromEditor), Describe(fromLines));

    // Both lists get the same answers by the same loop, with non-ASCII quotes around each text, so
    // the two destinations can differ only through the way the lists were built.
    for (TWorkList* workList : {&fromLines, &fromEditor})
        for (int i = 0; i < workList->Count(); ++i)
            if (TTranslatableItem* item = workList->Item(i))
                item->SetTranslation(u"«"_s + item->GetSourceText() + u"»"_s);
    TLineList destinationFromLines;
    TLineList destinationFromEditor;
    AssembleDestination(fromLines, destinationFromLines);
    AssembleDestination(fromEditor, destinationFromEditor);
    QCOMPARE(LinesOf(destinationFromEditor), LinesOf(destinationFromLines));
    // Two destinations that were both empty or both short would still be equal; the count against
    // the source rules that out.
    QCOMPARE(destinationFromEditor.Count(), source.Count());
}
