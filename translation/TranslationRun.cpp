// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/TranslationRun.h"

#include "base/Languages.h"
#include "po/DestinationAssembly.h"
#include "po/KeptTranslations.h"
#include "po/PoHeader.h"
#include "translation/EngineMark.h"
#include "translation/MemoryFill.h"
#include "translation/ServiceSetting.h"
#include "translation/WebExchange.h"

#include <algorithm>

TTranslationRun::TTranslationRun(TRunListener& listener, QString serviceHost,
                                 TExchangeLimits limits)
    : FListener(listener), FServiceHost(std::move(serviceHost)), FClient(limits)
{
    // A coarse timer may fire early by a twentieth of its interval: a pause a server asked for
    // is a lower bound.
    FPause.setSingleShot(true);
    FPause.setTimerType(Qt::PreciseTimer);
    FGrace.setSingleShot(true);
    FGrace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FPause, &QTimer::timeout, &FContext, [this] {
        FPass.restart();
        Fill();
    });
    // The exchanges still on the wire when the grace is over are stalled: they end unanswered.
    QObject::connect(&FGrace, &QTimer::timeout, &FContext, [this] {
        FClient.CancelGets();
        FInFlight.clear();
        Fill();
    });
}

TTranslationRun::~TTranslationRun() = default;

