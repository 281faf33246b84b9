// The run's loop with several exchanges on the wire at once (TTranslationRun::RunInFlight).

#include "base/Languages.h"
#include "translation/ExchangeError.h"
#include "translation/TranslationRun.h"
#include "translation/WebExchange.h"

#include <deque>
#include <optional>
#include <QElapsedTimer>
#include <QHash>
#include <QScopeGuard>
#include <QThread>
#include <vector>

namespace {

// While nothing is in flight, the pause after a failure sleeps in slices this long, processing
// events between them, so that Stop is seen at once.
constexpr int PauseSlice = 20;

struct TExchangeInFlight
{
    int Entry = 0;
    int Ticket = 0;
    // The pause that was the last one when the exchange started: its failure grows the pause
    // only when no later pause has begun, so that the requests that were already on the wire when
    // a service went down count as one failure, not as one each.
    int PauseNumber = 0;
};

} // namespace

void TTranslationRun::RunInFlight(int count, int requestsAtOnce)
{
    std::vector<TExchangeInFlight> inFlight;
    // Items that failed and wait for their next attempt, before any entry not yet begun.
    std::deque<int> retries;
    QHash<int, int> failedAttempts;
    int next = 0;
    int finished = 0;
    bool stopping = false;
    int pauses = 0;
    qint64 pauseLength = 0;
    QElapsedTimer pause;
    QElapsedTimer pass;
    pass.start();
    // Whatever leaves early, no exchange of this run stays on the wire into the next.
    const auto dropped = qScopeGuard([this] { FClient.CancelGets(); });

    auto pauseLeft = [&]() -> qint64 {
        return pause.isValid() ? qMax<qint64>(0, pauseLength - pause.elapsed()) : 0;
    };
    // A stopgap: the ends of the GETs, collected by polling the host's events.
    std::deque<THttpClient::TFinishedGet> ends;
    auto waitForGet = [&]() -> std::optional<THttpClient::TFinishedGet> {
        while (ends.empty()) {
            if (StopGraceOver()) {
                FClient.CancelGets();
                return THttpClient::TFinishedGet{
                    inFlight.front().Ticket,
                    {},
                    TExchangeFault{TExchangeFailure::Stopped, 0, QStringLiteral("Stopped"), 0}};
            }
            FHost.ProcessEvents();
            if (!ends.empty())
                break;
            QThread::msleep(1);
            if (pauseLeft() > 0)
                return std::nullopt;
        }
        THttpClient::TFinishedGet finished = std::move(ends.front());
        ends.pop_front();
        return finished;
    };
    auto endPass = [&] {
        ++finished;
        FHost.StepProgress();
        FItemTimes.AddPass(pass.restart());
        FHost.SetEstimateText(EstimateText(count - finished, FItemTimes.AverageItemTime()));
    };

    for (;;) {
        while (!stopping && pauseLeft() == 0 && int(inFlight.size()) < requestsAtOnce) {
            int entry = 0;
            if (!retries.empty()) {
                entry = retries.front();
                retries.pop_front();
            } else if (next < count) {
                entry = next++;
            } else {
                break;
            }
            if (TTranslatableItem* item = FWorkList.Item(entry)) {
                const int ticket = StartTranslation(FClient, FServiceHost, *item,
                                                    LanguageCode(FHost.SourceLanguage()),
                                                    LanguageCode(FHost.DestinationLanguage()),
                                                    [&ends](THttpClient::TFinishedGet finished) {
                                                        ends.push_back(std::move(finished));
                                                    });
                inFlight.push_back({entry, ticket, pauses});
            } else {
                endPass();
            }
        }
        if (inFlight.empty() && (stopping || (retries.empty() && next >= count)))
            break;

        if (inFlight.empty()) {
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(pauseLeft(), PauseSlice)));
        } else if (const std::optional<THttpClient::TFinishedGet> done = waitForGet()) {
            const auto exchange =
                std::find_if(inFlight.begin(), inFlight.end(), [&done](const TExchangeInFlight& e) {
                    return e.Ticket == done->Ticket;
                });
            Q_ASSERT(exchange != inFlight.end());
            const TExchangeInFlight ended = *exchange;
            inFlight.erase(exchange);
            std::optional<TFailedAttempt> failure;
            if (const std::optional<TExchangeFault> fault =
                    FinishTranslation(*FWorkList.Item(ended.Entry), *done))
                failure =
                    TFailedAttempt{ExchangeFailureText(fault->Kind, fault->Status),
                                   fault->Kind == TExchangeFailure::Stopped, fault->RetryAfter};
            if (failure && (failure->Stopped || StopRequested())) {
                // Cut off by the stop: no attempt of the item, which stays as it was.
                stopping = true;
            } else if (!failure) {
                ShowEngine(done->Answer);
                AcceptTranslation(ended.Entry);
                failedAttempts.remove(ended.Entry);
                endPass();
            } else {
                const int attempts = ++failedAttempts[ended.Entry];
                if (FAttemptLimit > 0 && attempts >= FAttemptLimit) {
                    failedAttempts.remove(ended.Entry);
                    GiveUp(failure->Text);
                    ++finished;
                    FHost.StepProgress();
                } else {
                    retries.push_back(ended.Entry);
                }
                // Failed attempts do not count for the estimate; the next pass starts now.
                pass.restart();
                FHost.SetEstimateText(EstimateText(count - finished, FItemTimes.AverageItemTime()));
                // A service that keeps failing is not asked again at once: no slot starts a
                // request until the pause has passed, and it doubles with every failure in a
                // row. The requests that were already on the wire when it went down count as one.
                if (ended.PauseNumber == pauses) {
                    const int length = NoteFailure(*failure);
                    if (!retries.empty() || next < count) {
                        pauseLength = length;
                        pause.start();
                        ++pauses;
                    }
                } else {
                    ++FOutcome.FailedAttempts[failure->Text];
                }
            }
        }

        FHost.ProcessEvents();
        if (StopRequested())
            stopping = true;
    }
    FInterrupted = finished < count;
    FOutcome.Interrupted = FInterrupted;
}
