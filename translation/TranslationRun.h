#pragma once

#include "lines/LineList.h"
#include "po/LineMap.h"
#include "po/WorkList.h"
#include "translation/HttpClient.h"
#include "translation/RunOutcome.h"
#include "translation/RunTimes.h"

#include <functional>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// What a translation run reads from and shows in its owner (the session). Every call is made
// on the run's thread, from inside TTranslationRun.
class TTranslationRunHost
{
public:
    virtual ~TTranslationRunHost() = default;

    // The source text's lines as they stand now, as UTF-8; read once per run, when the work list
    // is built, and kept by it.
    virtual TUtf8Lines SourceText() = 0;
    // "Skip already translated strings" and "Use intelligent translation", read when the work
    // list is built.
    virtual bool UntranslatedOnly() = 0;
    virtual bool Intelligent() = 0;
    // "Keep code and markup unchanged" (with intelligent translation only), read with them.
    virtual bool KeepCode() { return false; }
    // Language ordinals (0..79) of the source and destination choice, read on every pass, so
    // that a change made during a run affects the following requests.
    virtual int SourceLanguage() = 0;
    virtual int DestinationLanguage() = 0;

    // How many exchanges the run keeps on the wire at once (1 to MaxRequestsAtOnce; values
    // outside are clamped), read when the run starts.
    virtual int RequestsAtOnce() { return 1; }

    // "Mark translations as fuzzy": every entry whose msgstr the run fills gets the fuzzy flag.
    // Read when the run ends.
    virtual bool MarkFuzzy() { return false; }

    // The run's stop signal: the loop ends after the pass in which it became true (with several
    // requests at once, after the exchanges in flight have ended).
    virtual bool StopRequested() = 0;

    // The progress bar, counting work-list entries.
    virtual void SetProgressMaximum(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void StepProgress() = 0;
    // Status-bar panel 2: "Estimated time: hh:nn:ss", or empty at the end of a run.
    virtual void SetEstimateText(const QString& text) = 0;

    // Which engine made the answers, as the page says (EngineMarkText); called when that text
    // changes during a run, never for a page without a mark.
    virtual void SetEngineText(const QString& text) = 0;

    // The last failed attempt in plain words with the next one ("127.0.0.1:8799: connection
    // refused; next attempt in 5 s"); empty after the next success.
    virtual void ShowFailure(const QString& text) { Q_UNUSED(text); }

    // Processes pending events. Called while a request waits on the network, during the pause
    // after a failed request, and after every pass.
    virtual void ProcessEvents() = 0;

    // Refills the destination: assemble writes every line into the sink it is given and returns
    // the enabled state of the destination's Save command. Not called when the run was
    // abandoned.
    virtual void RefillDestination(const std::function<bool(TLineSink&)>& assemble) = 0;
};

// The loop of the Translate command: for each work-list entry one exchange, a paced retry after
// a failure, the progress and the estimate. With several requests at once the exchanges of the
// following items are on the wire together; the progress counts finished entries, a pass is the
// time from one finished exchange to the next (so the mean follows the rate reached), the pause
// after a failure holds back every new request, and a stop lets the exchanges in flight end. It
// owns the work list, the pass durations, the HTTP client and, while a run is in progress, the
// answer stream. The session decides when it runs and when it stops (session/Session.h).
class TTranslationRun
{
public:
    // host outlives the run object. serviceHost: the translation page's "name" or "name:port".
    TTranslationRun(TTranslationRunHost& host, QString serviceHost);
    ~TTranslationRun();
    TTranslationRun(const TTranslationRun&) = delete;
    TTranslationRun& operator=(const TTranslationRun&) = delete;

    // The client of every exchange; its wait hook is the host's ProcessEvents. Set its time-outs
    // here.
    THttpClient& Client() { return FClient; }
    const QString& ServiceHost() const { return FServiceHost; }

