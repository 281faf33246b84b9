// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LineLists.h"
#include "EditorsTest.h"
#include "window/TPoLexer.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

using namespace Qt::StringLiterals;

// Checks the editor by itself: that text comes back as it was loaded, whether given whole or
// through the line writer, that typing and the key map leave it intact, and that fonts, gutter and
// colours are as set. Text goes in as a line list and is read back the same way, so the tests
// compare lists and not the control's own buffer. Colouring is tested twice, first as a plain
// function on the bytes of one line and then inside the control, where character and byte
// positions differ. The tests that press keys use a shown main window, the others a bare editor.
void TEditorsTest::textKeptExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF, tabs and trailing blanks") << u"a\tb  \r\n\tc \r\n"_s;
    QTest::newRow("LF") << u"msgid \"x\"\nmsgstr \"\"\n"_s;
    QTest::newRow("CR") << u"a\rb"_s;
    QTest::newRow("line separator") << u"a\u2028b\u2028"_s;
    QTest::newRow("mixed breaks come back as CR LF") << u"a\r\nb\nc"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("single line, no break") << u"only"_s;
    QTest::newRow("non-ASCII") << u"msgstr \"Grüße – 日本語 😀\""_s;
    // How the reader keeps bytes that are not UTF-8: one code point U+DC80 + byte each.
    QTest::newRow("bytes that are not UTF-8")
        << u"msgstr \"caf"_s + QChar(char16_t(0xDCE9)) + u"\"\n"_s + QChar(char16_t(0xDCFF));
    QString large;
    // Makes 100000 lines and more than two megabytes of UTF-8. The number replaces %1 in both
    // lines of a pair, so a lost or repeated piece would show as a difference.
    for (int i = 0; i < 50000; ++i)
        large += u"#: src/file%1.c:12\r\nmsgid \"Grüße %1\"\r\n"_s.arg(i);
    QTest::newRow("more than the editor takes in one piece") << large;
}

void TEditorsTest::textKeptExactly()
{
    QFETCH(QString, text);
    TPoEditor editor;
    const TLineList loaded = FromText(text);
    editor.LoadLines(loaded);
    const TLineList back = editor.Lines();
    QCOMPARE(LinesOf(back), LinesOf(loaded));
    // Compared with the loaded list and not with the row's string, so breaks that the list itself
    // makes uniform don't count as a difference. Comparing the lines alone would miss a changed
    // break style or a lost final break.
    QCOMPARE(back.GetFileText(), loaded.GetFileText());
    // Loading is no edit: it must neither mark the text as changed nor leave a step that undo
    // could take back.
    QVERIFY(!editor.isModified());
    QVERIFY(!editor.isUndoAvailable());
}

