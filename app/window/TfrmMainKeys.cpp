// SPDX-License-Identifier: GPL-3.0-or-later
// The window from the keyboard alone: keys that bring the focus to each control (the editors
// keep Tab for a tab character, so focus cannot leave them by Tab), the words the shortcuts list
// gives the commands of keys alone, Help > Keyboard shortcuts; and which destination languages
// a real engine translates, asked of the page before a run.

#include "translation/EngineMark.h"
#include "translation/EnginePairs.h"
#include "window/TfrmMain.h"
#include "window/TfrmShortcuts.h"
#include "window/TIcons.h"
#include "window/TPoEditor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

namespace {

// A key-only command that works wherever the focus is in the window.
QAction* MakeFocusKey(QWidget* window, const QString& name, const QString& text,
                      const QList<QKeySequence>& keys)
{
    auto* action = new QAction(text, window);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}

bool IsIn(const QWidget* focus, const QWidget* control)
{
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

void TfrmMain::CreateFocusKeys()
{
    // Alt with a digit or a letter that no menu of the bar takes (File, View, Go, Translation,
    // Configuration, Help) and that the editor component binds to nothing; F6 is the usual key
    // for the next pane of a window.
    struct TFocusKey
    {
        QAction*& Action;
        const char* Name;
        const char* Text;
        QKeySequence Key;
        QWidget* Control;
        // A box says its key in its tool tip, since no label underlines it.
        const char* Tip;
    };
    for (const TFocusKey& key : {
             TFocusKey{actSourceEditorFocus, "actSourceEditorFocus",
                       QT_TR_NOOP("Go to the source editor"), QKeySequence(Qt::ALT | Qt::Key_1),
                       seSource, nullptr},
             TFocusKey{actDestinationEditorFocus, "actDestinationEditorFocus",
                       QT_TR_NOOP("Go to the destination editor"),
                       QKeySequence(Qt::ALT | Qt::Key_2), seDestination, nullptr},
             TFocusKey{actSourceSearchFocus, "actSourceSearchFocus",
                       QT_TR_NOOP("Go to the source's search box"),
                       QKeySequence(Qt::ALT | Qt::Key_3), edtSourceSearch,
                       QT_TR_NOOP("Search the source")},
             TFocusKey{actDestinationSearchFocus, "actDestinationSearchFocus",
                       QT_TR_NOOP("Go to the destination's search box"),
                       QKeySequence(Qt::ALT | Qt::Key_4), edtDestinationSearch,
                       QT_TR_NOOP("Search the destination")},
             TFocusKey{actSourceLanguageFocus, "actSourceLanguageFocus",
                       QT_TR_NOOP("Go to the source language"), QKeySequence(Qt::ALT | Qt::Key_S),
                       cbSourceLanguage, QT_TR_NOOP("Source language")},
             TFocusKey{actDestinationLanguageFocus, "actDestinationLanguageFocus",
                       QT_TR_NOOP("Go to the destination language"),
                       QKeySequence(Qt::ALT | Qt::Key_D), cbDestinationLanguage,
                       QT_TR_NOOP("Destination language")},
         }) {
        key.Action = MakeFocusKey(this, QString::fromLatin1(key.Name), tr(key.Text), {key.Key});
        QWidget* control = key.Control;
        connect(key.Action, &QAction::triggered, control,
                [control] { control->setFocus(Qt::ShortcutFocusReason); });
        if (key.Tip)
            control->setToolTip(QStringLiteral("%1 (%2)").arg(
                tr(key.Tip), key.Key.toString(QKeySequence::NativeText)));
    }
    actOtherSide = MakeFocusKey(this, QStringLiteral("actOtherSide"),
                                tr("Go to the same place on the other side"),
                                {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    connect(actOtherSide, &QAction::triggered, this, &TfrmMain::GoToOtherSide);
}

void TfrmMain::GoToOtherSide()
{
    const QWidget* focus = QApplication::focusWidget();
    for (const auto& [left, right] : std::initializer_list<std::pair<QWidget*, QWidget*>>{
             {seSource, seDestination},
             {edtSourceSearch, edtDestinationSearch},
             {cbSourceLanguage, cbDestinationLanguage},
             {TntBitBtn1, TntBitBtn2}}) {
        if (IsIn(focus, left) || IsIn(focus, right)) {
            (IsIn(focus, left) ? right : left)->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    seSource->setFocus(Qt::ShortcutFocusReason);
}

void TfrmMain::NameKeyCommands()
{
    // The commands that no menu shows are listed in Help > Keyboard shortcuts by these words.
    actZoomIn->setText(tr("Zoom in (both editors)"));
    actZoomOut->setText(tr("Zoom out (both editors)"));
    actZoomReset->setText(tr("Normal size (both editors)"));
    actSourceSearchEnter->setText(tr("Search the source (in its search box)"));
    actDestinationSearchEnter->setText(tr("Search the destination (in its search box)"));
    actSourceGoToSearch->setText(tr("From the source editor to its search box"));
    actDestinationGoToSearch->setText(tr("From the destination editor to its search box"));
    // The search buttons have no caption; their tool tip "Search" does not say which side.
    TfrmShortcuts::SetListText(*actSourceSearch, tr("Search the source"));
    TfrmShortcuts::SetListText(*actDestinationSearch, tr("Search the destination"));
}

void TfrmMain::actKeyboardShortcutsExecute()
{
    // Made from the actions as they are now; freed when it closes, also on failure.
    const auto shortcuts = std::make_unique<TfrmShortcuts>(*this, this);
    shortcuts->exec();
}

void TfrmMain::ShowEnginePairs(const TEnginePairs& pairs)
{
    Q_UNUSED(pairs);
    MarkEngineLanguages();
}

void TfrmMain::MarkEngineLanguages()
{
    // The item texts stay the languages' names (the box is searched by them); the mark is the
    // Translate command's icon and the engine's name as its tool tip.
    // The status bar's list of the window's own service starts with the source's pairs too.
    ShowLocalService();
    const TEnginePairs& pairs = FSession->EnginePairs();
    const int source = cbSourceLanguage->currentIndex();
    const QIcon engineIcon = ProgramIcon(TIconIndex::Translate);
    for (int destination = 0; destination < cbDestinationLanguage->count(); ++destination) {
        const bool engine = pairs.For(source, destination) == TEnginePairs::TKind::Engine;
        cbDestinationLanguage->setItemData(destination, engine ? engineIcon : QIcon(),
                                           Qt::DecorationRole);
        const QString name = engine
                                 ? EngineName(TEngineMark{pairs.EngineFor(source, destination), {}},
                                              source, destination)
                                 : QString();
        cbDestinationLanguage->setItemData(destination, name.isEmpty() ? QVariant() : name,
                                           Qt::ToolTipRole);
    }
}

void TfrmMain::LanguageChosen()
{
    // The page may not have answered when the window was made (the service started later).
    if (!FSession->EnginePairs().Known())
        FSession->AskEnginePairs();
}

bool TfrmMain::ConfirmPseudoLocalisation()
{
    // A run from the memory alone sends nothing; towards a pair the page has not named, nothing
    // is known to say.
    const int source = cbSourceLanguage->currentIndex();
    const int destination = cbDestinationLanguage->currentIndex();
    if (actMemoryOnly->isChecked() ||
        FSession->EnginePairs().For(source, destination) != TEnginePairs::TKind::PseudoOnly)
        return true;
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                    PseudoLocalisationQuestion(source, destination),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("PseudoQuestion"));
    // Pseudo-localised text is no translation: Enter keeps the catalogue as it is.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
