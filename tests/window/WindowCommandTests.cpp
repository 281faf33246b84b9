// SPDX-License-Identifier: GPL-3.0-or-later
// The menus, the actions behind them and the rules that enable them.

#include "window/TPoEditor.h"
#include "WindowTest.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

// Checks the main window's menus, the properties of its actions and the conditions under which
// translating and saving are enabled. Menu order and captions are compared exactly, access-key
// ampersands included, so a moved or renamed command needs its expectation changed here too. The
// table of actions describes a newly built window with nothing loaded, while the last test types
// into a shown window and watches the commands switch on and off. Actions in the table are looked
// up by object name, which ties those names to the tests.
void TWindowTest::menus()
{
    const auto window = ShowMainWindow();
    // File first, View second and Help last; the review's Go and Entry menus before Translation.
    QStringList bar;
    for (const QAction* menu : window->menuBar()->actions())
        bar << menu->text();
    QCOMPARE(bar.value(0), u"&File"_s);
    QCOMPARE(bar.value(1), u"&View"_s);
    QCOMPARE(bar.value(bar.size() - 1), u"&Help"_s);
    QVERIFY2(bar.indexOf(u"&Go"_s) + 1 == bar.indexOf(u"&Entry"_s) &&
                 bar.indexOf(u"&Entry"_s) + 1 == bar.indexOf(u"&Translation"_s) &&
                 bar.indexOf(u"&Translation"_s) + 1 == bar.indexOf(u"&Configuration"_s),
             qPrintable(bar.join(u' ')));
    const QList<QAction*> file = window->miFile->actions();
    QCOMPARE(file.size(), 4);
    QCOMPARE(file[0]->menu(), window->miSource);
    QCOMPARE(file[0]->text(), u"&Source"_s);
    QCOMPARE(file[1]->menu(), window->miDestination);
    QCOMPARE(file[1]->text(), u"&Destination"_s);
    QVERIFY(file[2]->isSeparator());
    QCOMPARE(file[3], window->FileExit1);
    // Save As follows each Save.
    QCOMPARE(window->miSource->actions(),
             (QList<QAction*>{window->FileOpen1, window->actSaveSource, window->actSaveSourceAs}));
    QCOMPARE(window->miDestination->actions(),
             (QList<QAction*>{window->actSaveDestination, window->actSaveDestinationAs}));
    QCOMPARE(window->miTranslation->actions(),
             (QList<QAction*>{window->actTranslate, window->actStop}));
    const QList<QAction*> configuration = window->miConfiguration->actions();
    QCOMPARE(configuration.size(), 8);
    QCOMPARE(configuration.mid(0, 5),
             (QList<QAction*>{window->actIntelligentAction1, window->actKeepCode,
                              window->actUntranslatedOnly, window->actMarkFuzzy,
                              window->actMemoryOnly}));
    QCOMPARE(window->actMarkFuzzy->text(), u"Mark translations as &fuzzy"_s);
    QVERIFY(window->actMarkFuzzy->isCheckable() && !window->actMarkFuzzy->isChecked());
    QCOMPARE(configuration[5]->menu(), window->miRequestsAtOnce);
    QCOMPARE(configuration[5]->text(), u"&Requests at once"_s);
    QVERIFY(configuration[6]->isSeparator());
    QCOMPARE(configuration[7], window->actMemory);
    QCOMPARE(window->miHelp->actions(),
             (QList<QAction*>{window->actKeyboardShortcuts, window->actAbout}));
}

