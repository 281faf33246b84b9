// SPDX-License-Identifier: GPL-3.0-or-later
// The window title, the panel captions and the menus' access keys.

#include "AlignmentTest.h"
#include "window/TWindowTitle.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

using namespace Qt::StringLiterals;

// Checks the window title and the menus at three depths: WindowTitle called directly on a table of
// document states, a real window taken through open, edit, save and translate, and the access keys
// of a window's menus. Qt Test runs the table's test once per row of the slot with the same name
// and the suffix _data, so the column names and types in both must agree. The test of the real
// window is one long sequence in which each title expected depends on the steps before it, so a
// step can't be moved or dropped alone.
void TAlignmentTest::windowTitle_data()
{
    QTest::addColumn<QString>("sourcePath");
    QTest::addColumn<bool>("sourceText");
    QTest::addColumn<bool>("sourceUnsaved");
    QTest::addColumn<QString>("destinationPath");
    QTest::addColumn<bool>("destinationText");
    QTest::addColumn<bool>("destinationUnsaved");
    QTest::addColumn<QString>("title");
    const QString de = u"/home/t/po/tar.de.po"_s, es = u"/home/t/po/tar.es.po"_s;
    QTest::newRow("nothing") << QString() << false << false << QString() << false << false
                             << u"Quillbridge"_s;
    QTest::newRow("opened") << de << true << false << QString() << false << false
                            << u"tar.de.po \u2014 Quillbridge"_s;
    // With a path but no text the title equals that of the row before, so a path is enough to name
    // a document.
    QTest::newRow("opened, empty file")
        << de << false << false << QString() << false << false << u"tar.de.po \u2014 Quillbridge"_s;
    QTest::newRow("source edited")
        << de << true << true << QString() << false << false << u"tar.de.po* \u2014 Quillbridge"_s;
    // The destination has text but no path, which gives "Untitled"; its unsaved flag adds the
    // star. With neither text nor path, as in the rows above, the arrow is left out too.
    QTest::newRow("translated, not saved") << de << true << false << QString() << true << true
                                           << u"tar.de.po \u2192 Untitled* \u2014 Quillbridge"_s;
    QTest::newRow("both saved") << de << true << false << es << true << false
                                << u"tar.de.po \u2192 tar.es.po \u2014 Quillbridge"_s;
    QTest::newRow("destination edited") << de << true << false << es << true << true
                                        << u"tar.de.po \u2192 tar.es.po* \u2014 Quillbridge"_s;
    QTest::newRow("typed without a file") << QString() << true << true << QString() << false
                                          << false << u"Untitled* \u2014 Quillbridge"_s;
}

void TAlignmentTest::windowTitle()
{
    QFETCH(QString, sourcePath);
    QFETCH(bool, sourceText);
    QFETCH(bool, sourceUnsaved);
    QFETCH(QString, destinationPath);
    QFETCH(bool, destinationText);
    QFETCH(bool, destinationUnsaved);
    QFETCH(QString, title);
    // Each brace list is path, text, unsaved in that order; the last two are both bool, so
    // swapping them would still compile.
    QCOMPARE(WindowTitle({sourcePath, sourceText, sourceUnsaved},
                         {destinationPath, destinationText, destinationUnsaved}),
             title);
}

// The title and the panel captions follow the documents through open, edit, run and save.
void TAlignmentTest::titleFollowsTheDocuments()
{
    TScriptedHttpServer server(Bracketing());
    // Set before the window exists, because a new window already asks the service for its language
    // pairs.
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    const QString source = Fixture(u"tar.de.po"_s, Catalogue(2));
    window->FileOpen1Accept(source);
    QCOMPARE(window->windowTitle(), u"tar.de.po \u2014 Quillbridge"_s);
    // The tool tip carries the full path that the title leaves out.
    QCOMPARE(window->lblSourceTitle->toolTip(), QDir::toNativeSeparators(source));
    QVERIFY(window->lblDestinationTitle->toolTip().isEmpty());
    window->seSource->setFocus();
    // The caret goes to the end first, so that the new line follows the last message and the
    // catalogue can still be translated.
    QTest::keyClick(window->seSource, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window->seSource, Qt::Key_Return);
    QCOMPARE(window->windowTitle(), u"tar.de.po* \u2014 Quillbridge"_s);
    QTest::keyClick(window->seSource, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(window->windowTitle(), u"tar.de.po \u2014 Quillbridge"_s);

    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 Untitled* \u2014 Quillbridge"_s);
    const QString destination = FDir.filePath(u"tar.es.po"_s);
    {
        // The answer must exist before the key press: the dialog opens inside keyClick, which
        // returns once the polling timer has filled in the path and closed it.
        TFileDialogAnswer answer(destination);
        window->seDestination->setFocus();
        QTest::keyClick(window->seDestination, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(answer.Shown, 1);
    }
    Activate(window.get());
    QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 tar.es.po \u2014 Quillbridge"_s);
    QCOMPARE(window->lblDestinationTitle->toolTip(), QDir::toNativeSeparators(destination));
    window->seDestination->setFocus();
    QTest::keyClick(window->seDestination, Qt::Key_X);
    QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 tar.es.po* \u2014 Quillbridge"_s);
    // A second run writes a new text under the same name, not saved yet.
    QTest::keyClick(window->seDestination, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 tar.es.po \u2014 Quillbridge"_s);
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 tar.es.po* \u2014 Quillbridge"_s);
}

// Every menu and item has an access key of its own within its menu.
void TAlignmentTest::menusHaveAccessKeys()
{
    TfrmMain window;
    // A queue of menus still to check, one list of actions for each, starting with the menu bar.
    // Submenus join at the back, so the walk needs no recursion and ends when no menu is left.
    QList<QList<QAction*>> levels{window.menuBar()->actions()};
    while (!levels.isEmpty()) {
        const QList<QAction*> actions = levels.takeFirst();
        // A new set for each menu: the same letter may serve in two menus, but not twice in one.
        QSet<QChar> keys;
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            const QString text = action->text();
            const qsizetype amp = text.indexOf(u'&');
            // The second condition keeps the at() below in range when the ampersand is the last
            // character. For "&File" amp is 0 and the key is f.
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            const QChar key = text.at(amp + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(text));
            keys.insert(key);
            if (action->menu())
                levels.append(action->menu()->actions());
        }
    }
}
