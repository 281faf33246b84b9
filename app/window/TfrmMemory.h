// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/MemoryStore.h"
#include "translation/RunOptions.h"

#include <QDialog>

class QCheckBox;
class QFileDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// Configuration > Translation memory…: the files the memory holds (Add…, Add Folder…, Remove),
// whether this machine's installed translations are used, the least similarity of a near match,
// whether saving the destination teaches the memory, Clear and Export…. The settings are the
// window's own, changed as the widgets change; the files, Clear and Export act on the store at
// once. Created for each showing.
class TfrmMemory : public QDialog
{
    Q_OBJECT

public:
    // store and settings outlive the dialog. sourceLanguage and targetLanguage (as gettext
    // writes them) are those of the files added: a PO's or MO's messages name none.
    TfrmMemory(TMemoryStore& store, TMemoryOptions& settings, QString sourceLanguage,
               QString targetLanguage, QWidget* parent = nullptr);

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

private:
    void FormCreate();
    void Connect(QPushButton* button, void (TfrmMemory::*handler)());
    void ShowFiles();

    TMemoryStore& FStore;
    TMemoryOptions& FSettings;
    QString FSourceLanguage;
    QString FTargetLanguage;
};
