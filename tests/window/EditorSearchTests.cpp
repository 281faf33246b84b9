// SPDX-License-Identifier: GPL-3.0-or-later
// The search of each editor and its search box.

#include "EditorsTest.h"

#include <QAction>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Search: case-insensitive, forward from the caret, then once from the top; beep and
// collapse when nothing matches.
void TEditorsTest::searchFindsCapitalsAndWrapsAtLastMatch()
{
    const auto window = ShowMainWindow();
    TPoEditor* editor = window->seSource;
    editor->LoadLines(FromText(u"msgid \"a\"\nmsgstr \"\"\nmsgid \"b\"\nmsgstr \"\""_s));
    window->edtSourceSearch->setText(u"MSGID"_s);
    editor->setFocus();
    TBeepCounter beeps;
    QTest::keyClick(editor, Qt::Key_F3);
    QCOMPARE(editor->selectedText(), u"msgid"_s);
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    // A match leaves the caret at its end, index 5, which is where the next search starts. That is
    // how repeated F3 moves on instead of finding the same word again.
    QCOMPARE(line, 0);
    QCOMPARE(index, 5);
    QTest::keyClick(editor, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(editor->selectedText(), u"msgid"_s);
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    QCOMPARE(index, 5);
    QCOMPARE(beeps.Count, 0);
    // Past the last match the search goes on from the top, without a beep.
    QTest::keyClick(editor, Qt::Key_F3);
    QCOMPARE(beeps.Count, 0);
    QCOMPARE(editor->selectedText(), u"msgid"_s);
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    QCOMPARE(index, 5);
    window->edtSourceSearch->setText(u"msgctxt"_s);
    QTest::keyClick(editor, Qt::Key_F3);
    QCOMPARE(beeps.Count, 1);
    QVERIFY(!editor->hasSelectedText());
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    QCOMPARE(index, 5);
    // Four lines of 9 characters and three line breaks make 39.
    QCOMPARE(editor->text().size(), 39); // F3 typed nothing
}

// The caret stands at index 1, inside the first "abc". That match starts at 0, before the caret,
// so the search must pass over it and select 3 to 6. FindNext is called directly on an editor
// without a window, so neither keys nor a search box take part.
void TEditorsTest::searchMatchStartsAtOrAfterCaret()
{
    TPoEditor editor;
    editor.LoadLines(FromText(u"abcabc"_s));
    editor.setCursorPosition(0, 1);
    TBeepCounter beeps;
    QVERIFY(FindNext(editor, u"abc"_s) == TSearchOutcome::Found);
    int from = -1, fromIndex = -1, to = -1, toIndex = -1;
    editor.getSelection(&from, &fromIndex, &to, &toIndex);
    QCOMPARE(fromIndex, 3);
    QCOMPARE(toIndex, 6);
}

void TEditorsTest::emptySearchBeepsAndCollapsesSelection()
{
    const auto window = ShowMainWindow();
    TPoEditor* editor = window->seDestination;
    editor->LoadLines(FromText(u"msgid \"a\"\r\nmsgstr \"b\""_s));
    editor->setSelection(0, 1, 1, 3);
    editor->setFocus();
    TBeepCounter beeps;
    // Nothing has been put in the search box, so F3 has no text to look for and takes the same way
    // out as a search without a match.
    QTest::keyClick(editor, Qt::Key_F3);
    QCOMPARE(beeps.Count, 1);
    QVERIFY(!editor->hasSelectedText());
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 1);
    QCOMPARE(index, 3);
}

void TEditorsTest::enterInSearchBoxSearchesItsSideOnly()
{
    const auto window = ShowMainWindow();
    const TLineList text = FromText(u"one\ntwo\none\ntwo"_s);
    // Both sides get the same text, so a search that also ran in the source would find a match
    // there and show up as a selection or a moved caret.
    window->seSource->LoadLines(text);
    window->seDestination->LoadLines(text);
    window->seDestination->setCursorPosition(1, 0);
    window->edtDestinationSearch->setFocus();
    QTest::keyClicks(window->edtDestinationSearch, u"ONE"_s);
    TBeepCounter beeps;
    QTest::keyClick(window->edtDestinationSearch, Qt::Key_Return);
    int line = -1, index = -1;
    window->seDestination->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    QCOMPARE(index, 3);
    QVERIFY(!window->seSource->hasSelectedText());
    window->seSource->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    // Return runs the search and leaves the typed text in the box.
    QCOMPARE(window->edtDestinationSearch->text(), u"ONE"_s);
    QCOMPARE(beeps.Count, 0);
    // The small button beside the box runs the same command: past the last match, on from
    // the top.
    QTest::mouseClick(window->TntBitBtn2, Qt::LeftButton);
    window->seDestination->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    QCOMPARE(index, 3);
    QCOMPARE(beeps.Count, 0);
}

