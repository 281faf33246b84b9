// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/LinePairing.h"
#include "session/ReplaceQuestion.h"
#include "translation/RunOutcome.h"
#include "window/TErrorDisplay.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

void TfrmMain::actTranslateExecute()
{
    // A source that will be refused for its syntax is refused before any question.
    FSession->Documents().CheckSourceSyntax(seSource->Utf8LinesView());
    bool keep = false;
    if (!ConfirmPseudoLocalisation() || !ConfirmReplaceDestination() ||
        !ConfirmReplaceTranslations(keep))
        return;
    // The work list is built from the options before the session's command returns; the run
    // goes on in the event loop, and its end comes to ShowRunEnd.
    FKeepTranslations = keep;
    const auto reset = qScopeGuard([this] { FKeepTranslations = false; });
    // The last run's summary stays until this one.
    ShowStatusMessage(QString());
    FSession->actTranslateExecute();
}

bool TfrmMain::ConfirmReplaceTranslations(bool& keep)
{
    // "Skip already translated strings" starts unchecked: without a word, a first run would
    // put machine text in the place of every human translation of the catalogue.
    const int count = TranslationsToReplace(seSource->Utf8LinesView(), Options());
    if (count == 0)
        return true;
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                    ReplaceTranslationsQuestion(count),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("ReplaceQuestion"));
    box.button(QMessageBox::Yes)->setText(tr("&Replace"));
    box.button(QMessageBox::No)->setText(tr("&Keep them"));
    box.setInformativeText(tr("Keep them translates only the messages without a translation."));
    // The answer that loses nothing is the one Enter gives.
    box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::No:
        keep = true;
        return true;
    default:
        return false;
    }
}

void TfrmMain::actStopExecute()
{
    FSession->actStopExecute();
}

TRunOptions TfrmMain::Options()
{
    const QAction* requests = agRequestsAtOnce->checkedAction();
    TRunOptions options{actUntranslatedOnly->isChecked() || FKeepTranslations,
                        actIntelligentAction1->isChecked(),
                        cbSourceLanguage->currentIndex(),
                        cbDestinationLanguage->currentIndex(),
                        requests ? requests->data().toInt() : 1,
                        actMarkFuzzy->isChecked(),
                        actKeepCode->isChecked()};
    options.Memory = FMemorySettings;
    options.Memory.MemoryOnly = actMemoryOnly->isChecked();
    return options;
}

void TfrmMain::ShowCommands(const TCommandStates& commands)
{
    actSaveSource->setEnabled(commands.SaveSource);
    actSaveDestination->setEnabled(commands.SaveDestination);
    actTranslate->setEnabled(commands.Translate);
    actStop->setEnabled(commands.Stop);
    UpdateTitle();
}

void TfrmMain::RefillDestination(const std::function<void(TLineSink&)>& assemble)
{
    // The end of a run comes from the event loop, outside any command: a failure while the text
    // is written (out of memory) is shown as a command's would be, once the writing is undone.
    RunCommand(this, [this, &assemble] { WriteDestination(assemble); });
}

void TfrmMain::WriteDestination(const std::function<void(TLineSink&)>& assemble)
{
    {
        // The new text takes the place of the old where the source stands: neither its passing
        // emptiness nor its start at the top is passed on to the source.
        const TScrollLink::THold hold(*FScrollLink);
        {
            // The destination list's style is CRLF for good: it is only ever cleared and
            // refilled.
            TPoEditor::TLineWriter destination(*seDestination, LineBreakStyle::CRLF);
            assemble(destination);
        }
        // Added flag lines move the destination's lines against the source's: the pairs are
        // found in the two texts, as after any edit (a source edited during the run no longer
        // has the lines the run's work list was built from).
        FScrollLink->SetLineMap(
            PairLines(seSource->Utf8LinesView(), seDestination->Utf8LinesView()));
        // The caret goes to the source caret's line when that is in view, so that the first key
        // pressed in the destination does not take the pair back to the top.
        // In rows, which the empty rows beside the other text's extra lines take part in.
        const long top = seSource->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
        const long onScreen = seSource->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
        int line = 0, index = 0;
        seSource->getCursorPosition(&line, &index);
        const long row = seSource->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, long(line));
        if (row < top || row >= top + onScreen)
            line = int(seSource->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, top));
        line = FScrollLink->LineMap().Destination(line);
        line = std::min(line, std::max(seDestination->lines() - 1, 0));
        seDestination->SendScintilla(
            QsciScintilla::SCI_SETEMPTYSELECTION,
            seDestination->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, long(line)));
    }
    FScrollLink->Align(*seSource);
    ShowRunMarks();
    UpdateTitle();
}

void TfrmMain::ShowNotice(const QString& text)
{
    // The application's title, as the error display has: the window's names its files.
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, this);
    box.exec();
}

void TfrmMain::ShowAttemptFailure(const std::optional<TAttemptFailure>& failure)
{
    // The last failure stays until an attempt succeeds again.
    ShowStatusMessage(
        failure ? NextAttemptText(FSession->Run().ServiceHost(), failure->Fault, failure->Pause)
                : QString());
}

void TfrmMain::ShowMemoryProblems(const QStringList& problems)
{
    // A box the user closes: the files named stay left out of every run until they are mended
    // or removed, which a status bar message, replaced at the run's end, would not say.
    ShowWarnings(this, problems);
}

void TfrmMain::ShowRunEnd(const QString& summary)
{
    ShowStatusMessage(summary);
    UpdateTitle();
}

void TfrmMain::ShowEngine(const QString& text)
{
    sbEngine->setText(text);
    sbEngine->setToolTip(text);
}
