// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Languages.h"
#include "window/TErrorDisplay.h"
#include "window/TfrmAbout.h"
#include "window/TfrmMain.h"
#include "window/TfrmMemory.h"
#include "window/TIcons.h"
#include "window/TPoEditor.h"
#include "window/TSearch.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSplitter>

namespace {

// hint: "short|long" or just "short". The short hint is the tool tip; the long one is kept as
// the action's "What's this" text rather than a status tip, which would cover the progress
// panels of the status bar.
QAction* MakeAction(QObject* parent, const QString& name, const QString& caption,
                    const QString& hint, const QKeySequence& shortcut, int icon, bool enabled)
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(name);
    const qsizetype bar = hint.indexOf(u'|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    if (bar >= 0)
        action->setWhatsThis(hint.mid(bar + 1));
    action->setShortcut(shortcut);
    if (icon >= 0)
        action->setIcon(ProgramIcon(static_cast<TIconIndex>(icon)));
    action->setEnabled(enabled);
    return action;
}

// key alone and with every combination of the modifiers in extra added: a rule that holds "with
// or without modifier keys" holds for each of these sequences.
QList<QKeySequence> WithModifiers(QKeyCombination key, Qt::KeyboardModifiers extra)
{
    QList<QKeySequence> sequences{QKeySequence(key)};
    for (const Qt::KeyboardModifier modifier :
         {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        if (!(extra & modifier) || (key.keyboardModifiers() & modifier))
            continue;
        for (qsizetype i = 0, count = sequences.size(); i < count; ++i) {
            const QKeyCombination base = sequences[i][0];
            sequences +=
                QKeySequence(QKeyCombination(base.keyboardModifiers() | modifier, base.key()));
        }
    }
    return sequences;
}

// A command that only keys give: no menu or button shows it. With Qt::WindowShortcut it works
// wherever the focus is in owner's window; with a widget context only while the focus is in
// owner, or in another widget it is added to afterwards (or, for
// Qt::WidgetWithChildrenShortcut, in a child of one, such as an editor's viewport).
QAction* MakeKeyAction(QWidget* owner, const QString& name, const QList<QKeySequence>& keys,
                       Qt::ShortcutContext context)
{
    auto* action = new QAction(owner);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(context);
    owner->addAction(action);
    return action;
}

} // namespace

void TfrmMain::Connect(QAction* action, void (TfrmMain::*handler)())
{
    // A command's message (a search's outcome) stays until the next command; a run's summary
    // stays until the next run.
    connect(action, &QAction::triggered, this, [this, handler] {
        ShowCommandMessage(QString());
        RunCommand(this, [this, handler] { (this->*handler)(); });
    });
}

void TfrmMain::CreateActions()
{
    const int open = int(TIconIndex::Open), save = int(TIconIndex::Save);
    const int translate = int(TIconIndex::Translate), stop = int(TIconIndex::Stop);
    const int exit = int(TIconIndex::Exit), search = int(TIconIndex::Search);
    FileOpen1 = MakeAction(this, QStringLiteral("FileOpen1"), tr("&Open..."),
                           tr("Open|Opens an existing file"), QKeySequence(Qt::CTRL | Qt::Key_O),
                           open, true);
    actSaveSource =
        MakeAction(this, QStringLiteral("actSaveSource"), tr("&Save"), tr("Save"), {}, save, false);
    actSaveDestination = MakeAction(this, QStringLiteral("actSaveDestination"), tr("&Save"),
                                    tr("Save"), {}, save, false);
    actSaveSourceAs = MakeAction(this, QStringLiteral("actSaveSourceAs"), tr("Save &As..."),
                                 tr("Save As|Saves the source under another name"), {}, -1, true);
    actSaveDestinationAs =
        MakeAction(this, QStringLiteral("actSaveDestinationAs"), tr("Save &As..."),
                   tr("Save As|Saves the destination under another name"), {}, -1, true);
    FileExit1 = MakeAction(this, QStringLiteral("FileExit1"), tr("E&xit"),
                           tr("Exit|Quits the application"), {}, exit, true);
    actSourceSearch = MakeAction(this, QStringLiteral("actSourceSearch"), QString(), tr("Search"),
                                 {}, search, true);
    actDestinationSearch = MakeAction(this, QStringLiteral("actDestinationSearch"), QString(),
                                      tr("Search"), {}, search, true);
    actTranslate = MakeAction(this, QStringLiteral("actTranslate"), tr("&Translate"),
                              tr("Start translation"), QKeySequence(Qt::Key_F9), translate, false);
    actStop = MakeAction(this, QStringLiteral("actStop"), tr("&Stop"), tr("Break translation"),
                         QKeySequence(Qt::CTRL | Qt::Key_F9), stop, false);
    actIntelligentAction1 = MakeAction(this, QStringLiteral("actIntelligentAction1"),
                                       tr("Use &intelligent translation"), QString(), {}, -1, true);
    actIntelligentAction1->setCheckable(true);
    actIntelligentAction1->setChecked(true);
    actKeepCode = MakeAction(this, QStringLiteral("actKeepCode"),
                             tr("&Keep code and markup unchanged"), QString(), {}, -1, true);
    actKeepCode->setCheckable(true);
    actKeepCode->setChecked(true);
    actUntranslatedOnly =
        MakeAction(this, QStringLiteral("actUntranslatedOnly"),
                   tr("&Skip already translated strings"), QString(), {}, -1, true);
    actUntranslatedOnly->setCheckable(true);
    actUntranslatedOnly->setChecked(false);
    actMarkFuzzy = MakeAction(this, QStringLiteral("actMarkFuzzy"),
                              tr("Mark translations as &fuzzy"), QString(), {}, -1, true);
    actMarkFuzzy->setCheckable(true);
    actMarkFuzzy->setChecked(false);
    actMemoryOnly = MakeAction(this, QStringLiteral("actMemoryOnly"), tr("Fill from &memory only"),
                               tr("Fills the destination from the translation memory alone: "
                                  "nothing is sent"),
                               {}, -1, true);
    actMemoryOnly->setCheckable(true);
    actMemoryOnly->setChecked(false);
    actMemory = MakeAction(this, QStringLiteral("actMemory"), tr("Translation m&emory..."),
                           tr("Translation memory|The memory's files and settings"), {}, -1, true);
    actAbout =
        MakeAction(this, QStringLiteral("actAbout"), tr("&About..."), QString(), {}, -1, true);
    // F1 is the desktops' help key, and the editor component binds nothing to it (Ctrl+/, also
    // common for a list of shortcuts, moves the caret by word parts there).
    actKeyboardShortcuts =
        MakeAction(this, QStringLiteral("actKeyboardShortcuts"), tr("&Keyboard shortcuts"),
                   tr("Every command with its keys"), QKeySequence(Qt::Key_F1), -1, true);
    CreateWrapAction();
    for (QAction* action : {FileOpen1, actTranslate, actStop, actKeyboardShortcuts})
        addAction(action); // shortcuts work wherever the focus is in the window
    // Ctrl+S saves, and Ctrl+Shift+S saves under another name, the side whose editor has the
    // focus (CreateKeys adds each command to its editor); with any further modifier too. The
    // menus show the keys as well.
    for (QAction* action : {actSaveSource, actSaveDestination}) {
        action->setShortcuts(
            WithModifiers(Qt::CTRL | Qt::Key_S, Qt::AltModifier | Qt::MetaModifier));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    for (QAction* action : {actSaveSourceAs, actSaveDestinationAs}) {
        action->setShortcuts(
            WithModifiers(Qt::CTRL | Qt::SHIFT | Qt::Key_S, Qt::AltModifier | Qt::MetaModifier));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }

    Connect(FileOpen1, &TfrmMain::FileOpen1Execute);
    Connect(actSaveSource, &TfrmMain::actSaveSourceExecute);
    Connect(actSaveDestination, &TfrmMain::actSaveDestinationExecute);
    Connect(actSaveSourceAs, &TfrmMain::actSaveSourceAsExecute);
    Connect(actSaveDestinationAs, &TfrmMain::actSaveDestinationAsExecute);
    connect(FileExit1, &QAction::triggered, this, &QWidget::close);
    Connect(actSourceSearch, &TfrmMain::actSourceSearchExecute);
    Connect(actDestinationSearch, &TfrmMain::actDestinationSearchExecute);
    Connect(actTranslate, &TfrmMain::actTranslateExecute);
    Connect(actStop, &TfrmMain::actStopExecute);
    Connect(actMemory, &TfrmMain::actMemoryExecute);
    Connect(actAbout, &TfrmMain::actAboutExecute);
    Connect(actKeyboardShortcuts, &TfrmMain::actKeyboardShortcutsExecute);
}

void TfrmMain::CreateKeys()
{
    const Qt::KeyboardModifiers any =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const Qt::KeyboardModifiers further = any & ~Qt::ControlModifier;
    // Zoom, wherever the focus is in the window; the plus key without Shift is "=" on most
    // layouts. The editors zoom together (LinkZoom).
    actZoomIn = MakeKeyAction(this, QStringLiteral("actZoomIn"),
                              WithModifiers(Qt::CTRL | Qt::Key_Plus, further) +
                                  WithModifiers(Qt::CTRL | Qt::Key_Equal, further),
                              Qt::WindowShortcut);
    actZoomOut =
        MakeKeyAction(this, QStringLiteral("actZoomOut"),
                      WithModifiers(Qt::CTRL | Qt::Key_Minus, further), Qt::WindowShortcut);
    actZoomReset = MakeKeyAction(this, QStringLiteral("actZoomReset"),
                                 WithModifiers(Qt::CTRL | Qt::Key_0, further), Qt::WindowShortcut);
    connect(actZoomIn, &QAction::triggered, this, [this] { ZoomEditors(1); });
    connect(actZoomOut, &QAction::triggered, this, [this] { ZoomEditors(-1); });
    connect(actZoomReset, &QAction::triggered, this, &TfrmMain::ResetZoom);

    // Ctrl+S and Ctrl+Shift+S save only in an editor: in a search box or a language box, where
    // the box would take the letter for its own, they do nothing.
    const QList<QKeySequence> saveKeys =
        WithModifiers(Qt::CTRL | Qt::Key_S, Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    actSaveKeysIgnored = MakeKeyAction(cbSourceLanguage, QStringLiteral("actSaveKeysIgnored"),
                                       saveKeys, Qt::WidgetShortcut);
    for (QWidget* box : std::initializer_list<QWidget*>{cbDestinationLanguage, edtSourceSearch,
                                                        edtDestinationSearch})
        box->addAction(actSaveKeysIgnored);

    // Each side's keys work in its own editor and search box only.
    struct TSide
    {
        TPoEditor* Editor;
        QLineEdit* Box;
        QAction* Search;
        QAction* Save;
        QAction* SaveAs;
        QAction*& SearchEnter;
        QAction*& GoToSearch;
        QString Name;
    };
    for (const TSide& side :
         {TSide{seSource, edtSourceSearch, actSourceSearch, actSaveSource, actSaveSourceAs,
                actSourceSearchEnter, actSourceGoToSearch, QStringLiteral("Source")},
          TSide{seDestination, edtDestinationSearch, actDestinationSearch, actSaveDestination,
                actSaveDestinationAs, actDestinationSearchEnter, actDestinationGoToSearch,
                QStringLiteral("Destination")}}) {
        side.Editor->addAction(side.Save);
        side.Editor->addAction(side.SaveAs);
        // F3, with or without modifier keys, runs the side's search in the editor and in the
        // search box, where the focus stays: the search command's own key there.
        side.Search->setShortcuts(WithModifiers(QKeyCombination(Qt::Key_F3), any));
        side.Search->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        side.Editor->addAction(side.Search);
        side.Box->addAction(side.Search);
        // Enter in the search box runs it too, and types nothing.
        side.SearchEnter =
            MakeKeyAction(side.Box, QStringLiteral("act%1SearchEnter").arg(side.Name),
                          WithModifiers(QKeyCombination(Qt::Key_Return), any) +
                              WithModifiers(QKeyCombination(Qt::Key_Enter), any),
                          Qt::WidgetShortcut);
        // Ctrl+F, also with further modifiers, moves from the editor to its search box.
        side.GoToSearch = MakeKeyAction(
            side.Editor, QStringLiteral("act%1GoToSearch").arg(side.Name),
            WithModifiers(Qt::CTRL | Qt::Key_F, further), Qt::WidgetWithChildrenShortcut);
        QAction* search = side.Search;
        QLineEdit* box = side.Box;
        connect(side.SearchEnter, &QAction::triggered, search, &QAction::trigger);
        connect(side.GoToSearch, &QAction::triggered, box,
                [box] { box->setFocus(Qt::ShortcutFocusReason); });
    }
    CreateFocusKeys();
    NameKeyCommands();
}

void TfrmMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("TntToolBar4"));
    miFile = bar->addMenu(tr("&File"));
    miSource = miFile->addMenu(tr("&Source"));
    miSource->addAction(FileOpen1);
    miSource->addAction(actSaveSource);
    miSource->addAction(actSaveSourceAs);
    miDestination = miFile->addMenu(tr("&Destination"));
    miDestination->addAction(actSaveDestination);
    miDestination->addAction(actSaveDestinationAs);
    miFile->addSeparator();
    miFile->addAction(FileExit1);
    miView = bar->addMenu(tr("&View"));
    miView->addAction(actWrapLines);
    miTranslation = bar->addMenu(tr("&Translation"));
    miTranslation->addAction(actTranslate);
    miTranslation->addAction(actStop);
    CreateReview();
    miConfiguration = bar->addMenu(tr("&Configuration"));
    miConfiguration->addAction(actIntelligentAction1);
    miConfiguration->addAction(actKeepCode);
    miConfiguration->addAction(actUntranslatedOnly);
    miConfiguration->addAction(actMarkFuzzy);
    miConfiguration->addAction(actMemoryOnly);
    miRequestsAtOnce = miConfiguration->addMenu(tr("&Requests at once"));
    agRequestsAtOnce = new QActionGroup(this);
    agRequestsAtOnce->setExclusive(true);
    for (const int requests : {1, 2, 4, 8}) {
        QAction* choice = miRequestsAtOnce->addAction(u'&' + QString::number(requests));
        choice->setObjectName(QStringLiteral("actRequestsAtOnce%1").arg(requests));
        choice->setCheckable(true);
        choice->setChecked(requests == 1);
        choice->setData(requests);
        agRequestsAtOnce->addAction(choice);
    }
    miConfiguration->addSeparator();
    miConfiguration->addAction(actMemory);
    miHelp = bar->addMenu(tr("&Help"));
    miHelp->addAction(actKeyboardShortcuts);
    miHelp->addAction(actAbout);
}

void TfrmMain::seSourceChange()
{
    FSession->SourceEdited(seSource->IsTextEmpty());
}

void TfrmMain::seDestinationChange()
{
    FSession->DestinationEdited(seDestination->IsTextEmpty());
}

void TfrmMain::actSourceSearchExecute()
{
    ShowSearchOutcome(*edtSourceSearch, FindNext(*seSource, edtSourceSearch->text()));
}

void TfrmMain::actDestinationSearchExecute()
{
    ShowSearchOutcome(*edtDestinationSearch,
                      FindNext(*seDestination, edtDestinationSearch->text()));
}

void TfrmMain::actMemoryExecute()
{
    // Files added are in the languages the window translates between now.
    // The memory in use follows the dialog's team memory URL as it changes.
    TfrmMemory dialog(
        [this]() -> TTranslationMemory& { return FSession->Memory(); }, FMemorySettings,
        QString::fromLatin1(LanguageGettextCode(cbSourceLanguage->currentIndex())),
        QString::fromLatin1(LanguageGettextCode(cbDestinationLanguage->currentIndex())), this);
    dialog.exec();
    // The runs go on without it until it answers again: the status bar says so meanwhile.
    if (const QString problem = FSession->TeamMemoryProblem(); !problem.isEmpty())
        ShowStatusMessage(problem);
}

void TfrmMain::actAboutExecute()
{
    // Created without an owner for this one showing, freed when it closes, also on failure.
    const auto about = std::make_unique<TfrmAbout>();
    about->exec();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TntSplitter1 && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            SplitEvenly();
        return false;
    }
    // A catalogue dragged onto an editor opens as the source rather than going into its text.
    const QEvent::Type type = event->type();
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
        (watched == seSource->viewport() || watched == seDestination->viewport())) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!IsDroppedCatalogue(drop->mimeData()))
            return false;
        if (type == QEvent::Drop)
            dropEvent(drop);
        else
            drop->acceptProposedAction();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
