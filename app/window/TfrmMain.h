// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/LocalService.h"
#include "session/Session.h"

#include <memory>
#include <QElapsedTimer>
#include <QMainWindow>

class QAction;
class QActionGroup;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMimeData;
class QMenu;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TPoEditor;
class QTimer;
class TEditorEntries;
class TReviewMargin;
class TScrollLink;
struct TCatalogueProblem;
enum class TEntryWanted;
enum class TSearchOutcome;

// The main window: owns the editors and the session (documents and run) for the program's
// lifetime, and offers every command through actions bound to the menu, the tool bars and
// shortcuts. What a command does and which commands are enabled is the session's to decide.
//
// Components and handlers are public, in the way of a form: the tests drive them directly.
class TfrmMain : public QMainWindow, private TSessionHost
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    // The window of the program: when QUILLBRIDGE_SERVICE is not set and nothing answers on
    // localService's default page, it starts the service localService names and uses it until
    // it closes (TfrmMainService.cpp).
    explicit TfrmMain(const TLocalServiceSetting& localService, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Commands.
    QAction* FileOpen1 = nullptr;
    QAction* actSaveSource = nullptr;
    QAction* actSaveDestination = nullptr;
    QAction* actSaveSourceAs = nullptr;
    QAction* actSaveDestinationAs = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* actSourceSearch = nullptr;
    QAction* actDestinationSearch = nullptr;
    QAction* actTranslate = nullptr;
    QAction* actStop = nullptr;
    QAction* actIntelligentAction1 = nullptr;
    QAction* actKeepCode = nullptr;
    QAction* actUntranslatedOnly = nullptr;
    QAction* actMarkFuzzy = nullptr;
    // "Fill from memory only" (unchecked at start), and the Translation memory dialog.
    QAction* actMemoryOnly = nullptr;
    QAction* actMemory = nullptr;
    QAction* actAbout = nullptr;
    // The review (Go menu): next and previous untranslated, fuzzy and "needs work" entry in the
    // focused editor, both sides moving together; Accept translation takes the fuzzy flag off
    // the entries at the caret or in the selection, Revert puts back the source's msgstr.
    QAction* actNextUntranslated = nullptr;
    QAction* actPreviousUntranslated = nullptr;
    QAction* actNextFuzzy = nullptr;
    QAction* actPreviousFuzzy = nullptr;
    QAction* actNextNeedsWork = nullptr;
    QAction* actPreviousNeedsWork = nullptr;
    QAction* actAcceptTranslation = nullptr;
    QAction* actRevertTranslation = nullptr;
    // View > Wrap long lines (unchecked at start): both editors wrap, the pairing holds.
    QAction* actWrapLines = nullptr;
    // Help > Keyboard shortcuts: every command with its key.
    QAction* actKeyboardShortcuts = nullptr;
    // Keys alone that bring the focus to a control from anywhere in the window
    // (CreateFocusKeys): Alt+1 and Alt+2 the editors, Alt+3 and Alt+4 their search boxes, Alt+S
    // and Alt+D the language boxes; F6 (or Shift+F6) the same control on the other side.
    QAction* actSourceEditorFocus = nullptr;
    QAction* actDestinationEditorFocus = nullptr;
    QAction* actSourceSearchFocus = nullptr;
    QAction* actDestinationSearchFocus = nullptr;
    QAction* actSourceLanguageFocus = nullptr;
    QAction* actDestinationLanguageFocus = nullptr;
    QAction* actOtherSide = nullptr;
    // Commands of keys alone (CreateKeys): zoom in the whole window; in each editor Ctrl+F
    // moves to its search box; in each search box Enter searches (F3 there and in the editor is
    // the search command's own key); the save keys do nothing in the search and language boxes.
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actZoomReset = nullptr;
    QAction* actSourceSearchEnter = nullptr;
    QAction* actDestinationSearchEnter = nullptr;
    QAction* actSourceGoToSearch = nullptr;
    QAction* actDestinationGoToSearch = nullptr;
    QAction* actSaveKeysIgnored = nullptr;

    // Menus and tool bars.
    QMenu* miFile = nullptr;
    QMenu* miSource = nullptr;
    QMenu* miDestination = nullptr;
    QMenu* miTranslation = nullptr;
    QMenu* miConfiguration = nullptr;
    QMenu* miRequestsAtOnce = nullptr;
    // The exclusive choices of miRequestsAtOnce, each with its number as data.
    QActionGroup* agRequestsAtOnce = nullptr;
    QMenu* miGo = nullptr;
    // Accept translation and Revert.
    QMenu* miEntry = nullptr;
    QMenu* miView = nullptr;
    QMenu* miHelp = nullptr;
    QToolBar* TntToolBar3 = nullptr; // Translate, Stop
    QToolBar* TntToolBar1 = nullptr; // source side: Open, Save, language
    QToolBar* TntToolBar2 = nullptr; // destination side: Save, language

    // Client area.
    QWidget* TntPanel1 = nullptr;
    QSplitter* TntSplitter1 = nullptr;
    QWidget* pnlLeft = nullptr;
    QWidget* pnlRight = nullptr;
    QLabel* lblSourceTitle = nullptr;
    QLabel* lblDestinationTitle = nullptr;
    QComboBox* cbSourceLanguage = nullptr;
    QComboBox* cbDestinationLanguage = nullptr;
    TPoEditor* seSource = nullptr;
    TPoEditor* seDestination = nullptr;
    QWidget* pnl1 = nullptr;
    QWidget* pnl2 = nullptr;
    QLineEdit* edtSourceSearch = nullptr;
    QLineEdit* edtDestinationSearch = nullptr;
    QToolButton* TntBitBtn1 = nullptr;
    QToolButton* TntBitBtn2 = nullptr;

    // Status bar: panel 0 "Progress:", panel 1 the progress bar, panel 2 the estimate, panel 3
    // the run's message: its last failure while it goes on, its summary at its end, which stays
    // until the next run (or until another catalogue is opened).
    QStatusBar* sbStatus = nullptr;
    QLabel* sbStatusPanel0 = nullptr;
    QProgressBar* pbTranslate = nullptr;
    QLabel* sbStatusPanel2 = nullptr;
    QLabel* sbStatusMessage = nullptr;
    // What the last command had to say beside it (a search that passed the end or found
    // nothing), until the next command.
    QLabel* sbCommandMessage = nullptr;
    // At the right: which engine translated, as the translation page says.
    QLabel* sbEngine = nullptr;
    // The service the window started for itself, or why it could not.
    QLabel* sbService = nullptr;
    // The destination's "T translated · F fuzzy · U untranslated", kept up to date as it is
    // edited.
    QLabel* sbStatistics = nullptr;
    // What msgfmt -c said of the destination when it was last saved, when it found a problem.
    QLabel* sbCheck = nullptr;

    QFileDialog* TntSaveDialog1 = nullptr;

    // Command handlers; each runs behind the one error display when triggered.
    void FileOpen1Execute();
    void FileOpen1Accept(const QString& fileName);
    void actSaveSourceExecute();
    void actSaveDestinationExecute();
    void actSaveSourceAsExecute();
    void actSaveDestinationAsExecute();
    void actSourceSearchExecute();
    void actDestinationSearchExecute();
    void actTranslateExecute();
    void actStopExecute();
    void actMemoryExecute();
    void actAboutExecute();
    void actKeyboardShortcutsExecute();
    // The review (TfrmMainReview.cpp): each move acts on the focused editor (the destination
    // when neither has the focus) from its caret's line, and beeps at the end.
    void actNextUntranslatedExecute();
    void actPreviousUntranslatedExecute();
    void actNextFuzzyExecute();
    void actPreviousFuzzyExecute();
    void actNextNeedsWorkExecute();
    void actPreviousNeedsWorkExecute();
    void actAcceptTranslationExecute();
    void actRevertTranslationExecute();

    // The options a run is given, as the menus and the Translation memory dialog set them.
    TRunOptions Options() override;
    // The memory's settings as the dialog leaves them (Files nullopt: every file it holds).
    TMemoryOptions& MemorySettings() { return FMemorySettings; }

    // Both editors zoom together: steps in (positive) or out, or back to the normal size.
    void ZoomEditors(int steps);
    void ResetZoom();

    const TDocumentSession& Documents() const { return FSession->Documents(); }
    TTranslationRun& Run() { return FSession->Run(); }
    TTranslationMemory& Memory() { return FSession->Memory(); }
    TScrollLink& ScrollLink() { return *FScrollLink; }
    // What the page said of its engines, as the destination list marks them.
    const TEnginePairs& EnginePairs() const { return FSession->EnginePairs(); }
    // The service of the window's own, when it was given one to start; else nullptr.
    const TLocalService* LocalService() const { return FLocalService.get(); }
    // The review's marks of an editor (TfrmMainMarks.cpp), and the words of those on a line, one
    // mark a row, as hovering over the mark or its line shows them.
    TReviewMargin& MarginOf(const TPoEditor& editor) const;
    QString MarkTextAt(const TPoEditor& editor, int line) const;

    // Changes not yet saved (edits, or a destination refilled by a run), and edits made by hand
    // in the destination since it was last filled by a run or saved.
    TUnsavedStates Unsaved() const { return FSession->Unsaved(); }
    // Asks, document by document, whether to save changes that would be lost (Save, Discard,
    // Cancel); false when the user cancelled or a save did not happen.
    bool ConfirmDiscard();
    // Before a run refills the destination: asks as ConfirmDiscard does when it holds edits made
    // by hand.
    bool ConfirmReplaceDestination();
    // Before a run that would replace translations the source already has: asks whether to
    // (Replace, Keep them, Cancel). Replace or Keep them gives true, with keep set for Keep them.
    bool ConfirmReplaceTranslations(bool& keep);
    // Before a run towards a language that the page translates with pseudo-localisation alone:
    // asks whether to go on (Yes, No the default); false when the answer was No. Nothing is
    // asked when the page has not said, or when the run sends nothing (from the memory only).
    bool ConfirmPseudoLocalisation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A .po or .pot file dropped on the window opens as the source, as the Open command opens it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    static bool IsDroppedCatalogue(const QMimeData* data);

private:
    TfrmMain(const std::optional<TLocalServiceSetting>& localService, QWidget* parent);
    void TntFormCreate();
    // The window's own service (TfrmMainService.cpp): started when needed, told in sbService.
    void CreateServicePanel();
    void StartLocalService(const TLocalServiceSetting& setting);
    void LocalServiceChanged();
    void ShowLocalService();
    void StopLocalService();
    void CreateActions();
    void CreateKeys();
    // The keys that move the focus, and the words the shortcuts list gives the key-only commands
    // (TfrmMainKeys.cpp).
    void CreateFocusKeys();
    void GoToOtherSide();
    void NameKeyCommands();
    void CreateMenus();
    void CreateComponents();
    QWidget* CreateSidePanel(const QString& title, QLabel*& titleLabel, QToolBar*& toolBar,
                             QComboBox*& language, TPoEditor*& editor, QWidget*& strip,
                             QLineEdit*& search, QToolButton*& searchButton, QAction* searchAction,
                             const QString& side);
    void CreateStatusBar();
    void SplitEvenly();
    void Connect(QAction* action, void (TfrmMain::*handler)());
    bool AskToSave(bool TUnsavedStates::*unsaved, const QString& fileName, const QString& fallback,
                   QAction* save);

    // What the window shows of its state (TfrmMainView.cpp).
    void LinkZoom(TPoEditor& editor, TPoEditor& partner);
    // View > Wrap long lines (TfrmMainWrap.cpp).
    void CreateWrapAction();
    void WrapLongLines(bool wrap);
    void UpdateTitle();
    void ShowStatusMessage(const QString& text);
    void ShowSearchOutcome(QLineEdit& box, TSearchOutcome outcome);
    void ShowCommandMessage(const QString& text);

    // The review (TfrmMainReview.cpp): its commands, the Go and Entry menus, the statistics.
    void CreateReview();
    TPoEditor& ReviewEditor() const;
    TEditorEntries& EntriesOf(const TPoEditor& editor);
    void GoToEntry(TEntryWanted wanted, bool forward);
    // Puts editor's caret at the start of the text of the msgstr on line, brings it into view
    // and the partner to the paired line.
    void ShowEntryLine(TPoEditor& editor, int line);
    void UpdateStatistics();

    // The destination language becomes the one the opened source's header names, unless the
    // user has chosen one in cbDestinationLanguage or the header names none (a template).
    void FollowSourceLanguage();
    // The destination languages that a real engine translates from the source language carry
    // the Translate icon and the engine's name as their tool tip (TfrmMainKeys.cpp).
    void MarkEngineLanguages();
    // The user picked a language: the engines are asked for again when still unknown.
    void LanguageChosen();

    void seSourceChange();
    void seDestinationChange();
    // Writes the destination of a run into its editor, where the source stands (RefillDestination).
    void WriteDestination(const std::function<void(TLineSink&)>& assemble);

    // The review's marks and indicators in both editors, and the save check (TfrmMainMarks.cpp).
    void CreateReviewMarks();
    void CreateCheckPanel();
    // The marks of the run that has just refilled the destination.
    void ShowRunMarks();
    // Checks the saved destination as msgfmt -c does: its problems in sbCheck and as marks.
    void CheckSavedDestination();
    void ShowCheck(const QList<TCatalogueProblem>& problems);

    // TSessionHost
    void LoadSourceLines(TLineList lines) override;
    TLineList SourceLines() override;
    TUtf8Lines SourceText() override;
    TLineList DestinationLines() override;
    void ClearDestination() override;
    void RefillDestination(const std::function<void(TLineSink&)>& assemble) override;
    bool SourceModified() override;
    bool DestinationModified() override;
    void SourceSaved() override;
    void DestinationSaved() override;
    std::optional<QString> AskSaveFileName(const QString& suggested) override;
    void ShowCommands(const TCommandStates& commands) override;
    void ShowProgress(const TRunProgress& progress) override;
    void ShowNotice(const QString& text) override;
    void ShowEngine(const QString& text) override;
    void ShowAttemptFailure(const std::optional<TAttemptFailure>& failure) override;
    void ShowMemoryProblems(const QStringList& problems) override;
    void ShowRunEnd(const QString& summary) override;
    void ShowEnginePairs(const TEnginePairs& pairs) override;

    std::unique_ptr<TQuillbridgeSession> FSession;
    std::unique_ptr<TLocalService> FLocalService;
    TScrollLink* FScrollLink = nullptr;
    // When the bar last showed a position, so that a fast run repaints it a few times a second
    // rather than for every message.
    QElapsedTimer FProgressShown;
    // The run being started keeps the source's translations, as the user answered before it:
    // read with the options while its work list is built.
    bool FKeepTranslations = false;
    // The Translation memory dialog's settings, kept while the window lives.
    TMemoryOptions FMemorySettings;
    // The user picked a destination language in its combo box since the window was created.
    bool FDestinationLanguageChosen = false;
    // The review's marks of each editor, children of the editors.
    TReviewMargin* FSourceMargin = nullptr;
    TReviewMargin* FDestinationMargin = nullptr;
    // The entries of each editor's text, scanned again only after it changed.
    TEditorEntries* FSourceEntries = nullptr;
    TEditorEntries* FDestinationEntries = nullptr;
    // Counts the statistics again when the edits pause.
    QTimer* FStatisticsTimer = nullptr;
};
