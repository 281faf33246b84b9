#pragma once

#include "base/Languages.h"
#include "lines/LineList.h"
#include "lines/Utf8Lines.h"
#include "session/DocumentSession.h"
#include "translation/TranslationRun.h"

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

// The run's options as they stand in the front end. The two switches are read when the work
// list is built, the languages (ordinals 0..79) on every pass, so that a change made during a
// run affects the following requests.
struct TRunOptions
{
    bool UntranslatedOnly = false;
    bool Intelligent = true;
    int SourceLanguage = DefaultSourceLanguage;
    int DestinationLanguage = DefaultDestinationLanguage;
    // Exchanges kept on the wire at once, read when a run starts.
    int RequestsAtOnce = 1;
    // "Mark translations as fuzzy", read when a run ends.
    bool MarkFuzzy = false;
    // Code and markup shielded too, read with the two switches; it needs Intelligent.
    bool KeepCode = true;
};

// What a front end (the main window, or the batch command) gives the session: its two texts,
// its options, and the means to show what the session decides. Every call is made on the
// session's thread, most of them from inside a command.
class TSessionHost
{
public:
    virtual ~TSessionHost() = default;

    // Replaces the source text by these lines as one update (for an editor: also clears its undo
    // history and scrolls to the top). The list's LineBreakStyle is the one found in the file
    // and must be kept for SourceLines().
    virtual void LoadSourceLines(TLineList lines) = 0;
    // The source text as it stands now: as lines, for saving, and as UTF-8, for a run.
    virtual TLineList SourceLines() = 0;
    virtual TUtf8Lines SourceText() = 0;
    // The destination text as it stands now.
    virtual TLineList DestinationLines() = 0;
    // Empties the destination entirely (for an editor: marks, undo history, modified flag too).
    virtual void ClearDestination() = 0;
    // Refills the destination: assemble writes every line into the sink it is given (for the
    // window the destination editor itself, so that the text is not held twice).
    virtual void RefillDestination(const std::function<void(TLineSink&)>& assemble) = 0;
    // The save dialog shared by the save commands, proposing suggested (a path, or empty); the
    // chosen path, or nullopt on Cancel.
    virtual std::optional<QString> AskSaveFileName(const QString& suggested) = 0;

    virtual TRunOptions Options() = 0;

    // The commands' enabled state changed.
    virtual void ShowCommands(const TCommandStates& commands) = 0;
    // The progress, counting work-list entries.
    virtual void SetProgressMaximum(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void StepProgress() = 0;
    // "Estimated time: hh:nn:ss" while a run goes on, empty at its end.
    virtual void SetEstimateText(const QString& text) = 0;
    // Which engine translated, as the translation page says ("Translated by Apertium (en→es)");
    // a page without the mark shows nothing.
    virtual void ShowEngine(const QString& text) { Q_UNUSED(text); }
    // The run's last failed attempt in plain words with the next attempt ("127.0.0.1:8799:
    // connection refused; next attempt in 5 s"); empty once an attempt has succeeded.
    virtual void ShowRunFailure(const QString& text) { Q_UNUSED(text); }
    // A notice the user acknowledges (the window's information box); returns when it is closed.
    virtual void ShowNotice(const QString& text) = 0;

    // Processes pending events (the window's commands, Stop above all). Called while a request
    // waits on the network, during the pause after a failed request, and after every pass.
    virtual void ProcessEvents() = 0;
    // A stop from outside the commands (the batch's Ctrl+C), read after every pass.
    virtual bool StopRequested() { return false; }
    // The close that waited for a run to return may happen now.
    virtual void CloseNow() {}
};

// The rules of the program's commands, for the lifetime of a front end: the document session
// (file names, source encoding, open and save) and the translation run (work list, pass
// durations, HTTP client), which commands are enabled, what opening, editing and closing do
// while a run is in progress, and the texts the user is shown.
//
// A run blocks the session's thread; events are processed only through
// TSessionHost::ProcessEvents, so commands arrive nested inside a pass:
// - Stop shows the notice and enables Translate again; the request under way completes (its
//   translation is kept) or fails, the loop ends after that pass and the destination is
//   assembled.
// - Translate while a run is still on the stack is ignored.
// - Editing the source enables Translate as it always does, which ends the run after the current
//   pass; the destination is assembled from the work list built when the run began.
// - Opening a file abandons the run: it ends after the current pass without assembling the
//   destination, which stays as opening the file left it (empty).
// - Closing is deferred: the run is abandoned, and the host's CloseNow is called once it has
//   returned. The session must not be destroyed while a run is in progress.
class TQuillbridgeSession : private TDocumentHost, private TTranslationRunHost
{
public:
    // host outlives the session. serviceHost: the translation page's "name" or "name:port".
    TQuillbridgeSession(TSessionHost& host, QString serviceHost);
    ~TQuillbridgeSession() override;
    TQuillbridgeSession(const TQuillbridgeSession&) = delete;
    TQuillbridgeSession& operator=(const TQuillbridgeSession&) = delete;

