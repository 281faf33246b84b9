// SPDX-License-Identifier: GPL-3.0-or-later
// The review of a draft: the Go menu's moves from entry to entry, Accept translation and Revert,
// and the statistics of the destination in the status bar.

#include "window/TEditorEdits.h"
#include "window/TEditorEntries.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"
#include "window/TSearch.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// Edits come faster than a catalogue of a million lines is counted: the statistics follow
// once the typing pauses.
constexpr int StatisticsDelay = 300;

QAction* MakeReviewAction(TfrmMain* window, const QString& name, const QString& caption,
                          const QString& hint, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, window);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setShortcut(shortcut);
    // Wherever the focus is in the window: the command acts on the focused editor, or the
    // destination.
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}

void Beep()
{
    if (InformationBeep())
        InformationBeep()();
}

// Where the text of the msgstr on line starts: after its opening quote.
long TextStart(const TPoEditor& editor, int line)
{
    const long start = editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, long(line));
    // The keyword before the quote is ASCII, so its characters are its bytes.
    const qsizetype quote = editor.text(line).indexOf(u'"');
    return quote < 0 ? start : start + long(quote) + 1;
}

} // namespace

void TfrmMain::CreateReview()
{
    // Lokalize's keys: Ctrl+PgDown / Ctrl+PgUp for the fuzzy entries, Alt+PgDown / Alt+PgUp for
    // the untranslated ones; Shift added for either kind and the refused ones together. Ctrl+U
    // accepts, as in Lokalize and Poedit.
    actNextUntranslated =
        MakeReviewAction(this, QStringLiteral("actNextUntranslated"), tr("Next &untranslated"),
                         tr("Goes to the next entry without a translation"),
                         QKeySequence(Qt::ALT | Qt::Key_PageDown));
    actPreviousUntranslated = MakeReviewAction(
        this, QStringLiteral("actPreviousUntranslated"), tr("Previous u&ntranslated"),
        tr("Goes to the previous entry without a translation"),
        QKeySequence(Qt::ALT | Qt::Key_PageUp));
    actNextFuzzy = MakeReviewAction(this, QStringLiteral("actNextFuzzy"), tr("Next &fuzzy"),
                                    tr("Goes to the next fuzzy entry"),
                                    QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    actPreviousFuzzy = MakeReviewAction(
        this, QStringLiteral("actPreviousFuzzy"), tr("Previous fu&zzy"),
        tr("Goes to the previous fuzzy entry"), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    actNextNeedsWork =
        MakeReviewAction(this, QStringLiteral("actNextNeedsWork"), tr("Next needs &work"),
                         tr("Goes to the next entry that is untranslated, fuzzy or refused"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown));
    actPreviousNeedsWork =
        MakeReviewAction(this, QStringLiteral("actPreviousNeedsWork"), tr("Previous needs wor&k"),
                         tr("Goes to the previous entry that is untranslated, fuzzy or refused"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp));
    actAcceptTranslation = MakeReviewAction(
        this, QStringLiteral("actAcceptTranslation"), tr("&Accept translation"),
        tr("Takes the fuzzy flag off the entries at the caret or in the selection"),
        QKeySequence(Qt::CTRL | Qt::Key_U));
    actRevertTranslation = MakeReviewAction(
        this, QStringLiteral("actRevertTranslation"), tr("&Revert"),
        tr("Puts back the source's translation of the destination's entries at the "
           "caret or in the selection"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    const QList<QAction*> review{
        actNextUntranslated, actPreviousUntranslated, actNextFuzzy,         actPreviousFuzzy,
        actNextNeedsWork,    actPreviousNeedsWork,    actAcceptTranslation, actRevertTranslation};
    // The editor claims the keys its own map binds (Ctrl+PgUp and the like) before any shortcut.
    for (TPoEditor* editor : {seSource, seDestination})
        for (const QAction* action : review)
            editor->FreeKeys(action->shortcuts());

    Connect(actNextUntranslated, &TfrmMain::actNextUntranslatedExecute);
    Connect(actPreviousUntranslated, &TfrmMain::actPreviousUntranslatedExecute);
    Connect(actNextFuzzy, &TfrmMain::actNextFuzzyExecute);
    Connect(actPreviousFuzzy, &TfrmMain::actPreviousFuzzyExecute);
    Connect(actNextNeedsWork, &TfrmMain::actNextNeedsWorkExecute);
    Connect(actPreviousNeedsWork, &TfrmMain::actPreviousNeedsWorkExecute);
    Connect(actAcceptTranslation, &TfrmMain::actAcceptTranslationExecute);
    Connect(actRevertTranslation, &TfrmMain::actRevertTranslationExecute);

    // Between the menus of the files and of the run.
    QMenuBar* bar = menuBar();
    miGo = new QMenu(tr("&Go"), bar);
    miGo->setObjectName(QStringLiteral("miGo"));
    miGo->addAction(actNextUntranslated);
    miGo->addAction(actPreviousUntranslated);
    miGo->addSeparator();
    miGo->addAction(actNextFuzzy);
    miGo->addAction(actPreviousFuzzy);
    miGo->addSeparator();
    miGo->addAction(actNextNeedsWork);
    miGo->addAction(actPreviousNeedsWork);
    miEntry = new QMenu(tr("&Entry"), bar);
    miEntry->setObjectName(QStringLiteral("miEntry"));
    miEntry->addAction(actAcceptTranslation);
    miEntry->addAction(actRevertTranslation);
    bar->insertMenu(miTranslation->menuAction(), miGo);
    bar->insertMenu(miTranslation->menuAction(), miEntry);

    FSourceEntries = new TEditorEntries(*seSource);
    FDestinationEntries = new TEditorEntries(*seDestination);
    FStatisticsTimer = new QTimer(this);
    FStatisticsTimer->setSingleShot(true);
    FStatisticsTimer->setInterval(StatisticsDelay);
    connect(FStatisticsTimer, &QTimer::timeout, this, &TfrmMain::UpdateStatistics);
    for (TPoEditor* editor : {seSource, seDestination}) {
        connect(editor, &QsciScintilla::textChanged, FStatisticsTimer, qOverload<>(&QTimer::start));
        // A new text (opened, written by a run) is counted at once: it is one scan.
        connect(editor, &TPoEditor::TextReplaced, this, &TfrmMain::UpdateStatistics);
    }
}

void TfrmMain::actNextUntranslatedExecute()
{
    GoToEntry(TEntryWanted::Untranslated, true);
}

void TfrmMain::actPreviousUntranslatedExecute()
{
    GoToEntry(TEntryWanted::Untranslated, false);
}

void TfrmMain::actNextFuzzyExecute()
{
    GoToEntry(TEntryWanted::Fuzzy, true);
}

void TfrmMain::actPreviousFuzzyExecute()
{
    GoToEntry(TEntryWanted::Fuzzy, false);
}

void TfrmMain::actNextNeedsWorkExecute()
{
    GoToEntry(TEntryWanted::NeedsWork, true);
}

void TfrmMain::actPreviousNeedsWorkExecute()
{
    GoToEntry(TEntryWanted::NeedsWork, false);
}

TPoEditor& TfrmMain::ReviewEditor() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == seSource || seSource->isAncestorOf(focus)))
        return *seSource;
    return *seDestination;
}

TEditorEntries& TfrmMain::EntriesOf(const TPoEditor& editor)
{
    return &editor == seSource ? *FSourceEntries : *FDestinationEntries;
}

void TfrmMain::GoToEntry(TEntryWanted wanted, bool forward)
{
    TPoEditor& editor = ReviewEditor();
    TEditorEntries& entries = EntriesOf(editor);
    int line = 0, index = 0;
    editor.getCursorPosition(&line, &index);
    const int found = NextEntry(entries.Entries(), line, forward,
                                [&entries, wanted](const TCatalogueEntry& entry) {
                                    return entries.IsWanted(entry, wanted);
                                });
    // At the end the caret stays where it is, as a search that finds nothing leaves it.
    if (found < 0) {
        Beep();
        // Whole sentences, so that a translation can word each as its language needs.
        if (wanted == TEntryWanted::Untranslated)
            ShowCommandMessage(forward ? tr("No untranslated entry after the caret")
                                       : tr("No untranslated entry before the caret"));
        else if (wanted == TEntryWanted::Fuzzy)
            ShowCommandMessage(forward ? tr("No fuzzy entry after the caret")
                                       : tr("No fuzzy entry before the caret"));
        else
            ShowCommandMessage(forward ? tr("No entry that needs work after the caret")
                                       : tr("No entry that needs work before the caret"));
        return;
    }
    ShowEntryLine(editor, entries.Entries()[std::size_t(found)].Msgstr);
}

void TfrmMain::ShowEntryLine(TPoEditor& editor, int line)
{
    // The partner's caret goes to the paired line without moving its view; the link then
    // gives it the rows beside the editor's.
    TPoEditor& partner = &editor == seSource ? *seDestination : *seSource;
    const TLineMap& map = ScrollLink().LineMap();
    const int paired = std::clamp(&editor == seSource ? map.Destination(line) : map.Source(line), 0,
                                  std::max(partner.lines() - 1, 0));
    if (!partner.IsTextEmpty())
        partner.SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION, TextStart(partner, paired));

    const long firstVisible = editor.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = editor.SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    const long row = editor.SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, long(line));
    editor.SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION, TextStart(editor, line));
    // An entry out of view comes to the middle, with the lines around it, as a search's match
    // does.
    if (row < firstVisible || row >= firstVisible + onScreen)
        editor.SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE,
                             std::max(0L, row - onScreen / 2));
    editor.SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    ScrollLink().Align(editor);
}

