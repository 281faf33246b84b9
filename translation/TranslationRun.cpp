#include "translation/TranslationRun.h"

#include "base/Languages.h"
#include "po/DestinationAssembly.h"
#include "po/PoHeader.h"
#include "translation/EngineMark.h"
#include "translation/ExchangeError.h"
#include "translation/WebExchange.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

namespace {

// The pause after a failure sleeps in slices this long, processing events between them, so that
// Stop is seen at once.
constexpr int PauseSlice = 20;

} // namespace

TTranslationRun::TTranslationRun(TTranslationRunHost& host, QString serviceHost)
    : FHost(host), FServiceHost(std::move(serviceHost))
{
    FClient.SetWaitHook([this] { FHost.ProcessEvents(); });
}

TTranslationRun::~TTranslationRun()
{
    Q_ASSERT_X(!FRunning, "TTranslationRun", "destroyed while a run is on the stack");
}

bool TTranslationRun::Execute()
{
    if (FRunning)
        return false;
    FRunning = true;
    FAbandoned = false;
    FInterrupted = false;
    FGivenUp = 0;
    FGivenUpReasons.clear();
    FEngineText.clear();
    const auto finished = qScopeGuard([this] { FRunning = false; });

    ClearWorkList(FWorkList);
    FLineMap.Clear();
    TWorkListOptions options{FHost.UntranslatedOnly(), FHost.Intelligent(),
                             GettextLanguageCode(LanguageCode(FHost.DestinationLanguage()))};
    options.KeepCode = FHost.KeepCode();
    BuildWorkList(FWorkList, FHost.SourceText(), options);
    RunTranslation();
    return true;
}

void TTranslationRun::Abandon()
{
    if (FRunning)
        FAbandoned = true;
}

bool TTranslationRun::StopRequested()
{
    return FAbandoned || FHost.StopRequested();
}

void TTranslationRun::RunTranslation()
{
    const int count = FWorkList.Count();
    FHost.SetProgressMaximum(count);
    FHost.SetProgressPosition(0);
    const auto cleared = qScopeGuard([this] {
        FHost.SetEstimateText(QString());
        FHost.SetProgressPosition(0);
    });
    FFailurePause = 0;
    if (const int requestsAtOnce = qBound(1, FHost.RequestsAtOnce(), MaxRequestsAtOnce);
        requestsAtOnce > 1)
        RunInFlight(count, requestsAtOnce);
    else
        RunOneAtATime(count);

    if (!FAbandoned) {
        MarkFilledItems();
        FHost.RefillDestination([this](TLineSink& destination) {
            return AssembleDestination(FWorkList, destination, &FLineMap);
        });
    }
}

void TTranslationRun::RunOneAtATime(int count)
{
    QByteArray answerStream;
    int failedAttempts = 0;
    int i = 0;

    while (i < count) {
        QElapsedTimer pass;
        pass.start();
        if (TTranslatableItem* item = FWorkList.Item(i)) {
            bool translated = false;
            QString failure;
            try {
                TranslateItem(FClient, FServiceHost, *item, LanguageCode(FHost.SourceLanguage()),
                              LanguageCode(FHost.DestinationLanguage()), answerStream);
                translated = true;
            } catch (const EExchangeError& error) {
                // Whatever failed, the same item is tried again on the next pass.
                failure = ExchangeFailureText(error.Kind(), error.Status());
            } catch (const std::exception&) {
                failure = ExchangeFailureText(TExchangeFailure::Other);
            }
            if (translated) {
                ShowEngine(answerStream);
                failedAttempts = 0;
                FFailurePause = 0;
                ++i;
                FHost.StepProgress();
            } else {
                ++failedAttempts;
                if (FAttemptLimit > 0 && failedAttempts >= FAttemptLimit) {
                    failedAttempts = 0;
                    ++FGivenUp;
                    ++FGivenUpReasons[failure];
                    ++i;
                    FHost.StepProgress();
                }
                if (i < count)
                    PauseAfterFailure();
            }
        } else {
            FHost.StepProgress();
            ++i;
        }
        FItemTimes.AddPass(pass.elapsed());
        FHost.SetEstimateText(EstimateText(count - i, FItemTimes.AverageItemTime()));

        // Also when every request fails before it waits on the network (a host name that does
        // not resolve), Stop gets its chance on every pass.
        FHost.ProcessEvents();
        if (StopRequested())
            break;
    }
    FInterrupted = i < count;
}

void TTranslationRun::MarkFilledItems()
{
    // A machine translation is a guess until someone has looked at it: with the option, every
    // msgstr this run filled is written fuzzy, so that msgfmt leaves it out until then. The
    // assembly writes what is decided here.
    if (!FHost.MarkFuzzy())
        return;
    for (int i = 0; i < FWorkList.Count(); ++i)
        if (const TTranslatableItem* item = FWorkList.Item(i);
            item && !item->Translation().isEmpty())
            FWorkList.SetFuzzy(i, true);
}

void TTranslationRun::ShowEngine(const QByteArray& page)
{
    const std::optional<TEngineMark> mark = ReadEngineMark(page);
    if (!mark)
        return;
    QString text = EngineMarkText(*mark, FHost.SourceLanguage(), FHost.DestinationLanguage());
    if (text == FEngineText)
        return;
    FEngineText = std::move(text);
    FHost.SetEngineText(FEngineText);
}

QList<std::pair<QString, int>> TTranslationRun::GivenUpReasons() const
{
    QList<std::pair<QString, int>> reasons;
    for (auto reason = FGivenUpReasons.cbegin(); reason != FGivenUpReasons.cend(); ++reason)
        reasons.append({reason.key(), reason.value()});
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return reasons;
}

void TTranslationRun::PauseAfterFailure()
{
    // A service that keeps failing is not asked again at once: the pause doubles with every
    // failure in a row, up to a ceiling, and events go on being processed meanwhile.
    FFailurePause =
        FFailurePause == 0 ? FirstFailurePause : qMin(FFailurePause * 2, LongestFailurePause);
    QElapsedTimer pause;
    pause.start();
    for (;;) {
        FHost.ProcessEvents();
        if (StopRequested())
            return;
        const qint64 left = FFailurePause - pause.elapsed();
        if (left <= 0)
            return;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, PauseSlice)));
    }
}
