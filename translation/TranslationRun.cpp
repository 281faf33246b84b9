#include "translation/TranslationRun.h"

#include "base/Languages.h"
#include "po/DestinationAssembly.h"
#include "po/KeptTranslations.h"
#include "po/PoHeader.h"
#include "translation/EngineMark.h"
#include "translation/ExchangeError.h"
#include "translation/ServiceSetting.h"
#include "translation/WebExchange.h"

#include <algorithm>
#include <optional>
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
}

TTranslationRun::~TTranslationRun()
{
    Q_ASSERT_X(!FRunning, "TTranslationRun", "destroyed while a run is on the stack");
}

bool TTranslationRun::Execute()
{
    if (FRunning)
        return false;
    // A malformed address fails every request alike; the run would try again for ever.
    CheckServiceHost(FServiceHost);
    FRunning = true;
    FAbandoned = false;
    FInterrupted = false;
    FGivenUp = 0;
    FGivenUpReasons.clear();
    FOutcome = {};
    FGuesses.clear();
    FFailureShown.clear();
    FEngineText.clear();
    FStopSeen.invalidate();
    const auto finished = qScopeGuard([this] { FRunning = false; });

    ClearWorkList(FWorkList);
    FLineMap.Clear();
    TWorkListOptions options{FHost.UntranslatedOnly(), FHost.Intelligent(),
                             GettextLanguageCode(LanguageCode(FHost.DestinationLanguage()))};
    options.KeepCode = FHost.KeepCode();
    // The destination's plural rule and header are the destination language's, as msginit
    // makes a catalogue of a template, whatever language the source catalogue is in.
    options.PluralForms = LanguagePluralForms(FHost.DestinationLanguage());
    options.RevisionTime = FClock();
    BuildWorkList(FWorkList, FHost.SourceText(), options);
    FOutcome.Items = FWorkList.ItemCount();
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

bool TTranslationRun::StopGraceOver()
{
    if (!StopRequested())
        return false;
    if (!FStopSeen.isValid())
        FStopSeen.start();
    return FStopSeen.hasExpired(FStopGrace);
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

    MarkFilledItems();
    if (!FAbandoned) {
        FHost.RefillDestination([this](TLineSink& destination) {
            return AssembleDestination(FWorkList, destination, &FLineMap);
        });
    }
}

// A stopgap: the loop of one request at a time is the loop of many with one slot.
void TTranslationRun::RunOneAtATime(int count)
{
    RunInFlight(count, 1);
}

void TTranslationRun::AcceptTranslation(int entry)
{
    // A translation that fails a check is not used: its msgstr stays as the source has it,
    // unless every guess is to be written marked fuzzy.
    const TCheckedTranslation checked = KeepTranslation(FWorkList, entry, FHost.MarkFuzzy());
    if (checked.Accepted())
        ++FOutcome.Translated;
    else
        ++FOutcome.LeftUntranslated[CheckFailureText(checked.Failure)];
    if (!checked.Accepted() && !checked.Rejected.isEmpty())
        FGuesses.insert(entry);
    if (!FFailureShown.isEmpty()) {
        FFailureShown.clear();
        FHost.ShowFailure(QString());
    }
    FFailurePause = 0;
}

void TTranslationRun::GiveUp(const QString& failure)
{
    ++FGivenUp;
    ++FGivenUpReasons[failure];
    ++FOutcome.LeftUntranslated[failure];
}

int TTranslationRun::NoteFailure(const TFailedAttempt& failure)
{
    // A service that keeps failing is not asked again at once: the pause doubles with every
    // failure in a row, up to a ceiling, and is at least what the service asked for.
    FFailurePause =
        FFailurePause == 0 ? FirstFailurePause : qMin(FFailurePause * 2, LongestFailurePause);
    const int pause = qMax(FFailurePause, qMin(failure.RetryAfter, THttpClient::LongestRetryAfter));
    ++FOutcome.FailedAttempts[failure.Text];
    FFailureShown = NextAttemptText(FServiceHost, failure.Text, pause);
    FHost.ShowFailure(FFailureShown);
    return pause;
}

void TTranslationRun::MarkFilledItems()
{
    // The forms of a plural entry are written together or not at all; those taken back were
    // counted as translated unless they were guesses written only for the fuzzy marking.
    for (const int entry : LeaveIncompletePluralEntries(FWorkList)) {
        if (FGuesses.contains(entry))
            continue;
        --FOutcome.Translated;
        ++FOutcome.LeftUntranslated[IncompletePluralEntryText()];
    }
    // A machine translation is a guess until someone has looked at it: with the option, every
    // msgstr this run filled is written fuzzy, so that msgfmt leaves it out until then. The
    // assembly writes what is decided here.
    if (FHost.MarkFuzzy())
        MarkTranslatedItemsFuzzy(FWorkList);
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

void TTranslationRun::PauseAfterFailure(int length)
{
    // Events go on being processed during the pause.
    QElapsedTimer pause;
    pause.start();
    for (;;) {
        FHost.ProcessEvents();
        if (StopRequested())
            return;
        const qint64 left = length - pause.elapsed();
        if (left <= 0)
            return;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, PauseSlice)));
    }
}
