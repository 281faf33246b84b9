// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TfrmMemory.h"

#include "window/TErrorDisplay.h"

#include <algorithm>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Every kind of file the memory reads; gettext installs compiled catalogues as .mo, some
// projects build them as .gmo.
const QString MemoryFilesFilter =
    QStringLiteral("Catalogues and memories (*.po *.mo *.gmo *.tmx);;All files (*)");

} // namespace

TfrmMemory::TfrmMemory(TMemoryStore& store, TMemoryOptions& settings, QString sourceLanguage,
                       QString targetLanguage, QWidget* parent)
    : QDialog(parent), FStore(store), FSettings(settings),
      FSourceLanguage(std::move(sourceLanguage)), FTargetLanguage(std::move(targetLanguage))
{
    FormCreate();
    ShowFiles();
}

void TfrmMemory::FormCreate()
{
    setObjectName(QStringLiteral("frmMemory"));
    setWindowTitle(QStringLiteral("Translation memory"));
    auto* layout = new QVBoxLayout(this);

    auto* filesLabel = new QLabel(QStringLiteral("&Files in the memory:"), this);
    layout->addWidget(filesLabel);
    auto* files = new QHBoxLayout;
    lbFiles = new QListWidget(this);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    filesLabel->setBuddy(lbFiles);
    files->addWidget(lbFiles, 1);
    auto* fileButtons = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("&Add..."), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setToolTip(QStringLiteral("Adds PO, MO or TMX files, in the languages chosen in the "
                                      "window"));
    btnAddFolder = new QPushButton(QStringLiteral("Add F&older..."), this);
    btnAddFolder->setObjectName(QStringLiteral("btnAddFolder"));
    btnAddFolder->setToolTip(QStringLiteral("Adds every PO, MO and TMX file of a folder"));
    btnRemove = new QPushButton(QStringLiteral("&Remove"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setToolTip(QStringLiteral("Removes the selected files and their translations"));
    for (QPushButton* button : {btnAdd, btnAddFolder, btnRemove})
        fileButtons->addWidget(button);
    fileButtons->addStretch();
    files->addLayout(fileButtons);
    layout->addLayout(files, 1);
    // A PO's or MO's messages name no language pair of their own: the user sees which one Add
    // files them under.
    auto* languages = new QLabel(
        QStringLiteral("PO and MO files added are read as %1 \u2192 %2, the languages chosen in "
                       "the window.")
            .arg(FSourceLanguage, FTargetLanguage),
        this);
    languages->setObjectName(QStringLiteral("lblLanguages"));
    languages->setWordWrap(true);
    layout->addWidget(languages);

    chkSystem = new QCheckBox(QStringLiteral("&Use this machine's installed translations"), this);
    chkSystem->setObjectName(QStringLiteral("chkSystem"));
    chkSystem->setToolTip(QStringLiteral("The destination language's catalogues under %1")
                              .arg(FSettings.SystemRoot.isEmpty()
                                       ? TMemoryStore::DefaultSystemRoot()
                                       : FSettings.SystemRoot));
    chkSystem->setChecked(FSettings.System);
    layout->addWidget(chkSystem);

    auto* near = new QHBoxLayout;
    auto* nearLabel = new QLabel(QStringLiteral("&Near matches from:"), this);
    seNearThreshold = new QSpinBox(this);
    seNearThreshold->setObjectName(QStringLiteral("seNearThreshold"));
    seNearThreshold->setRange(50, 100);
    seNearThreshold->setSuffix(QStringLiteral(" %"));
    seNearThreshold->setValue(std::clamp(FSettings.NearThreshold, 50, 100));
    seNearThreshold->setToolTip(
        QStringLiteral("The least similarity of a message the memory fills in, marked fuzzy; "
                       "100 % takes exact matches only"));
    nearLabel->setBuddy(seNearThreshold);
    near->addWidget(nearLabel);
    near->addWidget(seNearThreshold);
    near->addStretch();
    layout->addLayout(near);

    chkLearn = new QCheckBox(QStringLiteral("&Learn from saved translations"), this);
    chkLearn->setObjectName(QStringLiteral("chkLearn"));
    chkLearn->setToolTip(QStringLiteral(
        "Each save of the destination teaches the memory its translations that are not fuzzy"));
    chkLearn->setChecked(FSettings.LearnOnSave);
    layout->addWidget(chkLearn);

    lblRecords = new QLabel(this);
    lblRecords->setObjectName(QStringLiteral("lblRecords"));
    layout->addWidget(lblRecords);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    layout->addWidget(lblStatus);

    auto* strip = new QHBoxLayout;
    btnClear = new QPushButton(QStringLiteral("&Clear..."), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setToolTip(QStringLiteral("Removes every translation from the memory"));
    btnExport = new QPushButton(QStringLiteral("&Export..."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setToolTip(QStringLiteral("Writes the whole memory as a TMX 1.4 file"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    strip->addWidget(btnClear);
    strip->addWidget(btnExport);
    strip->addStretch();
    strip->addWidget(btnClose);
    layout->addLayout(strip);

    // The settings follow the widgets at once: there is no Cancel, as the files and Clear act
    // at once too.
    connect(chkSystem, &QCheckBox::toggled, this, [this](bool on) { FSettings.System = on; });
    connect(seNearThreshold, &QSpinBox::valueChanged, this,
            [this](int percent) { FSettings.NearThreshold = percent; });
    connect(chkLearn, &QCheckBox::toggled, this, [this](bool on) { FSettings.LearnOnSave = on; });
    connect(lbFiles, &QListWidget::itemSelectionChanged, this,
            [this] { btnRemove->setEnabled(!lbFiles->selectedItems().isEmpty()); });
    Connect(btnAdd, &TfrmMemory::btnAddClick);
    Connect(btnAddFolder, &TfrmMemory::btnAddFolderClick);
    Connect(btnRemove, &TfrmMemory::btnRemoveClick);
    Connect(btnClear, &TfrmMemory::btnClearClick);
    Connect(btnExport, &TfrmMemory::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 380);
}

void TfrmMemory::Connect(QPushButton* button, void (TfrmMemory::*handler)())
{
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
}

void TfrmMemory::ShowFiles()
{
    lbFiles->clear();
    lbFiles->addItems(FStore.Files());
    btnRemove->setEnabled(false);
    lblRecords->setText(
        QStringLiteral("The memory holds %1 translation(s).").arg(FStore.RecordCount()));
}

void TfrmMemory::btnAddClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AddDialog"));
    dialog.setWindowTitle(QStringLiteral("Add to the translation memory"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(MemoryFilesFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const QString& file : dialog.selectedFiles())
        AddPath(file);
}

void TfrmMemory::btnAddFolderClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AddFolderDialog"));
    dialog.setWindowTitle(QStringLiteral("Add a folder to the translation memory"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    AddPath(dialog.selectedFiles().constFirst());
}

void TfrmMemory::AddPath(const QString& path)
{
    const TMemoryImport import = FStore.ImportFile(path, FSourceLanguage, FTargetLanguage);
    ShowFiles();
    lblStatus->setText(QStringLiteral("%1 translation(s) read from %2 file(s) of \"%3\".")
                           .arg(import.Records)
                           .arg(import.Files)
                           .arg(path));
    // What could be read is in the memory; the rest is named, file by file.
    ShowWarnings(this, import.Problems);
}

void TfrmMemory::btnRemoveClick()
{
    for (const QListWidgetItem* item : lbFiles->selectedItems())
        FStore.RemoveFile(item->text());
    ShowFiles();
    lblStatus->clear();
}

void TfrmMemory::btnClearClick()
{
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Remove every translation from the memory: those of its files, "
                                   "of this machine's catalogues and those learned from saves?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("ClearMemoryQuestion"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Clear"));
    box.setInformativeText(QStringLiteral(
        "This machine's catalogues are read again when a run needs them; the rest is lost."));
    // The answer that loses nothing is the one Enter gives.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    FStore.Clear();
    ShowFiles();
    lblStatus->setText(QStringLiteral("The memory was cleared."));
}

void TfrmMemory::btnExportClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setWindowTitle(QStringLiteral("Export the translation memory"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("TMX Files (*.tmx)"));
    dialog.setDefaultSuffix(QStringLiteral("tmx"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    const int units = FStore.ExportTmx(file);
    lblStatus->setText(
        QStringLiteral("%1 translation unit(s) written to \"%2\".").arg(units).arg(file));
}
