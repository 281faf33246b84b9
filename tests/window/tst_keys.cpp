// SPDX-License-Identifier: GPL-3.0-or-later
// The window from the keyboard alone: a key to every control, a key or mnemonic for every
// command, Help > Keyboard shortcuts; and the engines the page names, on the destination list
// and in the question F9 asks before a pseudo-localised run.

#include "base/Languages.h"
#include "window/TfrmShortcuts.h"
#include "window/TPoEditor.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <Qsci/qscicommandset.h>
#include <QSet>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace {

bool HasFocus(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

bool InAMenu(const QAction& action)
{
    for (const QObject* holder : action.associatedObjects())
        if (qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder))
            return true;
    return false;
}

bool InADialog(const QAction& action)
{
    for (const QObject* owner = action.parent(); owner; owner = owner->parent())
        if (qobject_cast<const QDialog*>(owner))
            return true;
    return false;
}

// The commands a walk over the window holds to having a key: every action that a widget offers
// (one that none does cannot be triggered), but separators, the tool bars' own show/hide toggles
// (reached from the tool bars' context menu only), the menus that no menu shows (a tool bar's
// overflow, whose commands are the tool bar's own) and the places of controls in tool bars (the
// controls have their keys, focusKeys); a dialog's own actions are the dialog's (the save
// dialog's view menu).
QList<QAction*> Commands(const QMainWindow& window)
{
    QSet<const QAction*> toggles;
    for (const QToolBar* bar : window.findChildren<QToolBar*>())
        toggles.insert(bar->toggleViewAction());
    QList<QAction*> commands;
    for (QAction* action : window.findChildren<QAction*>())
        if (!action->isSeparator() && !toggles.contains(action) &&
            !qobject_cast<QWidgetAction*>(action) && !action->associatedObjects().isEmpty() &&
            (!action->menu() || InAMenu(*action)) && !InADialog(*action) &&
            !commands.contains(action))
            commands += action;
    return commands;
}

// What the shortcuts list showed, by command.
struct TListed
{
    QMap<const QAction*, QString> Keys;
    QMap<const QAction*, QString> Texts;
    // The title of the group each command stands in.
    QMap<const QAction*, QString> Groups;
};

void Collect(const QTreeWidgetItem& row, const QString& group, TListed& listed)
{
    if (auto* action = row.data(0, Qt::UserRole).value<QAction*>()) {
        listed.Keys[action] = row.text(1);
        listed.Texts[action] = row.text(0);
        listed.Groups[action] = group;
    }
    for (int child = 0; child < row.childCount(); ++child)
        Collect(*row.child(child), group, listed);
}

// Opens Help > Keyboard shortcuts by its key from where the focus is, reads the list, closes it
// with Esc; nullopt when it never showed or did not close.
std::optional<TListed> ReadShortcutsList()
{
    std::optional<TListed> listed;
    bool closed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TfrmShortcuts*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        listed.emplace();
        const QTreeWidget& tree = *dialog->tvShortcuts;
        for (int top = 0; top < tree.topLevelItemCount(); ++top) {
            const QTreeWidgetItem& group = *tree.topLevelItem(top);
            Collect(group, group.text(0), *listed);
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
        closed = !dialog->isVisible();
    });
    poll.start();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    if (!closed)
        return std::nullopt;
    return listed;
}

// A local service as it lists its pairs (Apertium from English into Spanish and Catalan, every
// other pair pseudo-localised), or with 404 when pairs is empty (a page that is not the
// service); every translation request gets the German of its text.
TScriptedHttpServer::THandler ServicePage(const QByteArray& pairs)
{
    return [pairs](const QByteArray& request, int) {
        if (request.startsWith("GET /pairs "))
            return TScriptedReply::Bytes(
                pairs.isEmpty()
                    ? TScriptedHttpServer::Answer("404 Not Found")
                    : TScriptedHttpServer::Answer("200 OK", pairs,
                                                  "Content-Type: text/plain; charset=UTF-8\r\n"));
        TScriptedReply reply;
        reply.parts.append({TScriptedHttpServer::TranslationPage(German(RequestText(request))), 0});
        return reply;
    };
}