void TEditorsTest::searchBringsFarMatchToTheMiddle()
{
    const auto window = ShowMainWindow();
    window->seSource->LoadLines(Numbered(400));
    window->seDestination->LoadLines(Numbered(400));
    QVERIFY(FindNext(*window->seSource, u"line 300"_s) == TSearchOutcome::Found);
    const int onScreen = window->seSource->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    QCOMPARE(Top(window->seSource), 299 - onScreen / 2);
    // The partner shows the matching lines.
    QTRY_COMPARE(Top(window->seDestination), Top(window->seSource));
}

void TEditorsTest::ctrlFMovesToSearchBox()
{
    const auto window = ShowMainWindow();
    window->seSource->LoadLines(FromText(u"abc"_s));
    window->seSource->setFocus();
    QTest::keyClick(window->seSource, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), window->edtSourceSearch);
    // The shortcut must not reach the editor as typing, nor, in the second half, leave a letter in
    // the box it moves to.
    QCOMPARE(window->seSource->text(), u"abc"_s);
    window->seDestination->setFocus();
    QTest::keyClick(window->seDestination, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), window->edtDestinationSearch);
    QVERIFY(window->edtDestinationSearch->text().isEmpty());
}

void TEditorsTest::searchKeysWithModifiers_data()
{
    QTest::addColumn<QString>("focus");
    // Key and modifiers are stored as plain int and cast back to their Qt types when the key is
    // sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("searched"); // the search command the key runs, if any
    QTest::newRow("Ctrl+F3, source editor")
        << u"seSource"_s << int(Qt::Key_F3) << int(Qt::ControlModifier) << u"actSourceSearch"_s;
    QTest::newRow("Alt+Shift+F3, destination editor")
        << u"seDestination"_s << int(Qt::Key_F3) << int(Qt::AltModifier | Qt::ShiftModifier)
        << u"actDestinationSearch"_s;
    QTest::newRow("F3, destination search box")
        << u"edtDestinationSearch"_s << int(Qt::Key_F3) << 0 << u"actDestinationSearch"_s;
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so each needs a
    // row of its own.
    QTest::newRow("keypad Enter, source search box")
        << u"edtSourceSearch"_s << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
        << u"actSourceSearch"_s;
    QTest::newRow("Shift+Return, source search box")
        << u"edtSourceSearch"_s << int(Qt::Key_Return) << int(Qt::ShiftModifier)
        << u"actSourceSearch"_s;
    QTest::newRow("Return, source editor")
        << u"seSource"_s << int(Qt::Key_Return) << 0 << QString();
    QTest::newRow("F3, language box") << u"cbSourceLanguage"_s << int(Qt::Key_F3) << 0 << QString();
}

// F3 searches with or without modifier keys, in its side's editor and search box; Enter only
// in the box, and never in the editor, where it breaks the line.
void TEditorsTest::searchKeysWithModifiers()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, searched);
    const auto window = ShowMainWindow();
    QSignalSpy source(window->actSourceSearch, &QAction::triggered);
    QSignalSpy destination(window->actDestinationSearch, &QAction::triggered);
    // The focus column holds object names, so renaming one of these widgets makes the lookup fail
    // here.
    auto* target = window->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    // Focus may arrive only after events are processed, and the key's meaning depends on which
    // widget has it.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Both counts are checked in each row, so a key that also runs the other side's command fails.
    // A row that names neither action expects 0 and 0.
    QCOMPARE(source.count(), searched == u"actSourceSearch" ? 1 : 0);
    QCOMPARE(destination.count(), searched == u"actDestinationSearch" ? 1 : 0);
    // Searching, even from the box, leaves the focus where it was.
    QCOMPARE(QApplication::focusWidget(), target);
}
