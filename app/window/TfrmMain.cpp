// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TfrmMain.h"

#include "base/Languages.h"
#include "po/LinePairing.h"
#include "translation/ServiceSetting.h"
#include "window/TIcons.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>

TfrmMain::TfrmMain(QWidget* parent) : TfrmMain(std::nullopt, parent) {}

TfrmMain::TfrmMain(const TLocalServiceSetting& localService, QWidget* parent)
    : TfrmMain(std::optional<TLocalServiceSetting>(localService), parent)
{
}

TfrmMain::TfrmMain(const std::optional<TLocalServiceSetting>& localService, QWidget* parent)
    : QMainWindow(parent), FSession(std::make_unique<TQuillbridgeSession>(
                               static_cast<TSessionHost&>(*this), TranslationServiceHost()))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quillbridge"));
    setWindowIcon(ApplicationIcon());
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    setFont(font);
    setMinimumSize(200, 200);
    resize(870, 686);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    CreateActions();
    CreateComponents();
    CreateMenus();
    TntFormCreate();
    // The user's QUILLBRIDGE_SERVICE is theirs to keep; without it, the window finds a page.
    if (localService && !ServiceHostIsSet())
        StartLocalService(*localService);
    else
        FSession->AskEnginePairs();
}

void TfrmMain::TntFormCreate()
{
    setAcceptDrops(true);
    CreateStatusBar();
    CreateServicePanel();
    FScrollLink = new TScrollLink(*seSource, *seDestination, this);
    // The pairs follow the two texts as they stand: a flag line deleted by hand, or an entry
    // added to the source, moves the pairs below it.
    FScrollLink->SetPairing(
        [this] { return PairLines(seSource->Utf8LinesView(), seDestination->Utf8LinesView()); });
    for (TPoEditor* editor : {seSource, seDestination}) {
        connect(editor, &QsciScintilla::textChanged, FScrollLink,
                [this, editor] { FScrollLink->TextChanged(*editor, false); });
        connect(editor, &QsciScintilla::linesChanged, FScrollLink,
                [this, editor] { FScrollLink->TextChanged(*editor, true); });
    }
    CreateReviewMarks();
    LinkZoom(*seSource, *seDestination);
    LinkZoom(*seDestination, *seSource);
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal) {
        cbSourceLanguage->addItem(LanguageName(ordinal));
        cbDestinationLanguage->addItem(LanguageName(ordinal));
    }
    cbSourceLanguage->setCurrentIndex(DefaultSourceLanguage);
    cbDestinationLanguage->setCurrentIndex(DefaultDestinationLanguage);
    // activated comes from the user alone, never from setCurrentIndex: from then on the
    // destination language is theirs, and no catalogue opened later changes it.
    connect(cbDestinationLanguage, &QComboBox::activated, this,
            [this] { FDestinationLanguageChosen = true; });
    // Which destinations have a real engine depends on the source language.
    connect(cbSourceLanguage, &QComboBox::currentIndexChanged, this,
            &TfrmMain::MarkEngineLanguages);
    for (QComboBox* box : {cbSourceLanguage, cbDestinationLanguage})
        connect(box, &QComboBox::activated, this, &TfrmMain::LanguageChosen);
    CreateKeys();
    // The splitter's width keeps the editors even; a catalogue dropped on an editor opens.
    TntSplitter1->installEventFilter(this);
    seSource->viewport()->installEventFilter(this);
    seDestination->viewport()->installEventFilter(this);
    UpdateTitle();
}

TfrmMain::~TfrmMain()
{
    // A run still in progress (a window deleted without closing) ends while the editors it
    // reports to are all there.
    FSession->Close();
    StopLocalService();
    delete FScrollLink;
    FScrollLink = nullptr;
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    SplitEvenly();
}

void TfrmMain::SplitEvenly()
{
    // Keeps the two editors about equally wide; a splitter drag lasts until the next resize.
    // Also run when the splitter itself has been resized: its new width is known only then.
    const int left = frameGeometry().width() / 2 - 10;
    const int right = std::max(0, TntSplitter1->width() - TntSplitter1->handleWidth() - left);
    TntSplitter1->setSizes({left, right});
}