    // A limit on the failed attempts for one item: after that many failures in a row the item is
    // given up (it stays untranslated) and the run goes on with the next entry. 0, the default,
    // means no limit.
    void SetAttemptLimit(int attempts) { FAttemptLimit = attempts; }
    int AttemptLimit() const { return FAttemptLimit; }

    // Empties and rebuilds the work list from the host's source lines and options, then runs
    // the loop until the last entry or a stop. Returns false, doing nothing, when a run is
    // already in progress.
    bool Execute();
    // Ends the run in progress after the current pass without assembling the destination, and
    // cuts short the pause after a failure. No effect when no run is in progress.
    void Abandon();

    bool IsRunning() const { return FRunning; }

    // How long the exchanges under way when a stop (or an abandon) comes may still take to
    // complete, so that what they bring still counts; one that is not done by then is stalled
    // (a page that trickles its answer) and ends at once.
    void SetStopGrace(int ms) { FStopGrace = ms; }
    static constexpr int DefaultStopGrace = 3000;

    // What tells the time of a run, written in the destination's PO-Revision-Date: the local
    // time unless set (tests set a fixed one).
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // The work list of the last run; emptied and rebuilt by the next.
    const TWorkList& WorkList() const { return FWorkList; }
    const TItemTimes& ItemTimes() const { return FItemTimes; }
    // Where the source lines went in the destination of the last run (flag lines added, header
    // lines and plural forms made for the destination language).
    const TLineMap& LineMap() const { return FLineMap; }
    // Of the last run: items that were given up at the attempt limit, and whether it ended
    // before its last entry (stopped or abandoned).
    int GivenUpCount() const { return FGivenUp; }
    // Why the items of the last run were given up: the text of each item's last failure
    // (ExchangeFailureText) with how many items it ended, most frequent first.
    QList<std::pair<QString, int>> GivenUpReasons() const;
    bool Interrupted() const { return FInterrupted; }
    // Of the last run: what became of its items, for the summary (RunSummaryText).
    const TRunOutcome& Outcome() const { return FOutcome; }

    // The first pause after a failed request, and the most it grows to by doubling; reset by a
    // success.
    static constexpr int FirstFailurePause = 100;
    static constexpr int LongestFailurePause = 5000;
    static constexpr int MaxRequestsAtOnce = 16;

private:
    struct TFailedAttempt
    {
        QString Text;
        bool Stopped = false;
        int RetryAfter = 0;
    };

    void RunTranslation();
    void RunOneAtATime(int count);
    void RunInFlight(int count, int requestsAtOnce);
    bool StopRequested();
    // Whether a stop was asked for longer ago than the grace: the exchanges still under way
    // end at once.
    bool StopGraceOver();
    void PauseAfterFailure(int length);
    // Counts and shows a failed attempt and returns the pause before the next request.
    int NoteFailure(const TFailedAttempt& failure);
    // Checks the translation of the item at entry and keeps it, or leaves it out and counts
    // the failed check.
    void AcceptTranslation(int entry);
    void GiveUp(const QString& failure);
    void ShowEngine(const QByteArray& page);
    // Leaves incomplete plural entries whole and marks the filled items fuzzy, at the end.
    void MarkFilledItems();

    TTranslationRunHost& FHost;
    QString FServiceHost;
    THttpClient FClient;
    TWorkList FWorkList;
    TItemTimes FItemTimes;
    TLineMap FLineMap;
    int FAttemptLimit = 0;
    int FFailurePause = 0;
    int FGivenUp = 0;
    QMap<QString, int> FGivenUpReasons;
    TRunOutcome FOutcome;
    // The entries that hold a refused translation, written only to be marked fuzzy.
    QSet<int> FGuesses;
    QString FFailureShown;
    QString FEngineText;
    bool FRunning = false;
    int FStopGrace = DefaultStopGrace;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
    // Started when the stop is first seen during an exchange.
    QElapsedTimer FStopSeen;
    bool FAbandoned = false;
    bool FInterrupted = false;
};
