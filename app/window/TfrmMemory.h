// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/TranslationMemory.h"
#include "translation/RunOptions.h"

#include <functional>
#include <QDialog>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// Configuration > Translation memory…: the team's memory (a PostgreSQL URL, empty for none), the
// files the memory holds (Add…, Add Folder…, Remove), whether this machine's installed
// translations are used, the least similarity of a near match, whether saving the destination
// teaches the memory, Clear and Export…. The settings are the window's own, changed as the
// widgets change; the files, Clear and Export act at once on the memory in use: the team's
// with a URL, else this machine's. Created for each showing.
class TfrmMemory : public QDialog
{
    Q_OBJECT

public:
    // memory gives the memory in use for the settings as they stand (the session's); it and
    // settings outlive the dialog. sourceLanguage and targetLanguage (as gettext writes them)
    // are those of the files added: a PO's or MO's messages name none.
    TfrmMemory(std::function<TTranslationMemory&()> memory, TMemoryOptions& settings,
               QString sourceLanguage, QString targetLanguage, QWidget* parent = nullptr);

    // The team memory's URL, taken when its editing ends (Enter, the focus leaving it, Close).
    QLineEdit* edtTeamDatabase = nullptr;
    QListWidget* lbFiles = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnAddFolder = nullptr;
    QPushButton* btnRemove = nullptr;
    QCheckBox* chkSystem = nullptr;
    QSpinBox* seNearThreshold = nullptr;
    QCheckBox* chkLearn = nullptr;
    // What the memory holds, and what the last Add or Export did.
    QLabel* lblRecords = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;

    // Each runs behind the window's error display.
    void btnAddClick();
    void btnAddFolderClick();
    void btnRemoveClick();
    void btnClearClick();
    void btnExportClick();

    // Imports a file or a folder's files into the memory, showing the problems met.
    void AddPath(const QString& path);
    // Takes the URL the field holds into the settings; false, the field showing the settings'
    // URL again, when it is refused (not a PostgreSQL URL, or one that holds a password).
    bool ApplyTeamDatabase();

    // Close and Escape take the URL first, and keep the dialog open when it is refused, so
    // that the sentence is seen.
    void done(int result) override;

protected:
    // Enter in the URL field takes the URL and leaves the dialog open, for its figures (or the
    // refusal) to be read, rather than pressing Close.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void Connect(QPushButton* button, void (TfrmMemory::*handler)());
    void ShowFiles();

    std::function<TTranslationMemory&()> FMemory;
    TMemoryOptions& FSettings;
    QString FSourceLanguage;
    QString FTargetLanguage;
};
