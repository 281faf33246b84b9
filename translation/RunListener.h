// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translation/ExchangeError.h"

#include <QString>
#include <utility>

// How far a run has come: in work-list entries (one per source line) and in the messages among
// them, with the estimate of the time left ("Estimated time: hh:nn:ss", empty in the report at
// the start).
struct TRunProgress
{
    int Entries = 0;
    int EntriesDone = 0;
    int Messages = 0;
    int MessagesDone = 0;
    QString Estimate;
};

// A failed attempt of one message: the exchange's fault (kind, status, curl's or the page's
// message), the work-list entry (the line of the destination-shaped source) of the message, and
// what follows: the pause before the next request, or the message given up at the attempt limit.
struct TAttemptFailure
{
    TExchangeFault Fault;
    int Entry = 0;
    int Pause = 0;
    bool GivenUp = false;
};

// What a translation run tells its owner, and the one thing it asks. Every call comes from the
// thread's event loop or from a call into the run (Start, Stop, Abandon); none of them may
// destroy the run.
class TRunListener
{
public:
    virtual ~TRunListener() = default;

    // The source and destination language (ordinals) of the next request.
    virtual std::pair<int, int> RunLanguages() = 0;
    // After the start, after every finished entry, and once at the end.
    virtual void RunProgressed(const TRunProgress& progress) = 0;
    // The message of entry is done: translated, refused by the checks, or given up.
    virtual void ItemDone(int entry) { Q_UNUSED(entry); }
    // An attempt failed; the next one follows after failure.Pause unless the item was given up.
    virtual void AttemptFailed(const TAttemptFailure& failure) = 0;
    // The first success after failed attempts: the failure shown is over.
    virtual void AttemptsRecovered() {}
    // Which engine made the answers, as the page says (EngineMarkText); called when that text
    // changes during a run, never for a page without a mark.
    virtual void EngineChanged(const QString& text) { Q_UNUSED(text); }
    // The run has ended: finished, stopped (Interrupted) or abandoned (Abandoned). Its work list,
    // outcome and destination stay readable until the next Start.
    virtual void RunFinished() = 0;
};