// The writer hands the editor its text in pieces of about a megabyte, whatever room it was
// told to expect: lines given as text, as UTF-8 and as runs of UTF-8 lines (short ones, and
// one of more than a megabyte that goes in on its own) come out whole across the pieces.
void TEditorsTest::writerFillsInPieces()
{
    TPoEditor editor;
    // Text that the writer has to replace; it is missing from the expected lines, so a remainder
    // of it would fail the comparison.
    editor.LoadLines(FromText(u"old text"_s));
    QStringList expected;
    TUtf8Lines run;
    for (int i = 0; i < 50000; ++i)
        run.Add(u"#: src/run/line.c:%1 ü"_s.arg(i));
    // A condition of the test, not a result: about 26 bytes a line make some 1.3 million bytes,
    // which is over the size of one piece.
    QVERIFY(run.TextSize() > 1024 * 1024);
    {
        // The block ends the writer's life before the editor is read. No other call finishes the
        // writing, so reading inside the block could miss the last lines.
        TPoEditor::TLineWriter writer(editor, LineBreakStyle::CRLF);
        writer.Expect(10, 1); // far too little: the editor grows as it must
        for (int i = 0; i < 60000; ++i) {
            const QString line = u"msgstr \"Grüße %1 😀\""_s.arg(i);
            expected << line;
            // The three ways of adding take turns: for a remainder of 1 a string, for 2 a UTF-8
            // line, for 0 a run of two lines. Neighbouring lines thus come by different ways, and
            // a piece may end after any of them.
            if (i % 3 == 1) {
                writer.Add(line);
            } else if (i % 3 == 2) {
                writer.AddUtf8(line.toUtf8());
            } else {
                TUtf8Lines pair;
                pair.Add(line);
                pair.Add(u"# after %1"_s.arg(i));
                // The two numbers are the first and the last index, both included, so 0 and 1 add
                // the whole pair.
                writer.AddUtf8Lines(pair, 0, 1);
                expected << u"# after %1"_s.arg(i);
            }
            // 30000 leaves a remainder of 0, so the large run follows the pair just added. It
            // lands in the middle of the text, with small additions before and after it whose
            // order must hold.
            if (i == 30000) {
                writer.AddUtf8Lines(run, 0, run.Count() - 1);
                for (int j = 0; j < run.Count(); ++j)
                    expected << run.Get(j);
            }
        }
    }
    // The 60000 steps give 80000 lines and the run 50000, together 130000. The editor would count
    // an empty line after a final break, so equality also shows that none was written.
    QCOMPARE(editor.lines(), expected.size());
    QCOMPARE(LinesOf(editor.Lines()), expected);
    // The second way of reading the text back; the count and the last line show that it reaches
    // the end.
    const TUtf8Lines utf8 = editor.Utf8Lines();
    QCOMPARE(utf8.Count(), expected.size());
    QCOMPARE(utf8.Get(utf8.Count() - 1), expected.constLast());
    QVERIFY(!editor.isModified());
    QVERIFY(!editor.isUndoAvailable());
}

void TEditorsTest::typedTabStaysTab()
{
    const auto window = ShowMainWindow();
    window->seSource->setFocus();
    QTest::keyClick(window->seSource, Qt::Key_Tab);
    QTest::keyClicks(window->seSource, u"x  "_s);
    // The tab hasn't become blanks, and the two blanks at the end are still there.
    QCOMPARE(window->seSource->text(), u"\tx  "_s);
}

// Ctrl+U and Ctrl+Shift+U change the case of the selection in the editor's own key map; in
// both editors they change no case (Ctrl+U accepts a fuzzy translation, and beeps elsewhere), so
// a stray key leaves a format directive intact.
void TEditorsTest::caseKeysUnbound_data()
{
    // Holds the editor's object name, by which the test looks it up in the window.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("source, Ctrl+U") << u"seSource"_s << int(Qt::ControlModifier);
    QTest::newRow("source, Ctrl+Shift+U")
        << u"seSource"_s << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("destination, Ctrl+U") << u"seDestination"_s << int(Qt::ControlModifier);
    QTest::newRow("destination, Ctrl+Shift+U")
        << u"seDestination"_s << int(Qt::ControlModifier | Qt::ShiftModifier);
}

