// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TfrmMain.h"
#include "window/TIcons.h"
#include "window/TPoEditor.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the main window's widgets: a command bar, two mirrored side panels in a splitter, the
// save dialog and the status bar. One helper makes both panels and hands their parts back through
// reference parameters, so the window's members are set while the panel is built. The actions put
// on the bars and search buttons must already exist, and the code that wires focus keys, review
// marks and entry moves to the editors must run afterwards. Widgets get a Qt parent on creation,
// which later deletes them.
QToolBar* PanelToolBar(const QString& name, QWidget* parent)
{
    auto* toolBar = new QToolBar(parent);
    toolBar->setObjectName(name);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return toolBar;
}

} // namespace

void TfrmMain::CreateComponents()
{
    TntToolBar3 = addToolBar(tr("Commands"));
    TntToolBar3->setObjectName(QStringLiteral("TntToolBar3"));
    TntToolBar3->setMovable(false);
    TntToolBar3->setFloatable(false);
    TntToolBar3->setIconSize(QSize(16, 16));
    TntToolBar3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TntToolBar3->addAction(actTranslate);
    TntToolBar3->addAction(actStop);
    TntToolBar3->addSeparator();

    TntPanel1 = new QWidget(this);
    TntPanel1->setObjectName(QStringLiteral("TntPanel1"));
    auto* client = new QHBoxLayout(TntPanel1);
    client->setContentsMargins(0, 0, 0, 0);
    TntSplitter1 = new QSplitter(Qt::Horizontal, TntPanel1);
    TntSplitter1->setObjectName(QStringLiteral("TntSplitter1"));
    TntSplitter1->setHandleWidth(5);
    TntSplitter1->setOpaqueResize(true);
    // Neither side can be dragged down to nothing; the handle stops at a panel's minimum width.
    TntSplitter1->setChildrenCollapsible(false);
    client->addWidget(TntSplitter1);

    // The splitter must exist by now, because the panel is created as its child. The widget
    // arguments are outputs, unset until this call returns; only the action is an input.
    pnlLeft = CreateSidePanel(tr("Source file"), lblSourceTitle, TntToolBar1, cbSourceLanguage,
                              seSource, pnl1, edtSourceSearch, TntBitBtn1, actSourceSearch,
                              QStringLiteral("Source"));
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    TntToolBar1->setObjectName(QStringLiteral("TntToolBar1"));
    // The bar arrives holding a separator and the language box. Inserting before index 0 gives
    // open, separator, box; the separator is then at index 1, so inserting there gives open, save,
    // separator, box. Swapping the two lines would change the order of the buttons.
    TntToolBar1->insertAction(TntToolBar1->actions().value(0), FileOpen1);
    TntToolBar1->insertAction(TntToolBar1->actions().value(1), actSaveSource);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    TntBitBtn1->setObjectName(QStringLiteral("TntBitBtn1"));

    pnlRight = CreateSidePanel(tr("Destination file"), lblDestinationTitle, TntToolBar2,
                               cbDestinationLanguage, seDestination, pnl2, edtDestinationSearch,
                               TntBitBtn2, actDestinationSearch, QStringLiteral("Destination"));
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    TntToolBar2->setObjectName(QStringLiteral("TntToolBar2"));
    TntToolBar2->insertAction(TntToolBar2->actions().value(0), actSaveDestination);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    TntBitBtn2->setObjectName(QStringLiteral("TntBitBtn2"));

    // The panels are already the splitter's children; adding them again fixes their places, left
    // at 0 and right at 1, which the stretch factors and sizes below refer to by index.
    TntSplitter1->addWidget(pnlLeft);
    TntSplitter1->addWidget(pnlRight);
    // When the window is resized, the extra width goes to the destination, and the source keeps
    // its own.
    TntSplitter1->setStretchFactor(0, 0);
    TntSplitter1->setStretchFactor(1, 1);
    // The sizes act as weights if the splitter is not 865 pixels wide in all: the space is shared
    // out in the ratio 340 to 525.
    TntSplitter1->setSizes({340, 525});
    setCentralWidget(TntPanel1);

    // The editors exist only once both panels are made, so these connections cannot move further
    // up.
    connect(seSource, &QsciScintilla::textChanged, this, &TfrmMain::seSourceChange);
    connect(seDestination, &QsciScintilla::textChanged, this, &TfrmMain::seDestinationChange);
    // Saving clears an editor's modified flag, so this also refreshes the title then, not just at
    // the first edit.
    for (TPoEditor* editor : {seSource, seDestination})
        connect(editor, &QsciScintilla::modificationChanged, this, &TfrmMain::UpdateTitle);

    // One dialog serves every call of AskSaveFileName, which sets the file name before showing it.
    // The folder is set only when a name is suggested; otherwise the dialog stays in the folder it
    // was last in.
    TntSaveDialog1 = new QFileDialog(this);
    TntSaveDialog1->setObjectName(QStringLiteral("TntSaveDialog1"));
    TntSaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    TntSaveDialog1->setFileMode(QFileDialog::AnyFile);
    TntSaveDialog1->setNameFilter(tr("PO Files (*.po)"));
    // A name typed without an extension gets this one: "de" is returned as "de.po".
    TntSaveDialog1->setDefaultSuffix(QStringLiteral("po"));
    // An existing file chosen here is replaced without a further question.
    TntSaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    TntSaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
}

