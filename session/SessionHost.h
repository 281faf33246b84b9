// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"
#include "lines/Utf8Lines.h"
#include "translation/EnginePairs.h"
#include "translation/RunListener.h"
#include "translation/RunOptions.h"

#include <functional>
#include <optional>
#include <QString>

// The enabled state of the commands that depend on the documents and the run.
struct TCommandStates
{
    bool SaveSource = false;
    bool SaveDestination = false;
    bool Translate = false;
    bool Stop = false;

    bool operator==(const TCommandStates&) const = default;
};

// The two documents' state as the user sees it: whether each holds changes not yet saved (edits,
// or a destination refilled by a run), and whether the destination was edited by hand since a
// run last filled it or it was saved.
struct TUnsavedStates
{
    bool Source = false;
    bool Destination = false;
    bool DestinationHandEdited = false;
};

// What a front end (the main window, or the batch command) gives the session: its two texts, its
// options, and the means to show what the session decides. Every call is made on the session's
// thread, from inside a command or from the event loop while a run goes on.
class TSessionHost
{
public:
    virtual ~TSessionHost() = default;

    // Replaces the source text by these lines as one update (for an editor: also clears its undo
    // history, its modified state, and scrolls to the top). The list's LineBreakStyle is the one
    // found in the file and must be kept for SourceLines().
    virtual void LoadSourceLines(TLineList lines) = 0;
    // The source text as it stands now: as lines, for saving, and as UTF-8, for a run.
    virtual TLineList SourceLines() = 0;
    virtual TUtf8Lines SourceText() = 0;
    // The destination text as it stands now.
    virtual TLineList DestinationLines() = 0;
    // Empties the destination entirely (for an editor: marks, undo history, modified state too).
    virtual void ClearDestination() = 0;
    // Refills the destination: assemble writes every line into the sink it is given (for the
    // window the destination editor itself, so that the text is not held twice). Its modified
    // state starts afresh.
    virtual void RefillDestination(const std::function<void(TLineSink&)>& assemble) = 0;
    // Whether each text differs from what was loaded, refilled or saved last (an edit undone back
    // to that state is none). A front end without editing says false.
    virtual bool SourceModified() { return false; }
    virtual bool DestinationModified() { return false; }
    // The text was written to its file: its modified state starts afresh.
    virtual void SourceSaved() {}
    virtual void DestinationSaved() {}
    // The save dialog shared by the save commands (filter "PO Files|*.po", default extension
    // "po" added to a name typed without one, no existence check, no replace prompt), proposing
    // suggested (a path, or empty); the chosen path, or nullopt on Cancel.
    virtual std::optional<QString> AskSaveFileName(const QString& suggested) = 0;

    virtual TRunOptions Options() = 0;

    // The commands' enabled state changed.
    virtual void ShowCommands(const TCommandStates& commands) = 0;
    // A run's progress; a run that has ended shows Entries 0.
    virtual void ShowProgress(const TRunProgress& progress) = 0;
    // Which engine translated, as the translation page says ("Translated by Apertium (en→es)");
    // a page without the mark shows nothing.
    virtual void ShowEngine(const QString& text) { Q_UNUSED(text); }
    // The run's last failed attempt, to be said with the service's address and the next attempt
    // (NextAttemptText); nullopt once an attempt has succeeded again.
    virtual void ShowAttemptFailure(const std::optional<TAttemptFailure>& failure)
    {
        Q_UNUSED(failure);
    }
    // The translation memory's problems (a file that is no catalogue, a damaged database set
    // aside), one sentence each naming the file; the run goes on without what failed.
    virtual void ShowMemoryProblems(const QStringList& problems) { Q_UNUSED(problems); }
    // A notice the user acknowledges (the window's information box); returns when it is closed.
    virtual void ShowNotice(const QString& text) = 0;
    // A run that was not abandoned has ended; summary says what it did (TQuillbridgeSession::
    // RunSummary).
    virtual void ShowRunEnd(const QString& summary) { Q_UNUSED(summary); }
    // The page said which language pairs it translates with a real engine
    // (TQuillbridgeSession::AskEnginePairs); pairs.Known() is false when it could not say.
    virtual void ShowEnginePairs(const TEnginePairs& pairs) { Q_UNUSED(pairs); }
};
