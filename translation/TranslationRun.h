// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"
#include "lines/Utf8Lines.h"
#include "memory/MemoryStore.h"
#include "po/LineMap.h"
#include "po/WorkList.h"
#include "translation/HttpClient.h"
#include "translation/RunListener.h"
#include "translation/RunOptions.h"
#include "translation/RunOutcome.h"
#include "translation/RunTimes.h"

#include <functional>
#include <memory>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <vector>

// The Translate command's run, driven by the thread's event loop: Start builds the work list and
// puts the first requests on their way, and every later step follows an event (an exchange
// that ended, the end of a pause, the end of the stop's grace), reported to the listener. For
// each work-list entry one exchange; a failed one is tried again after a pause that doubles with
// every failure in a row (and is at least what the service asked for); up to RequestsAtOnce
// exchanges are on the wire at once, over one code path for one and for sixteen. The progress
// counts finished entries; a pass is the time from one finished exchange to the next (so the mean
// follows the rate reached), failed attempts and pauses left out; the pause after a failure holds
// back every new request, and the requests that were on the wire when a service went down count
// as one failure. It owns the work list, the pass durations and the HTTP client.
class TTranslationRun
{
public:
    // listener outlives the run. serviceHost: the translation page's "name" or "name:port".
    TTranslationRun(TRunListener& listener, QString serviceHost, TExchangeLimits limits = {});
    ~TTranslationRun();
    TTranslationRun(const TTranslationRun&) = delete;
    TTranslationRun& operator=(const TTranslationRun&) = delete;

    const QString& ServiceHost() const { return FServiceHost; }
    // Another translation page (a service the front end started once it listens): the
    // requests put on their way from now on go there.
    void SetServiceHost(QString serviceHost) { FServiceHost = std::move(serviceHost); }
    const TExchangeLimits& Limits() const { return FClient.Limits(); }

    // A limit on the failed attempts for one item: after that many failures in a row the item is
    // given up (it stays untranslated) and the run goes on with the next entry. 0, the default,
    // means no limit.
    void SetAttemptLimit(int attempts) { FAttemptLimit = attempts; }
    // The translation memory the next runs look in before they ask the page (when
    // TRunOptions::Memory says so); nullptr for none.
    void SetMemory(std::unique_ptr<TMemoryLookup> memory) { FMemory = std::move(memory); }
    const TMemoryLookup* Memory() const { return FMemory.get(); }
    // What tells the time of a run, written in the destination's PO-Revision-Date: the local
    // time unless set (tests set a fixed one).
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // Empties and rebuilds the work list from source and options and starts the run; returns at
    // once, the listener hears the rest. false, doing nothing, when a run is in progress.
    // Raises EQuillbridgeError for a malformed service address, which would fail every request.
    bool Start(TUtf8Lines source, const TRunOptions& options);
    // Ends the run: no new request starts, the pause is cut short, and the exchanges on the wire
    // may still end within StopGrace, so that what they bring still counts (one that is not done
    // by then is stalled: a page that trickles its answer); then RunFinished, Interrupted when
    // entries were left. No effect when no run is in progress.
    void Stop();
    // Ends the run at once, its exchanges dropped: what it had is of no use any more (the text it
    // was built from is gone). RunFinished is called before Abandon returns.
    void Abandon();

    bool IsRunning() const { return FRunning; }
    // Of the last run: whether it ended before its last entry (stopped or abandoned), and
    // whether it was abandoned.
    bool Interrupted() const { return FOutcome.Interrupted; }
    bool Abandoned() const { return FAbandoned; }

    // The work list of the last run; emptied and rebuilt by the next.
    const TWorkList& WorkList() const { return FWorkList; }
    // Where the source lines went in the destination of the last run (flag lines added, header
    // lines and plural forms made for the destination language).
    const TLineMap& LineMap() const { return FLineMap; }
    // Of the last run: what became of its items, for the summary (RunSummaryText).
    const TRunOutcome& Outcome() const { return FOutcome; }
    // Writes the destination of the last run into sink and records its line map; true when the
    // destination has something to save.
    bool AssembleDestination(TLineSink& sink);

    static constexpr int StopGrace = 3000;
    // The first pause after a failed request, and the most it grows to by doubling; reset by a
    // success.
    static constexpr int FirstFailurePause = 100;
    static constexpr int LongestFailurePause = 5000;
    static constexpr int MaxRequestsAtOnce = 16;

private:
    struct TExchangeInFlight
    {
        int Entry = 0;
        int Ticket = 0;
        // The pause that was the last one when the exchange started: its failure grows the pause
        // only when no later pause has begun.
        int PauseNumber = 0;
    };

    // Starts requests while slots are free and no pause holds them back; ends the run when
    // nothing is left.
    void Fill();
    void StartExchange(int entry);
    void ExchangeEnded(THttpClient::TFinishedGet finished);
    void Failed(int entry, int pauseNumber, const TExchangeFault& fault);
    // Fills what the memory holds, and leaves to the page one item of each text sent, whose
    // answer serves the same texts too; from the memory alone, nothing is left to the page.
    void FillBeforeRequests();
    // Checks the translation of the item at entry and keeps it, or leaves it out and counts the
    // failed check. A pseudo-localised text is written fuzzy and counted apart.
    void AcceptTranslation(int entry, bool pseudo);
    void EndPass(int entry);
    // The estimate is left out of the first report, before any pass.
    void ReportProgress(bool withEstimate = true);
    // Tells the listener of a new engine; whether the page pseudo-localised.
    bool ShowEngine(const QByteArray& page);
    // Leaves incomplete plural entries whole and marks the filled items fuzzy, at the end.
    void MarkFilledItems();
    void Finish();

    TRunListener& FListener;
    QString FServiceHost;
    THttpClient FClient;
    TWorkList FWorkList;
    TItemTimes FItemTimes;
    TLineMap FLineMap;
    TRunOutcome FOutcome;
    TRunOptions FOptions;
    int FAttemptLimit = 0;
    std::unique_ptr<TMemoryLookup> FMemory;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };

    // State of the run in progress.
    bool FRunning = false;
    bool FStopping = false;
    bool FAbandoned = false;
    int FRequestsAtOnce = 1;
    int FNext = 0;
    int FFinished = 0;
    // By entry: its item needs no request (filled from the memory, left out from the memory
    // alone, or served by the answer for an earlier item with the same text).
    std::vector<char> FSettled;
    // The items served by the answer of each item sent.
    QHash<int, std::vector<int>> FFollowers;
    // Items that failed and wait for their next attempt, before any entry not yet begun.
    std::vector<int> FRetries;
    QHash<int, int> FFailedAttempts;
    std::vector<TExchangeInFlight> FInFlight;
    // Messages among the first n entries, for every n.
    std::vector<int> FMessagesBefore;
    int FFailurePause = 0;
    int FPauses = 0;
    bool FFailureShown = false;
    // The entries that hold a refused translation, written only to be marked fuzzy.
    QSet<int> FGuesses;
    QString FEngineText;
    QElapsedTimer FPass;
    // The owner of the timers' connections, so that none outlives the run.
    QObject FContext;
    QTimer FPause;
    QTimer FGrace;
};
