#pragma once

#include "session/Session.h"

#include <memory>
#include <QMainWindow>

class QAction;
class QActionGroup;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TPoEditor;
class TScrollLink;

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
    ~TfrmMain() override;

    // Commands.
    QAction* FileOpen1 = nullptr;
    QAction* actSaveSource = nullptr;
    QAction* actSaveDestination = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* actSourceSearch = nullptr;
    QAction* actDestinationSearch = nullptr;
    QAction* actTranslate = nullptr;
    QAction* actStop = nullptr;
    QAction* actIntelligentAction1 = nullptr;
    QAction* actUntranslatedOnly = nullptr;
    QAction* actAbout = nullptr;

    // Menus and tool bars.
    QMenu* miFile = nullptr;
    QMenu* miSource = nullptr;
    QMenu* miDestination = nullptr;
    QMenu* miTranslation = nullptr;
    QMenu* miConfiguration = nullptr;
    QMenu* miRequestsAtOnce = nullptr;
    // The exclusive choices of miRequestsAtOnce, each with its number as data.
    QActionGroup* agRequestsAtOnce = nullptr;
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

    // Status bar: panel 0 "Progress:", panel 1 the progress bar, panel 2 the estimate.
    QStatusBar* sbStatus = nullptr;
    QLabel* sbStatusPanel0 = nullptr;
    QProgressBar* pbTranslate = nullptr;
    QLabel* sbStatusPanel2 = nullptr;

    QFileDialog* TntSaveDialog1 = nullptr;

    // Command handlers; each runs behind the one error display when triggered.
    void FileOpen1Execute();
    void FileOpen1Accept(const QString& fileName);
    void actSaveSourceExecute();
    void actSaveDestinationExecute();
    void actSourceSearchExecute();
    void actDestinationSearchExecute();
    void actTranslateExecute();
    void actStopExecute();
    void actAboutExecute();

    const TDocumentSession& Documents() const { return FSession->Documents(); }
    TTranslationRun& Run() { return FSession->Run(); }
    TScrollLink& ScrollLink() { return *FScrollLink; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void TntFormCreate();
    void CreateActions();
    void CreateMenus();
    void CreateComponents();
    QWidget* CreateSidePanel(const QString& title, QLabel*& titleLabel, QToolBar*& toolBar,
                             QComboBox*& language, TPoEditor*& editor, QWidget*& strip,
                             QLineEdit*& search, QToolButton*& searchButton, QAction* searchAction,
                             const QString& side);
    void CreateStatusBar();
    void SplitEvenly();
    void Connect(QAction* action, void (TfrmMain::*handler)());
    bool HandleKey(QWidget* target, QKeyEvent& key);

    void seSourceChange();
    void seDestinationChange();

    // TSessionHost
    void LoadSourceLines(TLineList lines) override;
    TLineList SourceLines() override;
    TUtf8Lines SourceText() override;
    TLineList DestinationLines() override;
    void ClearDestination() override;
    void RefillDestination(const std::function<void(TLineSink&)>& assemble) override;
    std::optional<QString> AskSaveFileName() override;
    TRunOptions Options() override;
    void ShowCommands(const TCommandStates& commands) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void StepProgress() override;
    void SetEstimateText(const QString& text) override;
    void ShowNotice(const QString& text) override;
    void ProcessEvents() override;
    void CloseNow() override;

    std::unique_ptr<TQuillbridgeSession> FSession;
    TScrollLink* FScrollLink = nullptr;
};