const QByteArray ApertiumPairs = "en|es apertium\nen|ca apertium\n*|* pseudo\n";

} // namespace

class TKeysTest : public QObject
{
    Q_OBJECT

    std::optional<TFreshMemory> FMemory;

private slots:
    void init()
    {
        qputenv("QUILLBRIDGE_SERVICE", "127.0.0.1:1");
        FMemory.emplace();
    }
    void cleanup() { FMemory.reset(); }

    void focusKeys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("to");
        const QString source = u"seSource"_s, destination = u"seDestination"_s;
        QTest::newRow("source editor to source language")
            << source << QKeySequence(u"Alt+S"_s) << u"cbSourceLanguage"_s;
        QTest::newRow("source editor to destination language")
            << source << QKeySequence(u"Alt+D"_s) << u"cbDestinationLanguage"_s;
        QTest::newRow("destination editor to source language")
            << destination << QKeySequence(u"Alt+S"_s) << u"cbSourceLanguage"_s;
        QTest::newRow("destination editor to source search")
            << destination << QKeySequence(u"Alt+3"_s) << u"edtSourceSearch"_s;
        QTest::newRow("source editor to destination search")
            << source << QKeySequence(u"Alt+4"_s) << u"edtDestinationSearch"_s;
        QTest::newRow("source editor to destination editor")
            << source << QKeySequence(u"Alt+2"_s) << destination;
        QTest::newRow("destination language to source editor")
            << u"cbDestinationLanguage"_s << QKeySequence(u"Alt+1"_s) << source;
        QTest::newRow("source search to destination editor")
            << u"edtSourceSearch"_s << QKeySequence(u"Alt+2"_s) << destination;
        QTest::newRow("F6 from the source editor")
            << source << QKeySequence(u"F6"_s) << destination;
        QTest::newRow("F6 from the destination editor")
            << destination << QKeySequence(u"F6"_s) << source;
        QTest::newRow("Shift+F6 from the destination search")
            << u"edtDestinationSearch"_s << QKeySequence(u"Shift+F6"_s) << u"edtSourceSearch"_s;
        QTest::newRow("F6 from the source language")
            << u"cbSourceLanguage"_s << QKeySequence(u"F6"_s) << u"cbDestinationLanguage"_s;
        // Ctrl+F keeps its way from an editor to the search box under it.
        QTest::newRow("Ctrl+F in the destination editor")
            << destination << QKeySequence(u"Ctrl+F"_s) << u"edtDestinationSearch"_s;
    }

    // Each control is reached by its key from the others, the editors included (where Tab types
    // a tab character and so cannot move the focus).
    void focusKeys()
    {
        QFETCH(QString, from);
        QFETCH(QKeySequence, key);
        QFETCH(QString, to);
        const auto window = ShowMainWindow();
        auto* start = window->findChild<QWidget*>(from);
        auto* target = window->findChild<QWidget*>(to);
        QVERIFY(start && target);
        window->seSource->setText(u"msgid \"a\"\nmsgstr \"\"\n"_s);
        start->setFocus();
        QTRY_VERIFY(HasFocus(start));
        const QString sourceText = window->seSource->text();
        QTest::keySequence(QApplication::focusWidget(), key);
        QVERIFY2(HasFocus(target), qPrintable(QApplication::focusWidget()->objectName()));
        // The key typed nothing on its way.
        QCOMPARE(window->seSource->text(), sourceText);
        QVERIFY(window->seDestination->IsTextEmpty());
        QVERIFY(window->edtSourceSearch->text().isEmpty());
        QVERIFY(window->edtDestinationSearch->text().isEmpty());
    }

    void tabStaysATabInTheEditors()
    {
        const auto window = ShowMainWindow();
        for (TPoEditor* editor : {window->seSource, window->seDestination}) {
            editor->setFocus();
            QTRY_VERIFY(HasFocus(editor));
            QTest::keyClicks(editor, u"msgid"_s);
            QTest::keyClick(editor, Qt::Key_Tab);
            QVERIFY(HasFocus(editor));
            QCOMPARE(editor->text(), u"msgid\t"_s);
        }
    }

    // The focus keys and the shortcuts list's key are the window's own: the editor component
    // binds none of them (its binding would take the key in an editor), and no menu of the bar
    // has them as its mnemonic.
    void focusKeysTakeNoOtherBinding()
    {
        const auto window = ShowMainWindow();
        QSet<QKeySequence> barMnemonics;
        for (const QAction* menu : window->menuBar()->actions())
            barMnemonics.insert(QKeySequence::mnemonic(menu->text()));
        for (const QAction* action :
             {window->actSourceEditorFocus, window->actDestinationEditorFocus,
              window->actSourceSearchFocus, window->actDestinationSearchFocus,
              window->actSourceLanguageFocus, window->actDestinationLanguageFocus,
              window->actOtherSide, window->actKeyboardShortcuts}) {
            QVERIFY(action);
            for (const QKeySequence& key : action->shortcuts()) {
                QVERIFY2(!barMnemonics.contains(key), qPrintable(key.toString()));
                for (TPoEditor* editor : {window->seSource, window->seDestination})
                    QVERIFY2(!editor->standardCommands()->boundTo(key[0].toCombined()),
                             qPrintable(key.toString()));
            }
        }
    }

    // A walk over every action of the window, so that a command added later is held to it too:
    // each has a shortcut, or a menu shows it with a mnemonic.
    void everyCommandHasAKey()
    {
        const auto window = ShowMainWindow();
        for (const QAction* action : Commands(*window)) {
            const bool shortcut = !action->shortcuts().isEmpty();
            const bool mnemonic =
                InAMenu(*action) && !QKeySequence::mnemonic(action->text()).isEmpty();
            QVERIFY2(shortcut || mnemonic,
                     qPrintable(action->objectName() + u" "_s + action->text() + u" in "_s +
                                QString::fromLatin1(action->parent()->metaObject()->className()) +
                                u" "_s + action->parent()->objectName()));
        }
    }

    // Within the menu bar and within each menu, every entry has a mnemonic and no two share one.
    void menuMnemonicsUnique()
    {
        const auto window = ShowMainWindow();
        QList<const QWidget*> menus{window->menuBar()};
        for (const QMenu* menu : window->findChildren<QMenu*>())
            menus += menu;
        for (const QWidget* menu : menus) {
            QSet<QKeySequence> seen;
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
                QVERIFY2(!mnemonic.isEmpty(), qPrintable(action->text()));
                QVERIFY2(!seen.contains(mnemonic), qPrintable(action->text()));
                seen.insert(mnemonic);
            }
        }
    }

    // No key is taken by two commands that work in the whole window.
    void windowKeysUnique()
    {
        const auto window = ShowMainWindow();
        QMap<QKeySequence, QString> owners;
        for (const QAction* action : Commands(*window)) {
            if (action->shortcutContext() != Qt::WindowShortcut &&
                action->shortcutContext() != Qt::ApplicationShortcut)
                continue;
            for (const QKeySequence& key : action->shortcuts()) {
                QVERIFY2(!owners.contains(key), qPrintable(key.toString() + u" "_s + owners[key] +
                                                           u" "_s + action->objectName()));
                owners.insert(key, action->objectName());
            }
        }
    }

    // Help > Keyboard shortcuts, by F1 from an editor, lists every command with its keys: the
    // menus' under their menus, the others under "Keys alone", a command added just before
    // included. Esc closes it.
    void shortcutsListEveryCommand()
    {
        const auto window = ShowMainWindow();
        QCOMPARE(window->miHelp->actions().value(0), window->actKeyboardShortcuts);
        QCOMPARE(window->actKeyboardShortcuts->text(), u"&Keyboard shortcuts"_s);
        QAction* added = window->miHelp->addAction(u"&Added later"_s);
        added->setShortcut(QKeySequence(u"Ctrl+F12"_s));
        window->seDestination->setFocus();
        QTRY_VERIFY(HasFocus(window->seDestination));

        const std::optional<TListed> listed = ReadShortcutsList();
        QVERIFY(listed);
        // Back where it was when the window is active again.
        QCOMPARE(window->focusWidget(), window->seDestination);
        for (const QAction* action : Commands(*window)) {
            if (!listed->Keys.contains(action)) {
                // Only a catch that does nothing goes unlisted.
                QCOMPARE(action, window->actSaveKeysIgnored);
                continue;
            }
            const QString keys = listed->Keys.value(action);
            if (!action->shortcut().isEmpty())
                QVERIFY2(keys.startsWith(action->shortcut().toString(QKeySequence::NativeText)),
                         qPrintable(action->objectName() + u": "_s + keys));
            else
                QVERIFY2(!keys.isEmpty(), qPrintable(action->objectName()));
            QCOMPARE(listed->Groups.value(action) == TfrmShortcuts::KeysAloneTitle(),
                     !InAMenu(*action));
        }
        QCOMPARE(listed->Keys.value(added), u"Ctrl+F12"_s);
        QCOMPARE(listed->Groups.value(added), u"Help"_s);
        // A command without a key of its own is reached through its menus' mnemonics.
        QCOMPARE(listed->Keys.value(window->actIntelligentAction1), u"Alt+C, I"_s);
        QCOMPARE(listed->Keys.value(window->actSaveSourceAs), u"Ctrl+Shift+S"_s);
        QCOMPARE(listed->Keys.value(window->FileExit1), u"Alt+F, X"_s);
        // The keys alone in words; the variants with further modifiers are not repeated.
        QCOMPARE(listed->Texts.value(window->actSourceSearch), u"Search the source"_s);
        QCOMPARE(listed->Keys.value(window->actSourceSearch), u"F3"_s);
        QCOMPARE(listed->Keys.value(window->actSaveDestination), u"Ctrl+S"_s);
        QCOMPARE(listed->Keys.value(window->actZoomIn), u"Ctrl++, Ctrl+="_s);
        QCOMPARE(listed->Keys.value(window->actDestinationSearchEnter), u"Return, Enter"_s);
        QCOMPARE(listed->Keys.value(window->actOtherSide), u"F6"_s);
        QVERIFY(!listed->Texts.value(window->actZoomOut).isEmpty());
    }

    // The languages that the page translates with a real engine from the source language carry
    // a mark and the engine's name; their texts stay the languages' names.
    void engineMarksOnTheDestinationList()
    {
        TScriptedHttpServer server(ServicePage(ApertiumPairs));
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        QTRY_VERIFY(window->EnginePairs().Known());
        QVERIFY(server.Requests().value(0).startsWith("GET /pairs "));
        QComboBox* list = window->cbDestinationLanguage;
        const int spanish = list->findText(u"Spanish"_s);
        const int catalan = list->findText(u"Catalan"_s);
        const int german = list->findText(u"German"_s);
        QVERIFY(spanish >= 0 && catalan >= 0 && german >= 0);
        const auto marked = [list](int item) {
            return !list->itemData(item, Qt::DecorationRole).value<QIcon>().isNull();
        };
        QTRY_VERIFY(marked(spanish));
        QVERIFY(marked(catalan));
        QVERIFY(!marked(german));
        QVERIFY2(list->itemData(spanish, Qt::ToolTipRole).toString().contains(u"Apertium"_s),
                 qPrintable(list->itemData(spanish, Qt::ToolTipRole).toString()));
        QVERIFY(list->itemData(german, Qt::ToolTipRole).toString().isEmpty());
        QCOMPARE(list->itemText(spanish), u"Spanish"_s);
        int count = 0;
        for (int item = 0; item < list->count(); ++item)
            count += marked(item) ? 1 : 0;
        QCOMPARE(count, 2);

        // From German nothing has an engine; back in English the marks return.
        window->cbSourceLanguage->setCurrentIndex(window->cbSourceLanguage->findText(u"German"_s));
        QVERIFY(!marked(spanish));
        window->cbSourceLanguage->setCurrentIndex(window->cbSourceLanguage->findText(u"English"_s));
        QVERIFY(marked(spanish));
    }

    // A service that comes up after the window: the user's next choice of a language asks again.
    void pairsAskedAgainWhenALanguageIsChosen()
    {
        TScriptedHttpServer server(ServicePage(ApertiumPairs), TScriptedHttpServer::Refusing);
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        QVERIFY(!window->EnginePairs().Known());
        server.Listen();
        QComboBox* list = window->cbDestinationLanguage;
        const int spanish = list->findText(u"Spanish"_s);
        // A question still on its way is not asked twice, so the choice is made until one goes.
        QTRY_VERIFY((emit list->activated(spanish), window->EnginePairs().Known()));
        QVERIFY(!list->itemData(spanish, Qt::DecorationRole).value<QIcon>().isNull());
    }

    void pseudoLocalisationQuestion_data()
    {
        QTest::addColumn<QByteArray>("pairs");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("runs");
        QTest::newRow("pseudo only, No")
            << ApertiumPairs << u"German"_s << QMessageBox::No << true << false;
        QTest::newRow("pseudo only, Yes")
            << ApertiumPairs << u"German"_s << QMessageBox::Yes << true << true;
        QTest::newRow("engine: nothing asked")
            << ApertiumPairs << u"Spanish"_s << QMessageBox::No << false << true;
        QTest::newRow("pairs unknown: nothing asked")
            << QByteArray() << u"German"_s << QMessageBox::No << false << true;
    }

    // F9 towards a language that the page only pseudo-localises says so first; No (the default)
    // leaves everything as it was, Yes runs.
    void pseudoLocalisationQuestion()
    {
        QFETCH(QByteArray, pairs);
        QFETCH(QString, destination);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, asked);
        QFETCH(bool, runs);
        TScriptedHttpServer server(ServicePage(pairs));
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        QTemporaryDir folder;
        const QString file = folder.filePath(u"three.po"_s);
        WriteFile(file, ThreeMessages);
        window->FileOpen1Accept(file);
        window->cbDestinationLanguage->setCurrentIndex(
            window->cbDestinationLanguage->findText(destination));
        QTRY_VERIFY(server.RequestCount() >= 1);
        QTRY_COMPARE(window->EnginePairs().Known(), !pairs.isEmpty());

        TMessageBoxWatcher boxes;
        boxes.Answers.insert(u"PseudoQuestion"_s, answer);
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        boxes.WhileShown = [&defaultButton] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                defaultButton = box->standardButton(box->defaultButton());
        };
        QTest::keyClick(window.get(), Qt::Key_F9);
        QVERIFY(WaitForRunEnd(*window));
        QCOMPARE(boxes.Seen.Count, asked ? 1 : 0);
        if (asked) {
            QCOMPARE(boxes.Seen.Text, u"No offline engine for English → %1: the run will "
                                      "pseudo-localise. Continue?"_s.arg(destination));
            QCOMPARE(boxes.Seen.Icon, QMessageBox::Question);
            QCOMPARE(boxes.Seen.Buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(defaultButton, QMessageBox::No);
        }
        QCOMPARE(PageRequestCount(server), runs ? 3 : 0);
        QCOMPARE(window->seDestination->IsTextEmpty(), !runs);
    }
};

int RunKeysTest(int argc, char** argv)
{
    TKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keys.moc"
