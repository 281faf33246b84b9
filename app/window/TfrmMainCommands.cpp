#include "window/TErrorDisplay.h"
#include "window/TfrmAbout.h"
#include "window/TfrmMain.h"
#include "window/TIcons.h"
#include "window/TPoEditor.h"
#include "window/TSearch.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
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

} // namespace

void TfrmMain::Connect(QAction* action, void (TfrmMain::*handler)())
{
    // A command's message (a run's summary, a search's outcome) stays until the next command.
    connect(action, &QAction::triggered, this, [this, handler] {
        ShowStatusMessage(QString());
        RunCommand(this, [this, handler] { (this->*handler)(); });
    });
}

void TfrmMain::CreateActions()
{
    const int open = int(TIconIndex::Open), save = int(TIconIndex::Save);
    const int translate = int(TIconIndex::Translate), stop = int(TIconIndex::Stop);
    const int exit = int(TIconIndex::Exit), search = int(TIconIndex::Search);
    FileOpen1 = MakeAction(this, QStringLiteral("FileOpen1"), QStringLiteral("&Open..."),
                           QStringLiteral("Open|Opens an existing file"),
                           QKeySequence(Qt::CTRL | Qt::Key_O), open, true);
    actSaveSource = MakeAction(this, QStringLiteral("actSaveSource"), QStringLiteral("&Save"),
                               QStringLiteral("Save"), {}, save, false);
    actSaveDestination =
        MakeAction(this, QStringLiteral("actSaveDestination"), QStringLiteral("&Save"),
                   QStringLiteral("Save"), {}, save, false);
    actSaveSourceAs =
        MakeAction(this, QStringLiteral("actSaveSourceAs"), QStringLiteral("Save &As..."),
                   QStringLiteral("Save As|Saves the source under another name"), {}, -1, true);
    actSaveDestinationAs = MakeAction(
        this, QStringLiteral("actSaveDestinationAs"), QStringLiteral("Save &As..."),
        QStringLiteral("Save As|Saves the destination under another name"), {}, -1, true);
    FileExit1 = MakeAction(this, QStringLiteral("FileExit1"), QStringLiteral("E&xit"),
                           QStringLiteral("Exit|Quits the application"), {}, exit, true);
    actSourceSearch = MakeAction(this, QStringLiteral("actSourceSearch"), QString(),
                                 QStringLiteral("Search"), {}, search, true);
    actDestinationSearch = MakeAction(this, QStringLiteral("actDestinationSearch"), QString(),
                                      QStringLiteral("Search"), {}, search, true);
    actTranslate =
        MakeAction(this, QStringLiteral("actTranslate"), QStringLiteral("&Translate"),
                   QStringLiteral("Start translation"), QKeySequence(Qt::Key_F9), translate, false);
    actStop = MakeAction(this, QStringLiteral("actStop"), QStringLiteral("&Stop"),
                         QStringLiteral("Break translation"), QKeySequence(Qt::CTRL | Qt::Key_F9),
                         stop, false);
    actIntelligentAction1 =
        MakeAction(this, QStringLiteral("actIntelligentAction1"),
                   QStringLiteral("Use &intelligent translation"), QString(), {}, -1, true);
    actIntelligentAction1->setCheckable(true);
    actIntelligentAction1->setChecked(true);
    actKeepCode =
        MakeAction(this, QStringLiteral("actKeepCode"),
                   QStringLiteral("&Keep code and markup unchanged"), QString(), {}, -1, true);
    actKeepCode->setCheckable(true);
    actKeepCode->setChecked(true);
    actUntranslatedOnly =
        MakeAction(this, QStringLiteral("actUntranslatedOnly"),
                   QStringLiteral("&Skip already translated strings"), QString(), {}, -1, true);
    actUntranslatedOnly->setCheckable(true);
    actUntranslatedOnly->setChecked(false);
    actMarkFuzzy =
        MakeAction(this, QStringLiteral("actMarkFuzzy"),
                   QStringLiteral("Mark translations as &fuzzy"), QString(), {}, -1, true);
    actMarkFuzzy->setCheckable(true);
    actMarkFuzzy->setChecked(false);
    actAbout = MakeAction(this, QStringLiteral("actAbout"), QStringLiteral("&About..."), QString(),
                          {}, -1, true);
    for (QAction* action : {FileOpen1, actTranslate, actStop})
        addAction(action); // shortcuts work wherever the focus is in the window
    // Ctrl+S saves the side whose editor has the focus (see HandleKey); given to each save
    // command with that editor as its only place, the menus show it too.
    for (QAction* action : {actSaveSource, actSaveDestination}) {
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    for (QAction* action : {actSaveSourceAs, actSaveDestinationAs}) {
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        action->setShortcutContext(Qt::WidgetShortcut);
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
    Connect(actAbout, &TfrmMain::actAboutExecute);
}

void TfrmMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("TntToolBar4"));
    miFile = bar->addMenu(QStringLiteral("&File"));
    miSource = miFile->addMenu(QStringLiteral("&Source"));
    miSource->addAction(FileOpen1);
    miSource->addAction(actSaveSource);
    miSource->addAction(actSaveSourceAs);
    miDestination = miFile->addMenu(QStringLiteral("&Destination"));
    miDestination->addAction(actSaveDestination);
    miDestination->addAction(actSaveDestinationAs);
    miFile->addSeparator();
    miFile->addAction(FileExit1);
    miTranslation = bar->addMenu(QStringLiteral("&Translation"));
    miTranslation->addAction(actTranslate);
    miTranslation->addAction(actStop);
    miConfiguration = bar->addMenu(QStringLiteral("&Configuration"));
    miConfiguration->addAction(actIntelligentAction1);
    miConfiguration->addAction(actKeepCode);
    miConfiguration->addAction(actUntranslatedOnly);
    miConfiguration->addAction(actMarkFuzzy);
    miRequestsAtOnce = miConfiguration->addMenu(QStringLiteral("&Requests at once"));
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
    miHelp = bar->addMenu(QStringLiteral("&Help"));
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
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != this)
        return false;
    return HandleKey(target, static_cast<QKeyEvent&>(*event));
}

