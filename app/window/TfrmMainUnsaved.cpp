#include "window/TErrorDisplay.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMessageBox>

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
