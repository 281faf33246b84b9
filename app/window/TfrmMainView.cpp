// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"
#include "window/TSearch.h"
#include "window/TWindowTitle.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace {

// Scintilla's own limits of its zoom, in points added to every font.
constexpr int SmallestZoom = -10;
constexpr int LargestZoom = 20;
// The shortest time between two paints of the progress bar during a run, in milliseconds.
constexpr qint64 ProgressInterval = 50;

} // namespace

void TfrmMain::LinkZoom(TPoEditor& editor, TPoEditor& partner)
{
    // However one editor zooms (its own keys included), the other takes the same size; setting
    // the size it already has does not signal, so this never comes back.
    connect(&editor, &QsciScintillaBase::SCN_ZOOM, this, [&editor, &partner] {
        partner.zoomTo(int(editor.SendScintilla(QsciScintillaBase::SCI_GETZOOM)));
    });
}

void TfrmMain::ZoomEditors(int steps)
{
    const int zoom = int(seSource->SendScintilla(QsciScintillaBase::SCI_GETZOOM));
    seSource->zoomTo(std::clamp(zoom + steps, SmallestZoom, LargestZoom));
}

void TfrmMain::ResetZoom()
{
    seSource->zoomTo(0);
}

void TfrmMain::UpdateTitle()
{
    const TDocumentSession& documents = FSession->Documents();
    const TUnsavedStates unsaved = FSession->Unsaved();
    const TTitleSide source{documents.FSourceFileName, !seSource->IsTextEmpty(), unsaved.Source};
    const TTitleSide destination{documents.FDestinationFileName, !seDestination->IsTextEmpty(),
                                 unsaved.Destination};
    setWindowTitle(WindowTitle(source, destination));
    lblSourceTitle->setToolTip(QDir::toNativeSeparators(documents.FSourceFileName));
    lblDestinationTitle->setToolTip(QDir::toNativeSeparators(documents.FDestinationFileName));
}

void TfrmMain::ShowStatusMessage(const QString& text)
{
    sbStatusMessage->setText(text);
    // A narrow window cuts the panel short: the whole text stays one hover away.
    sbStatusMessage->setToolTip(text);
}

void TfrmMain::ShowCommandMessage(const QString& text)
{
    sbCommandMessage->setText(text);
    sbCommandMessage->setToolTip(text);
}

void TfrmMain::ShowSearchOutcome(QLineEdit& box, TSearchOutcome outcome)
{
    const bool notFound = outcome == TSearchOutcome::NotFound;
    // The box itself shows that its text was not found, until the text changes or is found.
    box.setProperty("notFound", notFound);
    QPalette palette = box.parentWidget()->palette();
    if (notFound)
        palette.setColor(QPalette::Base, QColor(255, 204, 204));
    box.setPalette(palette);
    // Beside the run's summary, which stays.
    if (outcome == TSearchOutcome::Wrapped)
        ShowCommandMessage(tr("Search passed the end and went on from the top"));
    else if (notFound && box.text().isEmpty())
        ShowCommandMessage(tr("Nothing to search for: the search box is empty"));
    else if (notFound)
        ShowCommandMessage(tr("Not found: \"%1\"").arg(box.text()));
}

void TfrmMain::ShowProgress(const TRunProgress& progress)
{
    sbStatusPanel2->setText(progress.Estimate);
    if (progress.Entries == 0) {
        // The run has ended: the bar goes back to its start, without a text.
        pbTranslate->setValue(0);
        pbTranslate->setTextVisible(false);
        FProgressShown.invalidate();
        return;
    }
    // The bar counts the messages; the entries passed through (comments, the header) are not
    // the user's work.
    const int total = progress.Messages;
    const int done = std::clamp(progress.MessagesDone, 0, std::max(total, 0));
    // Its text changes with every message, and painting it costs more than an exchange with a
    // near page: between the start and the end it is shown at most every 50 ms.
    const bool between = done > 0 && done < total && done >= pbTranslate->value();
    if (between && FProgressShown.isValid() && FProgressShown.elapsed() < ProgressInterval)
        return;
    FProgressShown.start();
    // A range of 0 to 0 would turn the bar into a busy indicator.
    pbTranslate->setRange(0, std::max(total, 1));
    pbTranslate->setValue(done);
    pbTranslate->setFormat(tr("%1 of %2").arg(done).arg(total));
    pbTranslate->setTextVisible(true);
}