    // The commands. Failures leave as exceptions of base/Errors.h; the front end shows them.
    void FileOpen1Accept(const QString& fileName);
    void actSaveSourceExecute();
    void actSaveDestinationExecute();
    // Save As for either side; the destination is proposed a name made from the source's and
    // the destination language.
    void actSaveSourceAsExecute();
    void actSaveDestinationAsExecute();
    // Saves the destination as the destination Save does, to fileName from now on.
    void SaveDestinationAs(const QString& fileName);
    // Returns false, doing nothing, when a run is already in progress. A source with syntax
    // errors is refused with ECatalogueSyntaxError, until they are mended.
    bool actTranslateExecute();
    void actStopExecute();

    // The front end's editors changed: the source's Save and Translate, the destination's Save.
    void SourceEdited(bool sourceEmpty);
    void DestinationEdited(bool destinationEmpty);
    // The user asked to close the front end: true when it may close now; otherwise the run is
    // abandoned and CloseNow follows when it has returned.
    bool RequestClose();

    const TCommandStates& Commands() const { return FCommands; }
    const TDocumentSession& Documents() const { return FDocuments; }
    TTranslationRun& Run() { return FRun; }
    const TTranslationRun& Run() const { return FRun; }

    // The notice of a stopped run.
    static QString OperationAbortedText();
    // What the last run did, for the status bar: "575 translated, 3 left untranslated:
    // placeholders lost".
    // The run's summary, with the plural entries it had to leave as they were.
    QString RunSummary() const;

private:
    void SetCommands(const TCommandStates& commands);

    // TDocumentHost
    void LoadSourceLines(TLineList lines) override { FHost.LoadSourceLines(std::move(lines)); }
    TLineList SourceLines() override { return FHost.SourceLines(); }
    TLineList DestinationLines() override { return FHost.DestinationLines(); }
    void ClearDestination() override;
    void SetSaveSourceEnabled(bool enabled) override;
    void SetSaveDestinationEnabled(bool enabled) override;
    void SetTranslateEnabled(bool enabled) override;
    std::optional<QString> AskSaveFileName(const QString& suggested) override
    {
        return FHost.AskSaveFileName(suggested);
    }

    // TTranslationRunHost
    TUtf8Lines SourceText() override { return FHost.SourceText(); }
    bool UntranslatedOnly() override { return FHost.Options().UntranslatedOnly; }
    bool Intelligent() override { return FHost.Options().Intelligent; }
    bool KeepCode() override { return FHost.Options().KeepCode; }
    int SourceLanguage() override { return FHost.Options().SourceLanguage; }
    int DestinationLanguage() override { return FHost.Options().DestinationLanguage; }
    int RequestsAtOnce() override { return FHost.Options().RequestsAtOnce; }
    bool MarkFuzzy() override { return FHost.Options().MarkFuzzy; }
    bool StopRequested() override;
    void SetProgressMaximum(int maximum) override { FHost.SetProgressMaximum(maximum); }
    void SetProgressPosition(int position) override { FHost.SetProgressPosition(position); }
    void StepProgress() override { FHost.StepProgress(); }
    void SetEstimateText(const QString& text) override { FHost.SetEstimateText(text); }
    void SetEngineText(const QString& text) override { FHost.ShowEngine(text); }
    void ShowFailure(const QString& text) override { FHost.ShowRunFailure(text); }
    void ProcessEvents() override { FHost.ProcessEvents(); }
    void RefillDestination(const std::function<bool(TLineSink&)>& assemble) override;

    TSessionHost& FHost;
    TCommandStates FCommands;
    TDocumentSession FDocuments;
    TTranslationRun FRun;
    bool FCloseRequested = false;
};
