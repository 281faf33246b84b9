// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlignmentTest.h"
#include "window/TScrollLink.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Checks that the source and destination editors stay side by side, with the same lines,
// horizontal offset and zoom, whichever of them is moved, and that a search reports its outcome.
// Most tests start from PairedWindow, whose editors hold equal text, so equal positions mean
// matching lines. They move one editor, verify that it really moved, and then compare the partner
// with QTRY_COMPARE, which keeps handling events until the values agree or time runs out, as the
// partner may follow a little later.
int XOffset(TPoEditor* editor)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_GETXOFFSET));
}

int Zoom(TPoEditor* editor)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_GETZOOM));
}

// A window with the same numbered text in both editors, both scroll bars shown.
std::unique_ptr<TfrmMain> PairedWindow(int lines = 300)
{
    auto window = ShowMainWindow();
    // Both sides get the same lines, so neither can reach a position that the other lacks; the
    // long lines among them give room to scroll sideways.
    window->seSource->LoadLines(Numbered(lines));
    window->seDestination->LoadLines(Numbered(lines));
    return window;
}

} // namespace

// Every move that is not a scroll-bar or wheel action brings the partner to the same lines.
void TAlignmentTest::keyboardKeepsPairAligned_data()
{
    QTest::addColumn<bool>("fromSource");
    QTest::addColumn<QString>("keys");
    // Two sides times four movements make eight rows. The test matches the movement strings
    // literally, so a new one needs a branch there as well.
    for (bool fromSource : {true, false}) {
        const char* side = fromSource ? "source" : "destination";
        for (const char* keys : {"page down", "arrows", "ctrl end then home", "end of long line"})
            QTest::addRow("%s, %s", side, keys) << fromSource << QString::fromUtf8(keys);
    }
}