// Each row gives an action's state in a window just built, before any text is loaded; that is why
// the save and translate commands are listed as disabled. An action that can be checked has 1 or 0
// in the last column, for on or off at the start.
void TWindowTest::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("checked"); // -1: not checkable

    // A default QKeySequence is empty and equals the shortcut of an action that has none.
    const QKeySequence none;
    QTest::newRow("open") << u"FileOpen1"_s << u"&Open..."_s << u"Open"_s
                          << QKeySequence(u"Ctrl+O"_s) << true << true << -1;
    // Both save commands show Ctrl+S; each takes it only in its own editor.
    const QKeySequence ctrlS(u"Ctrl+S"_s);
    QTest::newRow("save source") << u"actSaveSource"_s << u"&Save"_s << u"Save"_s << ctrlS << true
                                 << false << -1;
    QTest::newRow("save destination")
        << u"actSaveDestination"_s << u"&Save"_s << u"Save"_s << ctrlS << true << false << -1;
    QTest::newRow("exit") << u"FileExit1"_s << u"E&xit"_s << u"Exit"_s << none << true << true
                          << -1;
    // F3 is each search command's key, in its editor and its search box.
    const QKeySequence f3(u"F3"_s);
    QTest::newRow("source search")
        << u"actSourceSearch"_s << QString() << u"Search"_s << f3 << true << true << -1;
    QTest::newRow("destination search")
        << u"actDestinationSearch"_s << QString() << u"Search"_s << f3 << true << true << -1;
    QTest::newRow("translate") << u"actTranslate"_s << u"&Translate"_s << u"Start translation"_s
                               << QKeySequence(u"F9"_s) << true << false << -1;
    QTest::newRow("stop") << u"actStop"_s << u"&Stop"_s << u"Break translation"_s
                          << QKeySequence(u"Ctrl+F9"_s) << true << false << -1;
    QTest::newRow("intelligent") << u"actIntelligentAction1"_s << u"Use &intelligent translation"_s
                                 << QString() << none << false << true << 1;
    QTest::newRow("keep code") << u"actKeepCode"_s << u"&Keep code and markup unchanged"_s
                               << QString() << none << false << true << 1;
    QTest::newRow("untranslated only")
        << u"actUntranslatedOnly"_s << u"&Skip already translated strings"_s << QString() << none
        << false << true << 0;
    QTest::newRow("memory only") << u"actMemoryOnly"_s << u"Fill from &memory only"_s << QString()
                                 << none << false << true << 0;
    QTest::newRow("memory") << u"actMemory"_s << u"Translation m&emory..."_s
                            << u"Translation memory"_s << none << false << true << -1;
    QTest::newRow("about") << u"actAbout"_s << u"&About..."_s << QString() << none << false << true
                           << -1;
}

void TWindowTest::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, hasIcon);
    QFETCH(bool, enabled);
    QFETCH(int, checked);
    // The window is never shown: all that is compared is set up by its constructor.
    TfrmMain window;
    auto* action = window.findChild<QAction*>(name);
    // Stops the test on a wrong name before the pointer is used below.
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    // QAction::toolTip falls back to the caption when no tooltip is set, so it would not compare
    // equal to an empty hint. Rows without a hint therefore leave the tooltip unchecked.
    if (!hint.isEmpty())
        QCOMPARE(action->toolTip(), hint);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(!action->icon().isNull(), hasIcon);
    QCOMPARE(action->isEnabled(), enabled);
    // Turns the one column into two checks: -1 means not checkable, while 0 and 1 mean checkable,
    // and only then is the checked state compared.
    QCOMPARE(action->isCheckable(), checked >= 0);
    if (checked >= 0)
        QCOMPARE(action->isChecked(), checked == 1);
    if (hasIcon) {
        // A disabled command shows a greyed form of its icon.
        const QImage normal = action->icon().pixmap(16, QIcon::Normal).toImage();
        const QImage greyed = action->icon().pixmap(16, QIcon::Disabled).toImage();
        // Both images are asked for at 16 pixels, so the icon mode is the only thing that differs
        // between the two requests.
        QVERIFY(normal != greyed);
    }
}

// The long hint is kept in whatsThis, apart from the short tooltip that the table of actions
// checks: FileOpen1 has "Open" as its tooltip and "Opens an existing file" here.
void TWindowTest::longHints()
{
    TfrmMain window;
    QCOMPARE(window.FileOpen1->whatsThis(), u"Opens an existing file"_s);
    QCOMPARE(window.FileExit1->whatsThis(), u"Quits the application"_s);
}

// Follows the commands through real key presses. Translating depends on the source having text at
// that moment. Saving differs by side once the text is gone: the source can still be saved when
// emptied, but the destination cannot.
void TWindowTest::enablingRulesByTyping()
{
    const auto window = ShowMainWindow();
    TPoEditor* source = window->seSource;
    source->setFocus();
    QTest::keyClicks(source, u"msgid \"x\""_s);
    QVERIFY(window->actTranslate->isEnabled());
    QVERIFY(window->actSaveSource->isEnabled());
    // Select all and delete empties the editor as a user would, through its own key handling.
    QTest::keyClick(source, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(source, Qt::Key_Delete);
    QVERIFY(source->IsTextEmpty());
    QVERIFY(!window->actTranslate->isEnabled());
    // Emptying the source is itself a change that can be saved, so only translation is switched
    // off.
    QVERIFY(window->actSaveSource->isEnabled());
    // One letter is enough to allow translation again; the text need not be a complete entry.
    QTest::keyClick(source, Qt::Key_M);
    QVERIFY(window->actTranslate->isEnabled());

    TPoEditor* destination = window->seDestination;
    destination->setFocus();
    QTest::keyClick(destination, Qt::Key_X);
    QVERIFY(window->actSaveDestination->isEnabled());
    // Backspace removes the only character, which leaves the destination as empty as it began, and
    // saving is switched off again.
    QTest::keyClick(destination, Qt::Key_Backspace);
    QVERIFY(!window->actSaveDestination->isEnabled());
}