void TEditorsTest::caseKeysUnbound()
{
    QFETCH(QString, editor);
    QFETCH(int, modifiers);
    const auto window = ShowMainWindow();
    auto* target = window->findChild<TPoEditor*>(editor);
    QVERIFY(target);
    // The selection has capitals and small letters, so a change to either case would alter the
    // text. It runs from column 8, after the opening quote, to 24: ten characters of directive, a
    // blank and "Bytes".
    const QString text = u"msgstr \"%<PRIuMAX> Bytes\""_s;
    target->setText(text);
    target->setFocus();
    target->setSelection(0, 8, 0, 24);
    QCOMPARE(target->selectedText(), u"%<PRIuMAX> Bytes"_s);
    QTest::keyClick(target, Qt::Key_U, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(target->text(), text);

    // Every other key keeps the command the editor's key map gives it.
    QsciScintilla plain;
    // An untouched editor supplies the standard key map, and the two lists are compared entry by
    // entry in the same order. A command unbound by mistake is found this way, as is one that was
    // given another key.
    const QList<QsciCommand*>& expected = plain.standardCommands()->commands();
    const QList<QsciCommand*>& actual = target->standardCommands()->commands();
    QCOMPARE(actual.size(), expected.size());
    // Combined into one int each, the form in which the key map stores its keys.
    const QList<int> freed = {(Qt::CTRL | Qt::Key_U).toCombined(),
                              (Qt::CTRL | Qt::SHIFT | Qt::Key_U).toCombined()};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i]->command(), expected[i]->command());
        // A key of 0 means that the command has none. A freed key is looked for as the main and as
        // the alternate key, since a command can be reached by both.
        QCOMPARE(actual[i]->key(), freed.contains(expected[i]->key()) ? 0 : expected[i]->key());
        QCOMPARE(actual[i]->alternateKey(),
                 freed.contains(expected[i]->alternateKey()) ? 0 : expected[i]->alternateKey());
    }
    QVERIFY(!target->standardCommands()->boundTo(freed[0]));
    QVERIFY(!target->standardCommands()->boundTo(freed[1]));
}

void TEditorsTest::editorSettings()
{
    TPoEditor editor;
    const QString family = TPoEditor::MonospaceFamily();
    QVERIFY2(family == u"Courier New" || family == u"Liberation Mono" ||
                 family == u"DejaVu Sans Mono" || !family.isEmpty(),
             qPrintable(family));
    // Asked of the lexer, because while one is set its fonts and colours are the ones that the
    // editor's styles use.
    QCOMPARE(editor.lexer()->font(TPoLexer::Default).family(), family);
    QVERIFY(editor.lexer()->font(TPoLexer::Symbol).bold());
    QVERIFY(!editor.lexer()->font(TPoLexer::String).bold());
    QCOMPARE(editor.edgeMode(), QsciScintilla::EdgeNone);
    // This is the state before any text is loaded.
    QCOMPARE(editor.eolMode(), QsciScintilla::EolUnix);
    QVERIFY(editor.marginLineNumbers(0));
    QCOMPARE(editor.lexer()->color(TPoLexer::Comment), QColor(0, 0, 255));
    QCOMPARE(editor.lexer()->color(TPoLexer::String), QColor(0, 128, 128));
    QCOMPARE(editor.lexer()->color(TPoLexer::ReservedWord), QColor(128, 0, 255));
    QCOMPARE(editor.lexer()->color(TPoLexer::BuiltInFunction), QColor(128, 128, 64));
    QCOMPARE(editor.lexer()->color(TPoLexer::SpecialVariable), QColor(255, 128, 0));
}

void TEditorsTest::gutterFollowsDigits_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("digits");
    // Two digits are the least, so 1 and 99 lines have the same gutter; the step to three comes
    // exactly at 100.
    QTest::newRow("1 line") << 1 << 2;
    QTest::newRow("99 lines") << 99 << 2;
    QTest::newRow("100 lines") << 100 << 3;
    QTest::newRow("12345 lines") << 12345 << 5;
}

void TEditorsTest::gutterFollowsDigits()
{
    QFETCH(int, lines);
    QFETCH(int, digits);
    TPoEditor editor;
    editor.LoadLines(Numbered(lines));
    QCOMPARE(editor.GutterDigits(), digits);
    const int width = editor.marginWidth(0);
    // Loading a short text afterwards must make the gutter narrow again. The widths may be equal,
    // because the rows with 1 and 99 lines had two digits already.
    editor.LoadLines(Numbered(1));
    QCOMPARE(editor.GutterDigits(), 2);
    QVERIFY(editor.marginWidth(0) <= width);
}

