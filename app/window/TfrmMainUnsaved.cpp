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

bool TfrmMain::SourceUnsaved() const
{
    return seSource->isModified();
}

bool TfrmMain::DestinationUnsaved() const
{
    return !seDestination->IsTextEmpty() && (seDestination->isModified() || FDestinationRefilled);
}

bool TfrmMain::ConfirmDiscard()
{
    // Each document with changes is asked about on its own, source first; Cancel keeps
    // everything as it was, also a document already saved by an earlier answer.
    const TDocumentSession& documents = FSession->Documents();
    struct TSide
    {
        bool (TfrmMain::*Unsaved)() const;
        QString FileName;
        QString Fallback;
        QAction* Save;
    };
    const TSide sides[] = {
        {&TfrmMain::SourceUnsaved, documents.FSourceFileName, QStringLiteral("the source"),
         actSaveSource},
        {&TfrmMain::DestinationUnsaved, documents.FDestinationFileName,
         QStringLiteral("the destination"), actSaveDestination},
    };
    for (const TSide& side : sides) {
        if (!(this->*side.Unsaved)())
            continue;
        const QString name = side.FileName.isEmpty()
                                 ? side.Fallback
                                 : u'"' + QFileInfo(side.FileName).fileName() + u'"';
        QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                        QStringLiteral("Save the changes to %1?").arg(name),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("UnsavedQuestion"));
        box.setInformativeText(QStringLiteral("Your changes are lost if you don't save them."));
        box.setDefaultButton(QMessageBox::Save);
        switch (box.exec()) {
        case QMessageBox::Save:
            // A failed save is shown as any other, and a cancelled dialog leaves the changes:
            // either way nothing is discarded.
            side.Save->trigger();
            if ((this->*side.Unsaved)())
                return false;
            break;
        case QMessageBox::Discard:
            break;
        default:
            return false;
        }
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!FSession->RequestClose()) {
        event->ignore();
        return;
    }
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

namespace {

// The one local .po file that data carries, or an empty string.
QString DroppedCatalogue(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return QString();
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(u".po", Qt::CaseInsensitive))
        return QString();
    return url.toLocalFile();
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
