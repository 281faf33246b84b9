// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll link between the two editors.

#include "EditorsTest.h"
#include "window/TScrollLink.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

using namespace Qt::StringLiterals;

namespace {

// Scrolls one editor through its scroll bars, the wheel or the keyboard and checks that the other
// editor moves with it. The helpers find a part of a scroll bar in widget pixels and click or drag
// there, so that most scrolling comes from mouse events and not from setting a value. Each test
// loads numbered lines into both editors of a shown window and compares their first visible lines.
// The exact line numbers expected count from the top, where both editors stand after loading.
QPoint ControlPoint(QScrollBar* bar, QStyle::SubControl control)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar).center();
}

// Press and release fall on one point, found afresh for each click because the page areas change
// as the thumb moves.
void ClickControl(QScrollBar* bar, QStyle::SubControl control)
{
    const QPoint point = ControlPoint(bar, control);
    QTest::mousePress(bar, Qt::LeftButton, {}, point);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, point);
}

// Drags a vertical thumb in four moves, down for positive pixels: 80 gives offsets of 20, 40, 60
// and 80. Multiplying before dividing makes the last move land exactly on the release point.
void DragThumb(QScrollBar* bar, int pixels)
{
    const QPoint start = ControlPoint(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(bar, start + QPoint(0, pixels * step / 4));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(0, pixels));
}

} // namespace

// The scroll link: every scroll-bar action and wheel step of one editor moves the other
// exactly once, in either direction.
void TEditorsTest::scrollLink_data()
{
    QTest::addColumn<bool>("fromSource");
    QTest::addColumn<QString>("action");
    // Seven actions from each of the two sides make fourteen rows.
    for (bool fromSource : {true, false}) {
        const char* side = fromSource ? "source" : "destination";
        for (const char* action :
             {"line", "page", "thumb", "wheel", "ctrl wheel", "end", "horizontal line"})
            QTest::addRow("%s, %s", side, action) << fromSource << QString::fromUtf8(action);
    }
}

void TEditorsTest::scrollLink()
{
    QFETCH(bool, fromSource);
    QFETCH(QString, action);
    const auto window = ShowMainWindow();
    window->seSource->LoadLines(Numbered(300));
    window->seDestination->LoadLines(Numbered(300));
    TPoEditor* from = fromSource ? window->seSource : window->seDestination;
    TPoEditor* other = fromSource ? window->seDestination : window->seSource;
    QScrollBar* bar = from->verticalScrollBar();
    // Clicks need bars that are laid out, and the page step read below depends on the editor's
    // final height.
    QTRY_VERIFY(bar->isVisible() && other->verticalScrollBar()->isVisible());
    QTRY_VERIFY(from->horizontalScrollBar()->isVisible());
    const int page = bar->pageStep();
    // A wheel notch moves three lines, so a page must be longer for the page and Ctrl+wheel
    // results to differ from a plain notch.
    QVERIFY(page > 3);
    if (action == u"line") {
        ClickControl(bar, QStyle::SC_ScrollBarAddLine);
        QCOMPARE(Top(from), 1);
        QCOMPARE(Top(other), 1);
    } else if (action == u"page") {
        ClickControl(bar, QStyle::SC_ScrollBarAddPage);
        QCOMPARE(Top(from), page);
        QCOMPARE(Top(other), page);
    } else if (action == u"thumb") {
        DragThumb(bar, 80);
        QVERIFY(Top(from) > 10);
        QCOMPARE(Top(other), Top(from));
        // A slider keeps its thumb position apart from its value, so the partner's thumb is
        // compared as well as its first line.
        QCOMPARE(other->verticalScrollBar()->sliderPosition(), bar->sliderPosition());
    } else if (action == u"wheel") {
        WheelNotch(from->viewport(), 1);
        QCOMPARE(Top(from), 3);
        QCOMPARE(Top(other), 3);
        WheelNotch(from->viewport(), -1);
        QCOMPARE(Top(from), 0);
        QCOMPARE(Top(other), 0);
    } else if (action == u"ctrl wheel") {
        WheelNotch(from->viewport(), 1, Qt::ControlModifier);
        QCOMPARE(Top(from), page);
        QCOMPARE(Top(other), page);
    } else if (action == u"end") {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(Top(from), bar->maximum());
        QCOMPARE(Top(other), other->verticalScrollBar()->maximum());
    } else if (action == u"horizontal line") {
        QScrollBar* horizontal = from->horizontalScrollBar();
        // Without a range to scroll, the click below would move nothing.
        QVERIFY(horizontal->maximum() > 0);
        ClickControl(horizontal, QStyle::SC_ScrollBarAddLine);
        QVERIFY(horizontal->value() > 0);
        QCOMPARE(other->horizontalScrollBar()->value(), horizontal->value());
    }
    // Whatever the action was, the link must not still report an editor as being synced once it is
    // over.
    QVERIFY(!window->ScrollLink().SyncingEditor());
}

void TEditorsTest::keyboardScrollsBothEditors()
{
    const auto window = ShowMainWindow();
    window->seSource->LoadLines(Numbered(300));
    window->seDestination->LoadLines(Numbered(300));
    for (TPoEditor* editor : {window->seSource, window->seDestination}) {
        TPoEditor* other = editor == window->seSource ? window->seDestination : window->seSource;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_PageDown);
        QTest::keyClick(editor, Qt::Key_PageDown);
        // Rules out a pass in which neither editor moved and both tops are 0.
        QVERIFY(Top(editor) > 0);
        // Waits with the event loop running, so the partner may follow after the key event has
        // returned.
        QTRY_COMPARE(Top(other), Top(editor));
    }
}

void TEditorsTest::shorterEditorStopsAtItsEnd()
{
    const auto window = ShowMainWindow();
    window->seSource->LoadLines(Numbered(300));
    window->seDestination->LoadLines(Numbered(60));
    QScrollBar* source = window->seSource->verticalScrollBar();
    QScrollBar* destination = window->seDestination->verticalScrollBar();
    QTRY_VERIFY(source->isVisible() && destination->isVisible());
    const int page = source->pageStep();
    // Enough pages to pass the 60 lines whatever the page size: with a page of 25, 60 / 25 + 2
    // gives 4 pages, or 100 lines, still well within the source's 300.
    const int pages = 60 / page + 2;
    for (int i = 0; i < pages; ++i)
        ClickControl(source, QStyle::SC_ScrollBarAddPage);
    QCOMPARE(Top(window->seSource), pages * page);
    QCOMPARE(Top(window->seDestination), destination->maximum());
    // Out of step now: a line back moves each from where it stands.
    const int gap = Top(window->seSource) - Top(window->seDestination);
    // The step is passed on as a movement, not as a position. If the source stands at 100 and the
    // destination at 35, they go to 99 and 34 and the gap stays 65; copying the source's position
    // would leave the destination at its end.
    ClickControl(source, QStyle::SC_ScrollBarSubLine);
    QCOMPARE(Top(window->seSource) - Top(window->seDestination), gap);
    QCOMPARE(Top(window->seDestination), destination->maximum() - 1);
}