void TEditorsTest::colouring_data()
{
    using S = TPoLexer;
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("styles"); // one digit per byte
    // Writes each pair of style and length as a repeated digit, so that expected and actual styles
    // can be read in a failure message. The lengths of a row must add up to the bytes of its line:
    // 5, 1 and 5 for the 11 bytes of msgid "a b".
    auto digits = [](std::initializer_list<std::pair<int, int>> runs) {
        QByteArray out;
        for (auto [style, count] : runs)
            out += QByteArray(count, char('0' + style));
        return out;
    };
    QTest::newRow("comment") << QByteArray("#: main.c:10") << digits({{S::Comment, 12}});
    QTest::newRow("msgid and string")
        << QByteArray("msgid \"a b\"")
        << digits({{S::Identifier, 5}, {S::Default, 1}, {S::String, 5}});
    // The backslash keeps the second quote from closing the string, which therefore ends at the
    // third and is six bytes long.
    QTest::newRow("escaped quote inside string")
        << QByteArray("\"a\\\"b\" x")
        << digits({{S::String, 6}, {S::Default, 1}, {S::Identifier, 1}});
    // Without a closing quote on the line there is no string: the quote and the letters after it
    // take the default style, not that of an identifier.
    QTest::newRow("unclosed string stays plain")
        << QByteArray("msgstr \"abc") << digits({{S::Identifier, 6}, {S::Default, 5}});
    // Either kind of quote ends a string, whichever one began it.
    QTest::newRow("single quote opens, double closes")
        << QByteArray("'it\"") << digits({{S::String, 4}});
    QTest::newRow("symbols bold") << QByteArray("a[1]=2")
                                  << digits({{S::Identifier, 1},
                                             {S::Symbol, 1},
                                             {S::Number, 1},
                                             {S::Symbol, 2},
                                             {S::Number, 1}});
    QTest::newRow("awk words") << QByteArray("BEGIN length NR")
                               << digits({{S::ReservedWord, 5},
                                          {S::Default, 1},
                                          {S::BuiltInFunction, 6},
                                          {S::Default, 1},
                                          {S::SpecialVariable, 2}});
    QTest::newRow("words match with case") << QByteArray("begin") << digits({{S::Identifier, 5}});
    QTest::newRow("comment after code")
        << QByteArray("x #y") << digits({{S::Identifier, 1}, {S::Default, 1}, {S::Comment, 2}});
}

void TEditorsTest::colouring()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, styles);
    QByteArray got = TPoLexer::StyleLine(line);
    // Turns the raw style numbers into the digits that the rows use.
    for (char& c : got)
        c = char('0' + c);
    QCOMPARE(got, styles);
}

void TEditorsTest::colouringInTheEditor()
{
    TPoEditor editor;
    editor.LoadLines(FromText(u"# note\r\nmsgid \"Grüße\"\r\nmsgstr \"\""_s));
    // Styles the whole text at once, from 0 to the end, which -1 stands for. The editor is never
    // shown, so no painting would cause it. The suffixes select the overload that takes two
    // numbers.
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    // Takes a line and a character index, while the control counts bytes. The closing quote of
    // "Grüße" is at index 12 but 14 bytes into its line, as ü and ß take two bytes each; a style
    // set by characters would be off by two there.
    auto styleAt = [&](int line, int index) {
        return int(editor.SendScintilla(
            QsciScintilla::SCI_GETSTYLEAT,
            static_cast<unsigned long>(editor.positionFromLineIndex(line, index))));
    };
    QCOMPARE(styleAt(0, 2), int(TPoLexer::Comment));
    QCOMPARE(styleAt(1, 0), int(TPoLexer::Identifier));
    QCOMPARE(styleAt(1, 7), int(TPoLexer::String));
    QCOMPARE(styleAt(1, 12), int(TPoLexer::String)); // the closing quote, after "ü" and "ß"
    // The opening quote of an empty string, which is coloured like any other string.
    QCOMPARE(styleAt(2, 7), int(TPoLexer::String));
}

// Runs the tests of this class for a caller that has its own main function; the result is 0 when
// none failed.
int RunEditorsTest(int argc, char** argv)
{
    TEditorsTest test;
    return QTest::qExec(&test, argc, argv);
}
