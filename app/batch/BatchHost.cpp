// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchHost.h"

#include "base/Errors.h"

#include <cstdio>
#include <QCoreApplication>
#include <unistd.h>

namespace {

// A terminal's bar is redrawn at most this often; a log gets a line at every step of this many
// percent.
constexpr int RedrawInterval = 100;
constexpr int LogPercentStep = 5;
constexpr int BarWidth = 30;

// Failures that say the page cannot be reached at all, whatever the message: nothing listens,
// the host is unknown, no answer comes, or a gateway says the server behind it is away. A
// failure of one message's own (no translation in the answer, a 500 for its text) is not one.
bool PageUnreachable(const TExchangeFault& fault)
{
    switch (fault.Kind) {
    case TExchangeFailure::Refused:
    case TExchangeFailure::HostNotFound:
    case TExchangeFailure::Timeout:
    case TExchangeFailure::Connection:
    case TExchangeFailure::Tls:
        return true;
    case TExchangeFailure::HttpStatus:
        return fault.Status == 502 || fault.Status == 503 || fault.Status == 504;
    default:
        return false;
    }
}

} // namespace

TBatchHost::TBatchHost(TRunOptions options, QString serviceHost)
    : FOptions(std::move(options)), FServiceHost(std::move(serviceHost)),
      FTerminal(isatty(STDERR_FILENO) != 0)
{
}

void TBatchHost::ShowProgress(const TRunProgress& progress)
{
    // A run that has ended shows no entries: the display is finished then, once.
    if (progress.Entries == 0) {
        if (FMaximum > 0)
            DrawProgress(true);
        FMaximum = 0;
        return;
    }
    FMaximum = progress.Messages;
    FPosition = progress.MessagesDone;
    // Nothing is drawn before the first estimate, which comes with the first finished message.
    if (progress.Estimate.isEmpty())
        return;
    FEstimate = progress.Estimate;
    DrawProgress(false);
}

void TBatchHost::ShowRunEnd(const QString& summary)
{
    Q_UNUSED(summary); // printed after the destination is written
    FRunEnded = true;
    QCoreApplication::quit();
}

void TBatchHost::ShowNotice(const QString& text)
{
    if (FQuiet)
        return;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void TBatchHost::ShowAttemptFailure(const std::optional<TAttemptFailure>& failure)
{
    if (!failure) {
        FRecovered = true;
        return;
    }
    // Every attempt of the message failed with no success between them: a page that cannot be
    // reached fails every other message the same way.
    if (failure->GivenUp && !FRecovered && PageUnreachable(failure->Fault) && FOnPageDown &&
        !FPageDown) {
        FPageDown = true;
        FOnPageDown();
    }
    FRecovered = false;
    // Keyed as the summary counts them: the pause changes from one attempt to the next.
    if (!FFailuresShown.insert(TRunReason::Of(failure->Fault)).second)
        return;
    const QString text = NextAttemptText(FServiceHost, failure->Fault, failure->Pause);
    std::fprintf(stderr, "%squillbridge-batch: %s\n", FBarShown ? "\r\x1b[K" : "",
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TBatchHost::ShowMemoryProblems(const QStringList& problems)
{
    for (const QString& problem : problems)
        std::fprintf(stderr, "%squillbridge-batch: %s\n", FBarShown ? "\r\x1b[K" : "",
                     ErrorSentence(problem).toLocal8Bit().constData());
    std::fflush(stderr);
}

void TBatchHost::ShowEngine(const QString& text)
{
    if (FEngineShown || FQuiet)
        return;
    FEngineShown = true;
    // Above the bar, which the next step draws again.
    std::fprintf(stderr, "%s%s\n", FBarShown ? "\r\x1b[K" : "", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TBatchHost::DrawProgress(bool final)
{
    if (FQuiet)
        return;
    const int percent = FMaximum > 0 ? static_cast<int>(qint64(FPosition) * 100 / FMaximum) : 100;
    if (FTerminal) {
        if (!final && FBarShown && FSinceShown.isValid() &&
            FSinceShown.elapsed() < RedrawInterval && FPosition < FMaximum)
            return;
        const int filled =
            FMaximum > 0 ? static_cast<int>(qint64(FPosition) * BarWidth / FMaximum) : BarWidth;
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(BarWidth - filled, '-');
        std::fprintf(stderr, "\r[%s] %s %3d%%  %s\x1b[K", bar.constData(),
                     QCoreApplication::translate("TBatchHost", "%1 of %2 messages")
                         .arg(FPosition)
                         .arg(FMaximum)
                         .toLocal8Bit()
                         .constData(),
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
    std::fprintf(stderr, "%s\n",
                 QCoreApplication::translate("TBatchHost", "%1 of %2 messages (%3%), %4")
                     .arg(FPosition)
                     .arg(FMaximum)
                     .arg(percent)
                     .arg(FEstimate)
                     .toLocal8Bit()
                     .constData());
    std::fflush(stderr);
}