void TfrmMain::actAcceptTranslationExecute()
{
    TPoEditor& editor = ReviewEditor();
    const auto [first, last] = SelectedLines(editor);
    const std::vector<TLineEdit> edits = AcceptEdits(editor.Utf8LinesView(), first, last);
    if (edits.empty()) {
        Beep();
        ShowCommandMessage(tr("No fuzzy entry at the caret or in the selection"));
        return;
    }
    ApplyLineEdits(editor, edits);
}

void TfrmMain::actRevertTranslationExecute()
{
    // Always the destination: the source is what it is reverted to. From the source, the
    // destination's lines paired with the caret's or the selection's.
    TPoEditor& editor = ReviewEditor();
    auto [first, last] = SelectedLines(editor);
    const TLineMap& map = ScrollLink().LineMap();
    if (&editor == seSource) {
        first = map.Destination(first);
        last = map.Destination(last);
    }
    const std::vector<TLineEdit> edits =
        RevertEdits(seSource->Utf8LinesView(), seDestination->Utf8LinesView(), map, first, last);
    if (edits.empty()) {
        Beep();
        ShowCommandMessage(tr("Nothing to revert: the entries there are as the source has them"));
        return;
    }
    ApplyLineEdits(*seDestination, edits);
}

void TfrmMain::UpdateStatistics()
{
    FStatisticsTimer->stop();
    // Before a run the destination is empty: the source's counts tell what there is to do.
    const bool source = seDestination->IsTextEmpty();
    if (source && seSource->IsTextEmpty()) {
        sbStatistics->clear();
        sbStatistics->setToolTip(QString());
        return;
    }
    const QString counts = StatisticsText(
        CountCatalogueEntries((source ? FSourceEntries : FDestinationEntries)->Entries()));
    sbStatistics->setText(source ? tr("Source: %1").arg(counts) : counts);
    sbStatistics->setToolTip(source ? tr("The source's entries, the header left out")
                                    : tr("The destination's entries, the header "
                                         "left out"));
}
