// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TfrmMemory.h"

#include "base/Errors.h"
#include "memory/MemoryStore.h"
#include "memory/TeamMemory.h"
#include "session/TeamMemoryUrl.h"
#include "window/TErrorDisplay.h"

#include <algorithm>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// What the field shows while it is empty: the form of the URL.
const QString TeamDatabasePlaceholder = QStringLiteral("postgresql://user@host:5432/translations");

} // namespace

// The memory comes in as a function, asked again at each use instead of being held, because the
// team URL edited in this dialog decides which memory the files, Clear and Export act on. The two
// languages are fixed for the dialog's life and go with each import.
TfrmMemory::TfrmMemory(std::function<TTranslationMemory&()> memory, TMemoryOptions& settings,
                       QString sourceLanguage, QString targetLanguage, QWidget* parent)
    : QDialog(parent), FMemory(std::move(memory)), FSettings(settings),
      FSourceLanguage(std::move(sourceLanguage)), FTargetLanguage(std::move(targetLanguage))
{
    // The widgets have to exist before ShowFiles, which writes to the list, to Remove and to the
    // record count.
    FormCreate();
    ShowFiles();
}

// Builds the form from top to bottom, in the order the layouts are filled, and gives each widget
// its value from the settings. The signals are connected last, so that these first values are not
// taken for changes by the user and written back.
void TfrmMemory::FormCreate()
{
    setObjectName(QStringLiteral("frmMemory"));
    setWindowTitle(tr("Translation memory"));
    auto* layout = new QVBoxLayout(this);

    auto* team = new QHBoxLayout;
    auto* teamLabel = new QLabel(tr("&Team memory (PostgreSQL URL):"), this);
    edtTeamDatabase = new QLineEdit(FSettings.TeamDatabase, this);
    edtTeamDatabase->setObjectName(QStringLiteral("edtTeamDatabase"));
    // The same text serves as the example in the message that refuses a malformed URL, so the hint
    // and the refusal cannot drift apart.
    edtTeamDatabase->setPlaceholderText(TeamDatabasePlaceholder);
    edtTeamDatabase->setClearButtonEnabled(true);
    edtTeamDatabase->setToolTip(
        tr("The memory a team shares: saves and the files added go there, this machine's "
           "installed translations stay in its own. The password comes from PGPASSFILE, "
           "~/.pgpass or PGPASSWORD, never from the URL. Empty: this machine's memory alone."));
    teamLabel->setBuddy(edtTeamDatabase);
    team->addWidget(teamLabel);
    team->addWidget(edtTeamDatabase, 1);
    layout->addLayout(team);

    auto* filesLabel = new QLabel(tr("&Files in the memory:"), this);
    layout->addWidget(filesLabel);
    auto* files = new QHBoxLayout;
    lbFiles = new QListWidget(this);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    filesLabel->setBuddy(lbFiles);
    files->addWidget(lbFiles, 1);
    auto* fileButtons = new QVBoxLayout;
    btnAdd = new QPushButton(tr("&Add..."), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setToolTip(tr("Adds PO, MO or TMX files, in the languages chosen in the "
                          "window"));
    btnAddFolder = new QPushButton(tr("Add F&older..."), this);
    btnAddFolder->setObjectName(QStringLiteral("btnAddFolder"));
    btnAddFolder->setToolTip(tr("Adds every PO, MO and TMX file of a folder"));
    btnRemove = new QPushButton(tr("&Remove"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setToolTip(tr("Removes the selected files and their translations"));
    for (QPushButton* button : {btnAdd, btnAddFolder, btnRemove})
        fileButtons->addWidget(button);
    fileButtons->addStretch();
    files->addLayout(fileButtons);
    layout->addLayout(files, 1);
    // A PO's or MO's messages name no language pair of their own: the user sees which one Add
    // files them under.
    auto* languages =
        new QLabel(tr("PO and MO files added are read as %1 \u2192 %2, the languages chosen in "
                      "the window.")
                       .arg(FSourceLanguage, FTargetLanguage),
                   this);
    languages->setObjectName(QStringLiteral("lblLanguages"));
    languages->setWordWrap(true);
    layout->addWidget(languages);

    chkSystem = new QCheckBox(tr("&Use this machine's installed translations"), this);
    chkSystem->setObjectName(QStringLiteral("chkSystem"));
    // An empty SystemRoot stands for the store's default folder, so the tip names a real folder in
    // either case.
    chkSystem->setToolTip(tr("The destination language's catalogues under %1")
                              .arg(FSettings.SystemRoot.isEmpty()
                                       ? TMemoryStore::DefaultSystemRoot()
                                       : FSettings.SystemRoot));
    chkSystem->setChecked(FSettings.System);
    layout->addWidget(chkSystem);

    auto* near = new QHBoxLayout;
    auto* nearLabel = new QLabel(tr("&Near matches from:"), this);
    seNearThreshold = new QSpinBox(this);
    seNearThreshold->setObjectName(QStringLiteral("seNearThreshold"));
    // The range comes before the value: a new spin box ends at 99 and would cut a setting of 100
    // down to 99.
    seNearThreshold->setRange(50, 100);
    seNearThreshold->setSuffix(tr(" %"));
    // A setting outside the range is shown at the nearer end: 30 appears as 50, 120 as 100.
    seNearThreshold->setValue(std::clamp(FSettings.NearThreshold, 50, 100));
    seNearThreshold->setToolTip(
        tr("The least similarity of a message the memory fills in, marked fuzzy; "
           "100 % takes exact matches only"));
    nearLabel->setBuddy(seNearThreshold);
    near->addWidget(nearLabel);
    near->addWidget(seNearThreshold);
    near->addStretch();
    layout->addLayout(near);

    chkLearn = new QCheckBox(tr("&Learn from saved translations"), this);
    chkLearn->setObjectName(QStringLiteral("chkLearn"));
    chkLearn->setToolTip(
        tr("Each save of the destination teaches the memory its translations that are not fuzzy"));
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
    btnClear = new QPushButton(tr("&Clear..."), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setToolTip(tr("Removes every translation from the memory"));
    btnExport = new QPushButton(tr("&Export..."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setToolTip(tr("Writes the whole memory as a TMX 1.4 file"));
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // As the default button, Close is also pressed by an Enter that the focused widget leaves
    // unhandled; eventFilter keeps the URL field's Enter from getting that far.
    btnClose->setDefault(true);
    strip->addWidget(btnClear);
    strip->addWidget(btnExport);
    strip->addStretch();
    strip->addWidget(btnClose);
    layout->addLayout(strip);

    // The settings follow the widgets at once: there is no Cancel, as the files and Clear act
    // at once too.
    connect(edtTeamDatabase, &QLineEdit::editingFinished, this,
            [this] { RunCommand(this, [this] { ApplyTeamDatabase(); }); });
    edtTeamDatabase->installEventFilter(this);
    connect(chkSystem, &QCheckBox::toggled, this, [this](bool on) { FSettings.System = on; });
    connect(seNearThreshold, &QSpinBox::valueChanged, this,
            [this](int percent) { FSettings.NearThreshold = percent; });
    connect(chkLearn, &QCheckBox::toggled, this, [this](bool on) { FSettings.LearnOnSave = on; });
    // Remove follows the selection, so btnRemoveClick is reached by a click only with at least one
    // file selected.
    connect(lbFiles, &QListWidget::itemSelectionChanged, this,
            [this] { btnRemove->setEnabled(!lbFiles->selectedItems().isEmpty()); });
    Connect(btnAdd, &TfrmMemory::btnAddClick);
    Connect(btnAddFolder, &TfrmMemory::btnAddFolderClick);
    Connect(btnRemove, &TfrmMemory::btnRemoveClick);
    Connect(btnClear, &TfrmMemory::btnClearClick);
    Connect(btnExport, &TfrmMemory::btnExportClick);
    // accept leads to done, where a URL still in the field is applied before the dialog closes.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 380);
}

// Wraps each button's handler in RunCommand, so the handlers need no error display of their own.
// The handler is captured by value because the connection outlives this call. A new button that
// reaches the memory should be connected through here too.
void TfrmMemory::Connect(QPushButton* button, void (TfrmMemory::*handler)())
{
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
}

// Reads the list and the count afresh from the memory in use. Whatever changes the memory's
// content or switches to another memory calls this afterwards, as nothing here updates the list
// item by item.
void TfrmMemory::ShowFiles()
{
    TTranslationMemory& memory = FMemory();
    lbFiles->clear();
    lbFiles->addItems(memory.Files());
    // The refilled list has nothing selected, so Remove is switched off here directly instead of
    // waiting for a selection signal.
    btnRemove->setEnabled(false);
    const int records = memory.RecordCount();
    lblRecords->setText(FSettings.TeamDatabase.isEmpty()
                            ? tr("The memory holds %1 translation(s).").arg(records)
                            : tr("The team memory holds %1 translation(s).").arg(records));
}

// Takes the URL from the field into the settings. True means that field and settings agree,
// whether the URL was unchanged or newly taken; false means that it was refused and the old one
// put back. It runs when editing finishes, on Enter in the field and when the dialog closes, so it
// must bear being called repeatedly with the same text.
bool TfrmMemory::ApplyTeamDatabase()
{
    // Spaces around a pasted URL do not count: a stored URL with a blank after it compares equal
    // below, and the memory is not read again.
    const QString url = edtTeamDatabase->text().trimmed();
    if (url == FSettings.TeamDatabase)
        return true;
    QString refused;
    // An empty field is a valid answer, meaning this machine's memory, so only a text that is
    // there is checked for its form.
    if (!url.isEmpty() && !TTeamMemory::IsDatabaseUrl(url))
        refused =
            tr("The team memory is a PostgreSQL URL, such as %1").arg(TeamDatabasePlaceholder);
    else if (TeamMemoryUrlHoldsPassword(url))
        // Neither kept nor left in the field, where anyone passing by would read it.
        refused = TeamMemoryPasswordRefusedText();
    if (!refused.isEmpty()) {
        // With the last accepted URL back in the field, the next call finds no difference and
        // returns true.
        edtTeamDatabase->setText(FSettings.TeamDatabase);
        lblStatus->setText(ErrorSentence(refused));
        return false;
    }
    // The setting changes before ShowFiles, which words its count by it: the other way round, a
    // switch to the team's memory would still be announced as the local one. If ShowFiles throws,
    // the new URL is already kept.
    FSettings.TeamDatabase = url;
    ShowFiles();
    lblStatus->setText(url.isEmpty()
                           ? tr("The files, Clear and Export act on this machine's memory.")
                           : tr("The files, Clear and Export act on the team memory."));
    return true;
}

// Sees the URL field's key presses before the field does. Both Enter keys apply the URL and go no
// further; everything else takes its usual way.
bool TfrmMemory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtTeamDatabase && event->type() == QEvent::KeyPress) {
        // The cast holds only because the event's type was checked first.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(this, [this] { ApplyTeamDatabase(); });
            // True ends the event here. Passed on, the key would make the field signal
            // editingFinished, applying the URL a second time, and could then press the default
            // button and close the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Close, Escape and the window's own close button all come through here, by accept or reject, so a
// URL typed last is not lost whichever way the user leaves.
void TfrmMemory::done(int result)
{
    // Stays false when the URL is refused and also when a failure leaves ApplyTeamDatabase before
    // it returns; in both cases the dialog remains open with the message in view.
    bool applied = false;
    RunCommand(this, [this, &applied] { applied = ApplyTeamDatabase(); });
    if (applied)
        QDialog::done(result);
}

void TfrmMemory::btnAddClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AddDialog"));
    dialog.setWindowTitle(tr("Add to the translation memory"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Every kind of file the memory reads; gettext installs compiled catalogues as .mo, some
    // projects build them as .gmo.
    dialog.setNameFilter(tr("Catalogues and memories (*.po *.mo *.gmo *.tmx);;All files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The files are imported one after another, each with its own warnings. The status line is
    // replaced each time, so after three files it speaks of the third alone.
    for (const QString& file : dialog.selectedFiles())
        AddPath(file);
}

void TfrmMemory::btnAddFolderClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AddFolderDialog"));
    dialog.setWindowTitle(tr("Add a folder to the translation memory"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The list is checked as well as the answer, since constFirst must not be called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    AddPath(dialog.selectedFiles().constFirst());
}

// Imports a single file or a whole folder; the import's result tells how many files were read. The
// list is refreshed before any warning opens, so it already shows the new state behind the box.
void TfrmMemory::AddPath(const QString& path)
{
    const TMemoryImport import = FMemory().ImportFile(path, FSourceLanguage, FTargetLanguage);
    ShowFiles();
    // The path is filled in last: put in earlier, a path that itself contains something like %2
    // would have that part replaced by a later number.
    lblStatus->setText(tr("%1 translation(s) read from %2 file(s) of \"%3\".")
                           .arg(import.Records)
                           .arg(import.Files)
                           .arg(path));
    // What could be read is in the memory; the rest is named, file by file.
    ShowWarnings(this, import.Problems);
}

void TfrmMemory::btnRemoveClick()
{
    // The item's text, as given by the memory's Files, is what names the file to remove. The list
    // is refilled only after the loop, because clearing it deletes the very items the loop goes
    // through.
    for (const QListWidgetItem* item : lbFiles->selectedItems())
        FMemory().RemoveFile(item->text());
    ShowFiles();
    // The count of an earlier import may be about a file that is now gone.
    lblStatus->clear();
}

void TfrmMemory::btnClearClick()
{
    // Read once, so that the question, its explanation and the closing message all speak of the
    // same memory.
    const bool team = !FSettings.TeamDatabase.isEmpty();
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    team ? tr("Remove every translation from the team memory: those of its "
                              "files and those learned from saves, for everyone who uses it?")
                         : tr("Remove every translation from the memory: those of its files, "
                              "of this machine's catalogues and those learned from saves?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("ClearMemoryQuestion"));
    box.button(QMessageBox::Yes)->setText(tr("&Clear"));
    box.setInformativeText(
        team ? tr("This machine's catalogues stay in its own memory; the rest is lost.")
             : tr("This machine's catalogues are read again when a run needs them; the rest is "
                  "lost."));
    // The answer that loses nothing is the one Enter gives.
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No, so only a deliberate Yes gets past this line.
    if (box.exec() != QMessageBox::Yes)
        return;
    FMemory().Clear();
    ShowFiles();
    lblStatus->setText(team ? tr("The team memory was cleared.") : tr("The memory was cleared."));
}

// Asks for a file name and writes the memory there, whatever is selected in the list.
void TfrmMemory::btnExportClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setWindowTitle(tr("Export the translation memory"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(tr("TMX Files (*.tmx)"));
    // A name typed without an ending gets one: "team" is written as "team.tmx".
    dialog.setDefaultSuffix(QStringLiteral("tmx"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    const int units = FMemory().ExportTmx(file);
    // Set only after ExportTmx has returned, so an export that throws does not announce a count.
    lblStatus->setText(tr("%1 translation unit(s) written to \"%2\".").arg(units).arg(file));
}
