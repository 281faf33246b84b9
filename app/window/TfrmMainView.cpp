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
    const TTitleSide source{documents.FSourceFileName, !seSource->IsTextEmpty(),
                            seSource->isModified()};
    const TTitleSide destination{documents.FDestinationFileName, !seDestination->IsTextEmpty(),
                                 seDestination->isModified() || FDestinationRefilled};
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

void TfrmMain::ShowSearchOutcome(QLineEdit& box, TSearchOutcome outcome)
{
    const bool notFound = outcome == TSearchOutcome::NotFound;
    // The box itself shows that its text was not found, until the text changes or is found.
    box.setProperty("notFound", notFound);
    QPalette palette = box.parentWidget()->palette();
    if (notFound)
        palette.setColor(QPalette::Base, QColor(255, 204, 204));
    box.setPalette(palette);
    if (outcome == TSearchOutcome::Wrapped)
        ShowStatusMessage(QStringLiteral("Search passed the end and went on from the top"));
    else if (notFound && box.text().isEmpty())
        ShowStatusMessage(QStringLiteral("Nothing to search for: the search box is empty"));
    else if (notFound)
        ShowStatusMessage(QStringLiteral("Not found: \"%1\"").arg(box.text()));
}

void TfrmMain::ShowProgress(int entries)
{
    const int count = int(FItemsBefore.size()) - 1;
    entries = std::clamp(entries, 0, std::max(count, 0));
    FProgressPosition = entries;
    FProgressReached = std::max(FProgressReached, entries);
    const int total = count > 0 ? FItemsBefore[std::size_t(count)] : 0;
    const int done = count > 0 ? FItemsBefore[std::size_t(entries)] : 0;
    // Its text changes with every message, and painting it costs more than an exchange with a
    // near page: between the start and the end it is shown at most every 50 ms.
    const bool between = done > 0 && done < total && done >= pbTranslate->value();
    if (between && FProgressShown.isValid() && FProgressShown.elapsed() < ProgressInterval)
        return;
    FProgressShown.start();
    // A range of 0 to 0 would turn the bar into a busy indicator.
    pbTranslate->setRange(0, std::max(total, 1));
    pbTranslate->setValue(done);
    pbTranslate->setFormat(QStringLiteral("%1 of %2").arg(done).arg(total));
}

void TfrmMain::SetProgressMaximum(int maximum)
{
    // Each entry is a message or a line passed through; the bar counts the messages.
    const TWorkList& list = FSession->Run().WorkList();
    const bool isList = list.Count() == maximum;
    FItemsBefore.assign(std::size_t(std::max(maximum, 0)) + 1, 0);
    for (int i = 0; i < maximum; ++i)
        FItemsBefore[std::size_t(i) + 1] =
            FItemsBefore[std::size_t(i)] + (!isList || list.Item(i) ? 1 : 0);
    FProgressPosition = 0;
    FProgressReached = 0;
    pbTranslate->setTextVisible(true);
    ShowProgress(0);
}

void TfrmMain::SetProgressPosition(int position)
{
    ShowProgress(position);
}

void TfrmMain::StepProgress()
{
    ShowProgress(FProgressPosition + 1);
}

QString TfrmMain::RunSummary() const
{
    return FSession->RunSummary();
}