bool TTranslationRun::Start(TUtf8Lines source, const TRunOptions& options)
{
    if (FRunning)
        return false;
    // A malformed address fails every request alike; the run would try again for ever.
    CheckServiceHost(FServiceHost);
    FOptions = options;
    FOutcome = {};
    FGuesses.clear();
    FEngineText.clear();
    FStopping = false;
    FAbandoned = false;
    FNext = 0;
    FFinished = 0;
    FRetries.clear();
    FFailedAttempts.clear();
    FInFlight.clear();
    FFailurePause = 0;
    FPauses = 0;
    FFailureShown = false;

    ClearWorkList(FWorkList);
    FLineMap.Clear();
    TWorkListOptions listOptions{options.UntranslatedOnly, options.Intelligent,
                                 GettextLanguageCode(LanguageCode(options.DestinationLanguage))};
    listOptions.KeepCode = options.KeepCode;
    // The destination's plural rule and header are the destination language's, as msginit
    // makes a catalogue of a template, whatever language the source catalogue is in.
    listOptions.PluralForms = LanguagePluralForms(options.DestinationLanguage);
    listOptions.RevisionTime = FClock();
    BuildWorkList(FWorkList, std::move(source), listOptions);
    FOutcome.Items = FWorkList.ItemCount();
    FillBeforeRequests();

    const int count = FWorkList.Count();
    FMessagesBefore.assign(std::size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        FMessagesBefore[std::size_t(i) + 1] =
            FMessagesBefore[std::size_t(i)] + (FWorkList.Item(i) ? 1 : 0);

    FRequestsAtOnce = qBound(1, options.RequestsAtOnce, MaxRequestsAtOnce);
    FRunning = true;
    FPass.start();
    ReportProgress(false);
    Fill();
    return true;
}

void TTranslationRun::FillBeforeRequests()
{
    const int count = FWorkList.Count();
    FSettled.assign(std::size_t(count), 0);
    FFollowers.clear();
    if (FMemory && FOptions.Memory.Use) {
        const TMemoryFill fill = FillFromMemory(FWorkList, *FMemory, FOptions.Memory.NearThreshold);
        for (const int entry : fill.Filled)
            FSettled[std::size_t(entry)] = 1;
        FOutcome.FromMemoryExact = fill.Exact;
        FOutcome.FromMemoryNear = fill.Near;
        FOutcome.Translated += fill.Exact + fill.Near;
    }
    if (FOptions.Memory.MemoryOnly) {
        for (int i = 0; i < count; ++i)
            if (FWorkList.Item(i) && !FSettled[std::size_t(i)]) {
                FSettled[std::size_t(i)] = 1;
                // A match a check refused is said as such: the memory held the message.
                const TCheckFailure refused = FWorkList.Origin(i).Refused;
                ++FOutcome
                      .LeftUntranslated[refused == TCheckFailure::None ? TRunReason::NotInMemory()
                                                                       : TRunReason::Of(refused)];
                if (refused == TCheckFailure::None)
                    FWorkList.SetOrigin(i, {TItemSource::None, 0, refused, TItemLeft::NotInMemory});
            }
        return;
    }
    // A catalogue says "File", "Cancel" or "%s: %s" many times over; the page is asked once.
    QHash<QString, int> sent;
    for (int i = 0; i < count; ++i) {
        const TTranslatableItem* item = FWorkList.Item(i);
        if (!item || FSettled[std::size_t(i)])
            continue;
        const auto first = sent.constFind(item->GetSourceText());
        if (first == sent.cend()) {
            sent.insert(item->GetSourceText(), i);
        } else {
            FFollowers[first.value()].push_back(i);
            FSettled[std::size_t(i)] = 1;
        }
    }
}

void TTranslationRun::Stop()
{
    if (!FRunning || FStopping)
        return;
    FStopping = true;
    FPause.stop();
    if (FInFlight.empty()) {
        // Reported from the event loop, as every other end: the caller is in the middle of a
        // command.
        QTimer::singleShot(0, &FContext, [this] { Fill(); });
        return;
    }
    FGrace.start(StopGrace);
}

void TTranslationRun::Abandon()
{
    if (!FRunning)
        return;
    FAbandoned = true;
    FStopping = true;
    FClient.CancelGets();
    FInFlight.clear();
    FPause.stop();
    FGrace.stop();
    Finish();
}

void TTranslationRun::Fill()
{
    if (!FRunning)
        return;
    const int count = FWorkList.Count();
    while (!FStopping && !FPause.isActive() && int(FInFlight.size()) < FRequestsAtOnce) {
        int entry = 0;
        if (!FRetries.empty()) {
            entry = FRetries.front();
            FRetries.erase(FRetries.begin());
        } else if (FNext < count) {
            entry = FNext++;
        } else {
            break;
        }
        if (FWorkList.Item(entry) && !FSettled[std::size_t(entry)])
            StartExchange(entry);
        else
            EndPass(entry);
    }
    if (FInFlight.empty() && (FStopping || (FRetries.empty() && FNext >= count)))
        Finish();
}

void TTranslationRun::StartExchange(int entry)
{
    const auto [source, destination] = FListener.RunLanguages();
    const int ticket =
        StartTranslation(FClient, FServiceHost, *FWorkList.Item(entry), LanguageCode(source),
                         LanguageCode(destination), [this](THttpClient::TFinishedGet finished) {
                             ExchangeEnded(std::move(finished));
                         });
    FInFlight.push_back({entry, ticket, FPauses});
}

void TTranslationRun::ExchangeEnded(THttpClient::TFinishedGet finished)
{
    const auto exchange =
        std::find_if(FInFlight.begin(), FInFlight.end(), [&finished](const TExchangeInFlight& e) {
            return e.Ticket == finished.Ticket;
        });
    if (exchange == FInFlight.end())
        return;
    const TExchangeInFlight ended = *exchange;
    FInFlight.erase(exchange);
    const std::optional<TExchangeFault> fault =
        FinishTranslation(*FWorkList.Item(ended.Entry), finished);
    if (!fault) {
        const bool pseudo = ShowEngine(finished.Answer);
        const QString answer = FWorkList.Item(ended.Entry)->Translation();
        for (const int follower : FFollowers.value(ended.Entry)) {
            FWorkList.Item(follower)->SetTranslation(answer);
            AcceptTranslation(follower, pseudo);
        }
        AcceptTranslation(ended.Entry, pseudo);
        FFailedAttempts.remove(ended.Entry);
        EndPass(ended.Entry);
    } else if (!FStopping) {
        // A failure that comes after the stop is no attempt of the item, which stays as it was.
        Failed(ended.Entry, ended.PauseNumber, *fault);
    }
    if (FStopping && FInFlight.empty())
        FGrace.stop();
    Fill();
}

void TTranslationRun::Failed(int entry, int pauseNumber, const TExchangeFault& fault)
{
    const TRunReason reason = TRunReason::Of(fault);
    ++FOutcome.FailedAttempts[reason];
    const int attempts = ++FFailedAttempts[entry];
    const bool givenUp = FAttemptLimit > 0 && attempts >= FAttemptLimit;
    if (givenUp) {
        FFailedAttempts.remove(entry);
        // The items its answer would have served are given up with it.
        const TItemOrigin left{TItemSource::None, 0, TCheckFailure::None, TItemLeft::GivenUp};
        const TItemNote note{attempts, reason.Text()};
        FWorkList.SetOrigin(entry, left);
        FWorkList.SetNote(entry, note);
        for (const int follower : FFollowers.value(entry)) {
            FWorkList.SetOrigin(follower, left);
            FWorkList.SetNote(follower, note);
        }
        const int served = 1 + int(FFollowers.value(entry).size());
        FOutcome.GivenUp[reason] += served;
        FOutcome.LeftUntranslated[reason] += served;
        ++FFinished;
        FListener.ItemDone(entry);
    } else {
        FRetries.push_back(entry);
    }
    // Failed attempts do not count for the estimate: the next pass starts now.
    FPass.restart();
    ReportProgress();
    // The requests that were already on the wire when a service went down count as one failure:
    // only the first of them grows the pause and says so.
    if (pauseNumber != FPauses)
        return;
    // A service that keeps failing is not asked again at once: no request starts until the pause
    // has passed, and it doubles with every failure in a row, up to a ceiling, and is at least
    // what the service asked for.
    FFailurePause =
        FFailurePause == 0 ? FirstFailurePause : qMin(FFailurePause * 2, LongestFailurePause);
    const int pause = qMax(FFailurePause, qMin(fault.RetryAfter, THttpClient::LongestRetryAfter));
    FFailureShown = true;
    FListener.AttemptFailed({fault, entry, pause, givenUp});
    if (!FRetries.empty() || FNext < FWorkList.Count()) {
        ++FPauses;
        FPause.start(pause);
    }
}

void TTranslationRun::AcceptTranslation(int entry, bool pseudo)
{
    // A translation that fails a check is not used: its msgstr stays as the source has it,
    // unless every guess is to be written marked fuzzy.
    const TCheckedTranslation checked = KeepTranslation(FWorkList, entry, FOptions.MarkFuzzy);
    // What the check found stays for the review; an earlier refusal (the memory's) is gone.
    if (checked.Detail.isEmpty())
        FWorkList.RemoveNote(entry);
    else
        FWorkList.SetNote(entry, {0, checked.Detail});
    if (!checked.Accepted()) {
        ++FOutcome.LeftUntranslated[TRunReason::Of(checked.Failure)];
        FWorkList.SetOrigin(entry, {TItemSource::None, 0, checked.Failure});
    } else if (pseudo) {
        // Pseudo-localisation shows what a translation will look like; it is none, and msgfmt
        // leaves it out until a translator has replaced it.
        ++FOutcome.PseudoLocalised;
        FWorkList.SetFuzzy(entry, true);
        FWorkList.SetOrigin(entry, {TItemSource::Pseudo, 0, TCheckFailure::None});
    } else {
        ++FOutcome.Translated;
        FWorkList.SetOrigin(entry, {TItemSource::Engine, 0, TCheckFailure::None});
    }
    if (!checked.Accepted() && !checked.Rejected.isEmpty())
        FGuesses.insert(entry);
    if (FFailureShown) {
        FFailureShown = false;
        FListener.AttemptsRecovered();
    }
    FFailurePause = 0;
}

void TTranslationRun::EndPass(int entry)
{
    ++FFinished;
    // A pass is the time since the last finished entry, so that with several requests on the
    // wire the mean follows the rate reached; a pause after a failure is not part of it.
    FItemTimes.AddPass(FPass.restart());
    if (FWorkList.Item(entry))
        FListener.ItemDone(entry);
    ReportProgress();
}

void TTranslationRun::ReportProgress(bool withEstimate)
{
    const int count = FWorkList.Count();
    const int done = std::min(FFinished, count);
    TRunProgress progress;
    progress.Entries = count;
    progress.EntriesDone = done;
    progress.Messages = FMessagesBefore[std::size_t(count)];
    progress.MessagesDone = FMessagesBefore[std::size_t(done)];
    if (withEstimate)
        progress.Estimate = EstimateText(count - done, FItemTimes.AverageItemTime());
    FListener.RunProgressed(progress);
}

void TTranslationRun::Finish()
{
    if (!FRunning)
        return;
    FPause.stop();
    FGrace.stop();
    FClient.CancelGets();
    FInFlight.clear();
    FOutcome.Interrupted = FFinished < FWorkList.Count();
    MarkFilledItems();
    FRunning = false;
    FListener.RunFinished();
}

bool TTranslationRun::AssembleDestination(TLineSink& sink)
{
    return ::AssembleDestination(FWorkList, sink, &FLineMap);
}

void TTranslationRun::MarkFilledItems()
{
    // The forms of a plural entry are written together or not at all; those taken back were
    // counted as translated unless they were guesses written only for the fuzzy marking.
    for (const int entry : LeaveIncompletePluralEntries(FWorkList)) {
        if (FGuesses.contains(entry))
            continue;
        const TItemOrigin origin = FWorkList.Origin(entry);
        --(origin.Source == TItemSource::Pseudo ? FOutcome.PseudoLocalised : FOutcome.Translated);
        FWorkList.SetOrigin(
            entry, {TItemSource::None, 0, TCheckFailure::None, TItemLeft::IncompletePlural});
        ++FOutcome.LeftUntranslated[TRunReason::IncompletePluralEntry()];
    }
    // A machine translation is a guess until someone has looked at it: with the option, every
    // msgstr this run filled is written fuzzy, so that msgfmt leaves it out until then. The
    // assembly writes what is decided here.
    if (FOptions.MarkFuzzy)
        MarkTranslatedItemsFuzzy(FWorkList);
}

bool TTranslationRun::ShowEngine(const QByteArray& page)
{
    const std::optional<TEngineMark> mark = ReadEngineMark(page);
    if (!mark)
        return false;
    const auto [source, destination] = FListener.RunLanguages();
    const bool pseudo = IsPseudoLocalisation(*mark);
    if (!pseudo)
        FOutcome.Engine = EngineName(*mark, source, destination);
    QString text = EngineMarkText(*mark, source, destination);
    if (text != FEngineText) {
        FEngineText = std::move(text);
        FListener.EngineChanged(FEngineText);
    }
    return pseudo;
}
