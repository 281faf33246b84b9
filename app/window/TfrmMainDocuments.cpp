#include "window/TfrmMain.h"
#include "window/TPoEditor.h"

#include <QAction>
#include <QFileDialog>

void TfrmMain::FileOpen1Execute()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FileOpen1Dialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is accepted; opening it reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PO Files (*.po)"));
    dialog.setDefaultSuffix(QStringLiteral("po"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    FileOpen1Accept(dialog.selectedFiles().constFirst());
}

void TfrmMain::FileOpen1Accept(const QString& fileName)
{
    FDocuments.FileOpen1Accept(fileName);
}

void TfrmMain::actSaveSourceExecute()
{
    FDocuments.actSaveSourceExecute();
}

void TfrmMain::actSaveDestinationExecute()
{
    FDocuments.actSaveDestinationExecute();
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
    // A file opened during a run replaces the text the run was built from: the run ends after
    // its current pass without writing a destination for the old text.
    FRun->Abandon();
    seDestination->ClearAll();
}

void TfrmMain::SetSaveSourceEnabled(bool enabled)
{
    actSaveSource->setEnabled(enabled);
}

void TfrmMain::SetSaveDestinationEnabled(bool enabled)
{
    actSaveDestination->setEnabled(enabled);
}

void TfrmMain::SetTranslateEnabled(bool enabled)
{
    actTranslate->setEnabled(enabled);
}

std::optional<QString> TfrmMain::AskSaveFileName()
{
    TntSaveDialog1->selectFile(QString());
    if (TntSaveDialog1->exec() != QDialog::Accepted || TntSaveDialog1->selectedFiles().isEmpty())
        return std::nullopt;
    return TntSaveDialog1->selectedFiles().constFirst();
}
