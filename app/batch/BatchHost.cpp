#include "BatchHost.h"

#include <cstdio>
#include <QCoreApplication>
#include <unistd.h>

volatile std::sig_atomic_t BatchInterrupted = 0;

namespace {

// A terminal's bar is redrawn at most this often; a log gets a line at every step of this many
// percent.
constexpr int RedrawInterval = 100;
constexpr int LogPercentStep = 5;
constexpr int BarWidth = 30;

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void SetStopSignals(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int stop : StopSignals)
        sigaction(stop, &action, nullptr);
}

extern "C" void OnInterrupt(int)
{
    // The default action comes back for all three after the first, so a second signal of any
    // kind ends a run whose pending request takes too long. sigaction may be called here.
    SetStopSignals(SIG_DFL);
    BatchInterrupted = 1;
}

} // namespace

void RemoveInterruptHandler()
{
    SetStopSignals(SIG_DFL);
}

void InstallInterruptHandler()
{
    // Ctrl+C, and the SIGTERM and SIGHUP of timeout, CI runners, systemd and a closed terminal,
    // all stop the run the same way.
    SetStopSignals(OnInterrupt);
    // Ctrl+C reaches the whole pipeline: when the reader of our progress (tee, less) is gone,
    // writing to it must fail quietly, not end the program before the destination is written.
    std::signal(SIGPIPE, SIG_IGN);
}

TBatchHost::TBatchHost(TRunOptions options)
    : FOptions(options), FTerminal(isatty(STDERR_FILENO) != 0)
{
}

void TBatchHost::SetProgressMaximum(int maximum)
{
    FMaximum = maximum;
}

void TBatchHost::SetProgressPosition(int position)
{
    FPosition = position;
}

void TBatchHost::SetEstimateText(const QString& text)
{
    // The run clears the estimate once, after its last pass: the display is finished then.
    if (text.isEmpty()) {
        if (FMaximum > 0)
            ShowProgress(true);
        return;
    }
    FEstimate = text;
    ShowProgress(false);
}

void TBatchHost::ProcessEvents()
{
    QCoreApplication::processEvents();
}

void TBatchHost::ShowNotice(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void TBatchHost::ShowRunFailure(const QString& text)
{
    // The kind is what comes before the pause, which changes from one attempt to the next.
    const QString kind = text.section(QStringLiteral("; next attempt"), 0, 0);
    if (text.isEmpty() || FFailuresShown.contains(kind))
        return;
    FFailuresShown.insert(kind);
    std::fprintf(stderr, "%squillbridge-batch: %s\n", FBarShown ? "\r\x1b[K" : "",
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TBatchHost::ShowEngine(const QString& text)
{
    if (FEngineShown)
        return;
    FEngineShown = true;
    // Above the bar, which the next step draws again.
    std::fprintf(stderr, "%s%s\n", FBarShown ? "\r\x1b[K" : "", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TBatchHost::ShowProgress(bool final)
{
    const int percent = FMaximum > 0 ? static_cast<int>(qint64(FPosition) * 100 / FMaximum) : 100;
    if (FTerminal) {
        if (!final && FBarShown && FSinceShown.isValid() &&
            FSinceShown.elapsed() < RedrawInterval && FPosition < FMaximum)
            return;
        const int filled =
            FMaximum > 0 ? static_cast<int>(qint64(FPosition) * BarWidth / FMaximum) : BarWidth;
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(BarWidth - filled, '-');
        std::fprintf(stderr, "\r[%s] %d/%d %3d%%  %s\x1b[K", bar.constData(), FPosition, FMaximum,
                     percent, FEstimate.toLocal8Bit().constData());
        if (final)
            std::fputc('\n', stderr);
        std::fflush(stderr);
        FBarShown = true;
        FSinceShown.start();
        return;
    }
    const int bucket = percent / LogPercentStep;
    if (bucket == FLastPercent && !(final && FPosition != FLastLogged))
        return;
    FLastPercent = bucket;
    FLastLogged = FPosition;
    std::fprintf(stderr, "%d/%d entries (%d%%), %s\n", FPosition, FMaximum, percent,
                 FEstimate.toLocal8Bit().constData());
    std::fflush(stderr);
}