// The side is the middle part of the object names: "Source" gives lblSourceTitle,
// cbSourceLanguage, seSource and edtSourceSearch. The tool bar, strip and search button are named
// by the caller instead.
QWidget* TfrmMain::CreateSidePanel(const QString& title, QLabel*& titleLabel, QToolBar*& toolBar,
                                   QComboBox*& language, TPoEditor*& editor, QWidget*& strip,
                                   QLineEdit*& search, QToolButton*& searchButton,
                                   QAction* searchAction, const QString& side)
{
    auto* panel = new QWidget(TntSplitter1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);

    titleLabel = new QLabel(title, panel);
    titleLabel->setObjectName(QStringLiteral("lbl%1Title").arg(side));
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    layout->addWidget(titleLabel);

    toolBar = PanelToolBar(QString(), panel);
    // The separator comes first so that the caller can insert the file commands in front of it,
    // apart from the language box.
    toolBar->addSeparator();
    language = new QComboBox(toolBar);
    language->setObjectName(QStringLiteral("cb%1Language").arg(side));
    language->setFixedWidth(145);
    language->setEditable(false);
    language->setMaxVisibleItems(20);
    toolBar->addWidget(language);
    layout->addWidget(toolBar);

    editor = new TPoEditor(panel);
    editor->setObjectName(QStringLiteral("se%1").arg(side));
    // Only the editor has a stretch factor, so it takes the height that the title, tool bar and
    // search strip leave.
    layout->addWidget(editor, 1);

    strip = new QWidget(panel);
    // The margins of 6 above and below leave 21 of the 33 pixels, just enough for the 20-pixel
    // button.
    strip->setFixedHeight(33);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 6, 0, 6);
    stripLayout->setSpacing(4);
    search = new QLineEdit(strip);
    search->setObjectName(QStringLiteral("edt%1Search").arg(side));
    // A text that was not found is marked until it changes.
    connect(search, &QLineEdit::textChanged, search, [search] {
        // A property that was never set reads as false, so ordinary typing leaves the palette
        // alone. The strip's palette gives the box its normal colours back.
        if (search->property("notFound").toBool()) {
            search->setProperty("notFound", false);
            search->setPalette(search->parentWidget()->palette());
        }
    });
    stripLayout->addWidget(search, 1);
    searchButton = new QToolButton(strip);
    searchButton->setFixedSize(20, 20);
    searchButton->setAutoRaise(false);
    // The button takes its icon, tool tip and enabled state from the action, and a click triggers
    // it.
    searchButton->setDefaultAction(searchAction);
    stripLayout->addWidget(searchButton);
    layout->addWidget(strip);
    return panel;
}

void TfrmMain::CreateStatusBar()
{
    sbStatus = statusBar();
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(true);
    sbStatus->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    sbStatusPanel0 = new QLabel(tr("Progress:"), sbStatus);
    sbStatusPanel0->setObjectName(QStringLiteral("sbStatusPanel0"));
    sbStatusPanel0->setFixedWidth(60);
    pbTranslate = new QProgressBar(sbStatus);
    pbTranslate->setObjectName(QStringLiteral("pbTranslate"));
    pbTranslate->setFixedWidth(200);
    pbTranslate->setTextVisible(false);
    pbTranslate->setRange(0, 100);
    pbTranslate->setValue(0);
    sbStatusPanel2 = new QLabel(sbStatus);
    sbStatusPanel2->setObjectName(QStringLiteral("sbStatusPanel2"));
    sbStatusPanel2->setMinimumWidth(50);
    sbStatusMessage = new QLabel(sbStatus);
    sbStatusMessage->setObjectName(QStringLiteral("sbStatusMessage"));
    // The progress bar is the status bar's second panel, so it always covers exactly that area.
    sbStatus->addWidget(sbStatusPanel0);
    sbStatus->addWidget(pbTranslate);
    sbStatus->addWidget(sbStatusPanel2);
    // The stretch gives this label the spare width; the check panel's label has the same factor,
    // so the two share it when both are shown.
    sbStatus->addWidget(sbStatusMessage, 1);
    sbCommandMessage = new QLabel(sbStatus);
    sbCommandMessage->setObjectName(QStringLiteral("sbCommandMessage"));
    sbStatus->addWidget(sbCommandMessage);
    sbStatistics = new QLabel(sbStatus);
    sbStatistics->setObjectName(QStringLiteral("sbStatistics"));
    // Permanent widgets sit at the right and are not hidden by the status bar's temporary
    // messages.
    sbStatus->addPermanentWidget(sbStatistics);
    sbEngine = new QLabel(sbStatus);
    sbEngine->setObjectName(QStringLiteral("sbEngine"));
    // In a narrow window the engine's name gives way first (its tool tip keeps it whole), so
    // that the run's summary and the counts stay readable.
    sbEngine->setMinimumWidth(1);
    sbStatus->addPermanentWidget(sbEngine);
    // Needs sbStatus to be set. Its label is added as an ordinary widget, so it still lands to the
    // left of the permanent ones added above.
    CreateCheckPanel();
}