bool TfrmMain::HandleKey(QWidget* target, QKeyEvent& key)
{
    const bool ctrl = key.modifiers() & Qt::ControlModifier;
    if (HandleZoomKey(key))
        return true;
    auto inEditor = [target](TPoEditor* editor) {
        return target == editor || target == editor->viewport();
    };
    if (ctrl && key.key() == Qt::Key_S && (key.modifiers() & Qt::ShiftModifier)) {
        // Ctrl+Shift+S: Save As for the side whose editor has the focus.
        if (inEditor(seSource))
            actSaveSourceAs->trigger();
        else if (inEditor(seDestination))
            actSaveDestinationAs->trigger();
        return true;
    }
    if (ctrl && key.key() == Qt::Key_S) {
        // Each save command has Ctrl+S as its shortcut in its own editor (CreateActions), and
        // an enabled one takes the key there before this filter sees it. What comes here is
        // Ctrl+S with a further modifier, in an editor whose save is disabled, or elsewhere:
        // it saves the side whose editor has the focus when that side's save is enabled, and
        // is swallowed in any case, so that it types nothing.
        if (inEditor(seSource) && actSaveSource->isEnabled())
            actSaveSource->trigger();
        else if (inEditor(seDestination) && actSaveDestination->isEnabled())
            actSaveDestination->trigger();
        return true;
    }
    for (auto [editor, box, search] :
         {std::tuple(seSource, edtSourceSearch, actSourceSearch),
          std::tuple(seDestination, edtDestinationSearch, actDestinationSearch)}) {
        if (inEditor(editor)) {
            if (key.key() == Qt::Key_F3) {
                search->trigger();
                return true;
            }
            if (ctrl && key.key() == Qt::Key_F) {
                box->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        } else if (target == box && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
                                     key.key() == Qt::Key_F3)) {
            search->trigger();
            return true;
        }
    }
    return false;
}
