// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TErrorDisplay.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>

bool TfrmMain::ConfirmDiscard()
{
    // Each document with changes is asked about on its own, source first; Cancel keeps
    // everything as it was, also a document already saved by an earlier answer.
    const TDocumentSession& documents = FSession->Documents();
    return AskToSave(&TUnsavedStates::Source, documents.FSourceFileName, tr("the source"),
                     actSaveSource) &&
           AskToSave(&TUnsavedStates::Destination, documents.FDestinationFileName,
                     tr("the destination"), actSaveDestination);
}

bool TfrmMain::ConfirmReplaceDestination()
{
    return AskToSave(&TUnsavedStates::DestinationHandEdited,
                     FSession->Documents().FDestinationFileName, tr("the destination"),
                     actSaveDestination);
}

bool TfrmMain::AskToSave(bool TUnsavedStates::*unsaved, const QString& fileName,
                         const QString& fallback, QAction* save)
{
    if (!(FSession->Unsaved().*unsaved))
        return true;
    const QString name =
        fileName.isEmpty() ? fallback : u'"' + QFileInfo(fileName).fileName() + u'"';
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                    tr("Save the changes to %1?").arg(name),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("UnsavedQuestion"));
    box.setInformativeText(tr("Your changes are lost if you don't save them."));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // A failed save is shown as any other, and a cancelled dialog leaves the changes:
        // either way nothing is discarded.
        save->trigger();
        return !(FSession->Unsaved().*unsaved);
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A run in progress ends at once: what it would still bring is of no use to a window that
    // closes, and the destination it would refill is asked about as it stands.
    FSession->Close();
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    // The service the window started serves nobody else.
    StopLocalService();
    QMainWindow::closeEvent(event);
}

namespace {

// The one local .po or .pot file that data carries, or an empty string.
QString DroppedCatalogue(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return QString();
    const QUrl url = data->urls().constFirst();
    QString file = url.toLocalFile();
    if (!url.isLocalFile() || !(file.endsWith(u".po", Qt::CaseInsensitive) ||
                                file.endsWith(u".pot", Qt::CaseInsensitive)))
        return QString();
    return file;
}

} // namespace

bool TfrmMain::IsDroppedCatalogue(const QMimeData* data)
{
    return !DroppedCatalogue(data).isEmpty();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedCatalogue(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const QString file = DroppedCatalogue(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // The same open command: its question about unsaved changes, its error display.
    if (ConfirmDiscard())
        RunCommand(this, [this, &file] { FileOpen1Accept(file); });
}
