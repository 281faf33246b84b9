// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/PoSyntax.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

void TfrmMain::FileOpen1Execute()
{
    // Opening replaces both texts: unsaved changes are asked about first.
    if (!ConfirmDiscard())
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FileOpen1Dialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is accepted; opening it reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);
    // A template (.pot) is started from as a catalogue is; the destination is always saved as
    // a .po file.
    dialog.setNameFilter(tr("PO Files (*.po *.pot)"));
    dialog.setDefaultSuffix(QStringLiteral("po"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    FileOpen1Accept(dialog.selectedFiles().constFirst());
}

void TfrmMain::FileOpen1Accept(const QString& fileName)
{
    try {
        FSession->FileOpen1Accept(fileName);
    } catch (const ECatalogueSyntaxError&) {
        // The catalogue is open all the same, for its errors to be mended.
        FollowSourceLanguage();
        throw;
    }
    FollowSourceLanguage();
}

void TfrmMain::FollowSourceLanguage()
{
    if (FDestinationLanguageChosen)
        return;
    if (const std::optional<int> language = Documents().FSourceLanguage)
        cbDestinationLanguage->setCurrentIndex(*language);
}

void TfrmMain::actSaveSourceExecute()
{
    if (FSession->actSaveSourceExecute())
        UpdateTitle();
}

void TfrmMain::actSaveSourceAsExecute()
{
    if (FSession->actSaveSourceAsExecute())
        UpdateTitle();
}

void TfrmMain::actSaveDestinationAsExecute()
{
    if (FSession->actSaveDestinationAsExecute())
        UpdateTitle();
}

void TfrmMain::actSaveDestinationExecute()
{
    if (FSession->actSaveDestinationExecute())
        UpdateTitle();
}

void TfrmMain::LoadSourceLines(TLineList lines)
{
    seSource->LoadLines(lines);
}

TLineList TfrmMain::SourceLines()
{
    return seSource->Lines();
}

TUtf8Lines TfrmMain::SourceText()
{
    return seSource->Utf8Lines();
}

TLineList TfrmMain::DestinationLines()
{
    return seDestination->Lines();
}

void TfrmMain::ClearDestination()
{
    seDestination->ClearAll();
    FScrollLink->SetLineMap(TLineMap());
    // The last run's summary goes with the destination it described.
    ShowStatusMessage(QString());
}

bool TfrmMain::SourceModified()
{
    return seSource->isModified();
}

bool TfrmMain::DestinationModified()
{
    // The editor's modified flag starts afresh with every load, refill and save.
    return seDestination->isModified();
}

void TfrmMain::SourceSaved()
{
    seSource->setModified(false);
}

void TfrmMain::DestinationSaved()
{
    seDestination->setModified(false);
    CheckSavedDestination();
}

std::optional<QString> TfrmMain::AskSaveFileName(const QString& suggested)
{
    if (!suggested.isEmpty())
        TntSaveDialog1->setDirectory(QFileInfo(suggested).absolutePath());
    TntSaveDialog1->selectFile(suggested.isEmpty() ? QString() : QFileInfo(suggested).fileName());
    if (TntSaveDialog1->exec() != QDialog::Accepted || TntSaveDialog1->selectedFiles().isEmpty())
        return std::nullopt;
    return TntSaveDialog1->selectedFiles().constFirst();
}
