#include "window/TfrmMain.h"
#include "window/TPoEditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

void TfrmMain::actTranslateExecute()
{
    // A Translate that arrives inside an interrupted run returns at once without running.
    FRun->actTranslateExecute();
    if (FCloseRequested && !FRun->IsRunning())
        close();
}

void TfrmMain::actStopExecute()
{
    FRun->actStopExecute();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The run, its client and its work list are on the stack below this event: the window
    // stays until the run has returned, then closes itself.
    if (FRun->IsRunning()) {
        FCloseRequested = true;
        FRun->Abandon();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMain::UntranslatedOnly()
{
    return actUntranslatedOnly->isChecked();
}

bool TfrmMain::Intelligent()
{
    return actIntelligentAction1->isChecked();
}

int TfrmMain::SourceLanguage()
{
    return cbSourceLanguage->currentIndex();
}

int TfrmMain::DestinationLanguage()
{
    return cbDestinationLanguage->currentIndex();
}

bool TfrmMain::TranslateEnabled()
{
    return actTranslate->isEnabled();
}

void TfrmMain::SetStopEnabled(bool enabled)
{
    actStop->setEnabled(enabled);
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

void TfrmMain::RefillDestination(const std::function<bool(TLineSink&)>& assemble)
{
    bool saveEnabled = false;
    {
        // The destination list's style is CRLF for good: it is only ever cleared and refilled.
        TPoEditor::TLineWriter destination(*seDestination, LineBreakStyle::CRLF);
        saveEnabled = assemble(destination);
    }
    actSaveDestination->setEnabled(saveEnabled);
}

void TfrmMain::ShowOperationAborted()
{
    QMessageBox box(QMessageBox::Information, windowTitle(), QStringLiteral("Operation aborted"),
                    QMessageBox::Ok, this);
    box.exec();
}