void TAlignmentTest::keyboardKeepsPairAligned()
{
    QFETCH(bool, fromSource);
    QFETCH(QString, keys);
    const auto window = PairedWindow();
    TPoEditor* from = fromSource ? window->seSource : window->seDestination;
    TPoEditor* other = fromSource ? window->seDestination : window->seSource;
    from->setFocus();
    if (keys == u"page down") {
        QTest::keyClick(from, Qt::Key_PageDown);
        QTest::keyClick(from, Qt::Key_PageDown);
        // Shows that the editor has scrolled at all; with both still at 0 the comparison at the
        // end would hold without any syncing.
        QVERIFY(Top(from) > 0);
    } else if (keys == u"arrows") {
        const int onScreen = int(from->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
        for (int i = 0; i < onScreen + 5; ++i)
            QTest::keyClick(from, Qt::Key_Down);
        QVERIFY(Top(from) > 0);
    } else if (keys == u"ctrl end then home") {
        QTest::keyClick(from, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(Top(from) > 200);
        // The partner must arrive at the bottom before Home is pressed. Otherwise one that had
        // never moved would also be at 0 in the end and pass.
        QTRY_COMPARE(Top(other), Top(from));
        QTest::keyClick(from, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(Top(from), 0);
    } else if (keys == u"end of long line") {
        from->setCursorPosition(6, 0); // line 7 is 200 characters longer
        QTest::keyClick(from, Qt::Key_End);
        QVERIFY(XOffset(from) > 0);
        QTRY_COMPARE(XOffset(other), XOffset(from));
    }
    // Shared by all four movements; the last one has compared the horizontal offsets as well.
    QTRY_COMPARE(Top(other), Top(from));
    // Checked after the pair has settled: a sync still marked as under way here would mean that
    // its end was missed.
    QVERIFY(!window->ScrollLink().SyncingEditor());
}

// The partner must follow a caret set by code and a scroll caused by typing, neither of which goes
// through a scroll bar or the wheel.
void TAlignmentTest::caretMoveAndTypingKeepPairAligned()
{
    const auto window = PairedWindow();
    window->seDestination->setCursorPosition(250, 0);
    window->seDestination->ensureLineVisible(250);
    QVERIFY(Top(window->seDestination) > 200);
    QTRY_COMPARE(Top(window->seSource), Top(window->seDestination));
    // Typing at the caret after the pair was scrolled away brings both back to it.
    WheelNotch(window->seSource->viewport(), -30);
    QVERIFY(Top(window->seSource) < 200);
    window->seDestination->setFocus();
    QTest::keyClick(window->seDestination, Qt::Key_A);
    QVERIFY(Top(window->seDestination) > 200);
    QTRY_COMPARE(Top(window->seSource), Top(window->seDestination));
}

void TAlignmentTest::searchJumpShowsMatchingLines()
{
    const auto window = PairedWindow(400);
    window->edtDestinationSearch->setText(u"line 350"_s);
    window->actDestinationSearch->trigger();
    QVERIFY(Top(window->seDestination) > 300);
    QTRY_COMPARE(Top(window->seSource), Top(window->seDestination));
    // Back over the end to the first match, in the other editor.
    window->seSource->setCursorPosition(390, 0);
    window->edtSourceSearch->setText(u"line 12"_s);
    window->actSourceSearch->trigger();
    QCOMPARE(window->seSource->selectedText(), u"line 12"_s);
    QTRY_COMPARE(Top(window->seDestination), Top(window->seSource));
}

// The search tells what it did beside the beep, next to the run's summary.
void TAlignmentTest::searchFeedback()
{
    const auto window = PairedWindow(50);
    TBeepCounter beeps;
    window->edtSourceSearch->setFocus();
    QTest::keyClicks(window->edtSourceSearch, u"line 40"_s);
    // F3 in the box searches its side; the focus stays in the box.
    QTest::keyClick(window->edtSourceSearch, Qt::Key_F3);
    QCOMPARE(window->seSource->selectedText(), u"line 40"_s);
    QCOMPARE(QApplication::focusWidget(), window->edtSourceSearch);
    QVERIFY(window->sbCommandMessage->text().isEmpty());
    QTest::keyClick(window->edtSourceSearch, Qt::Key_F3);
    QCOMPARE(window->seSource->selectedText(), u"line 40"_s);
    QCOMPARE(window->sbCommandMessage->text(), u"Search passed the end and went on from the top"_s);
    QCOMPARE(beeps.Count, 0);

    QTest::keyClicks(window->edtSourceSearch, u"0"_s);
    // Taken before the failing search, as the measure both for the changed background and for its
    // return to normal.
    const QPalette normal = window->edtSourceSearch->palette();
    QTest::keyClick(window->edtSourceSearch, Qt::Key_Return);
    QCOMPARE(beeps.Count, 1);
    QCOMPARE(window->sbCommandMessage->text(), u"Not found: \"line 400\""_s);
    QVERIFY(window->edtSourceSearch->property("notFound").toBool());
    QVERIFY(window->edtSourceSearch->palette().color(QPalette::Base) !=
            normal.color(QPalette::Base));
    // A changed text is no longer the one not found.
    QTest::keyClick(window->edtSourceSearch, Qt::Key_Backspace);
    QVERIFY(!window->edtSourceSearch->property("notFound").toBool());
    QCOMPARE(window->edtSourceSearch->palette().color(QPalette::Base),
             normal.color(QPalette::Base));

    // An empty box beeps like a failed search but has a message of its own. The count goes on from
    // the 1 above, since the counter lives for the whole test.
    window->edtDestinationSearch->clear();
    window->actDestinationSearch->trigger();
    QCOMPARE(beeps.Count, 2);
    QCOMPARE(window->sbCommandMessage->text(), u"Nothing to search for: the search box is empty"_s);
    // The other side's box keeps its own state.
    QVERIFY(!window->edtSourceSearch->property("notFound").toBool());
}

void TAlignmentTest::zoomBothEditors_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected"); // from a zoom of 2
    for (const char* focus : {"source", "destination", "search box"}) {
        // From a zoom of 2 the keys lead to 3, 1 and 0, so no result can be mistaken for another
        // or for a key that did nothing. The equal key has to act as plus does.
        QTest::addRow("%s, plus", focus) << QString::fromUtf8(focus) << int(Qt::Key_Plus) << 3;
        QTest::addRow("%s, equal", focus) << QString::fromUtf8(focus) << int(Qt::Key_Equal) << 3;
        QTest::addRow("%s, minus", focus) << QString::fromUtf8(focus) << int(Qt::Key_Minus) << 1;
        QTest::addRow("%s, zero", focus) << QString::fromUtf8(focus) << int(Qt::Key_0) << 0;
    }
}

void TAlignmentTest::zoomBothEditors()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, expected);
    const auto window = PairedWindow();
    // Set on the source alone; the comparison below shows that the destination takes it over
    // before a key is pressed.
    window->seSource->zoomTo(2);
    QCOMPARE(Zoom(window->seDestination), 2);
    // The casts give the branches of the conditional a common type, which an editor pointer and a
    // line edit pointer don't have by themselves.
    QWidget* target = focus == u"source"        ? static_cast<QWidget*>(window->seSource)
                      : focus == u"destination" ? static_cast<QWidget*>(window->seDestination)
                                                : window->edtDestinationSearch;
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(Zoom(window->seSource), expected);
    QCOMPARE(Zoom(window->seDestination), expected);
    // With the focus in the search box the key must zoom the editors and not end up as text.
    QVERIFY(window->edtDestinationSearch->text().isEmpty());
}

void TAlignmentTest::zoomKeepsPairAlignedAndGutterWide()
{
    const auto window = PairedWindow();
    window->seSource->setFocus();
    QTest::keyClick(window->seSource, Qt::Key_PageDown);
    // Both values are taken after paging down and before zooming: the first line shown must
    // survive the zoom, and the gutter must come back to this width at zoom 0.
    const int top = Top(window->seSource);
    const int gutter = window->seSource->marginWidth(0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(window->seSource, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(Top(window->seSource), top);
    QTRY_COMPARE(Top(window->seDestination), top);
    // The margin is measured in pixels, so larger digits need a wider one although the number of
    // lines is the same.
    QVERIFY(window->seSource->marginWidth(0) > gutter);
    QCOMPARE(window->seDestination->marginWidth(0), window->seSource->marginWidth(0));
    QTest::keyClick(window->seSource, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(window->seSource->marginWidth(0), gutter);
}

int RunAlignmentTest(int argc, char** argv)
{
    TAlignmentTest test;
    return QTest::qExec(&test, argc, argv);
}
