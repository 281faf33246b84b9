#include "window/TfrmMain.h"
#include "window/TPoEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

void TfrmMain::actTranslateExecute()
{
    FSession->actTranslateExecute();
}

void TfrmMain::actStopExecute()
{
    FSession->actStopExecute();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!FSession->RequestClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::CloseNow()
{
    close();
}

TRunOptions TfrmMain::Options()
{
    const QAction* requests = agRequestsAtOnce->checkedAction();
    return {actUntranslatedOnly->isChecked(), actIntelligentAction1->isChecked(),
            cbSourceLanguage->currentIndex(), cbDestinationLanguage->currentIndex(),
            requests ? requests->data().toInt() : 1};
}

void TfrmMain::ShowCommands(const TCommandStates& commands)
{
    actSaveSource->setEnabled(commands.SaveSource);
    actSaveDestination->setEnabled(commands.SaveDestination);
    actTranslate->setEnabled(commands.Translate);
    actStop->setEnabled(commands.Stop);
}

void TfrmMain::SetProgressMaximum(int maximum)
{
    pbTranslate->setMaximum(maximum);
}

void TfrmMain::SetProgressPosition(int position)
{
    pbTranslate->setValue(position);
}

void TfrmMain::StepProgress()
{
    pbTranslate->setValue(std::min(pbTranslate->value() + 1, pbTranslate->maximum()));
}

void TfrmMain::SetEstimateText(const QString& text)
{
    sbStatusPanel2->setText(text);
}

void TfrmMain::ProcessEvents()
{
    QCoreApplication::processEvents();
}

void TfrmMain::RefillDestination(const std::function<void(TLineSink&)>& assemble)
{
    // The destination list's style is CRLF for good: it is only ever cleared and refilled.
    TPoEditor::TLineWriter destination(*seDestination, LineBreakStyle::CRLF);
    assemble(destination);
}

void TfrmMain::ShowNotice(const QString& text)
{
    QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    box.exec();
}
