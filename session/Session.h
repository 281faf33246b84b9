// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/MemoryStore.h"
#include "memory/TeamMemory.h"
#include "session/DocumentSession.h"
#include "session/SessionHost.h"
#include "translation/HttpClient.h"
#include "translation/TranslationRun.h"

#include <memory>
#include <QString>

// The rules of the program's commands, for the lifetime of a front end: the document session
// (file names, source encoding, open and save), the translation run (work list, pass durations,
// HTTP client), which commands are enabled, what is unsaved, what opening, editing and closing do
// while a run is in progress, and the texts the user is shown.
//
// A run goes on in the thread's event loop while commands keep coming:
// - Stop ends the run: the requests under way may still complete (their translations are kept),
//   then the destination is assembled; the notice of the stop is shown.
// - Editing the source enables Translate as it always does, and stops the run in the same way;
//   the destination is assembled from the work list built when the run began.
// - Opening a file abandons the run: it ends at once without assembling the destination, which
//   stays as opening the file left it (empty). Closing abandons it too.
class TQuillbridgeSession : private TRunListener
{
public:
    // host outlives the session. serviceHost: the translation page's "name" or "name:port".
    TQuillbridgeSession(TSessionHost& host, QString serviceHost, TExchangeLimits limits = {});
    ~TQuillbridgeSession() override;
    TQuillbridgeSession(const TQuillbridgeSession&) = delete;
    TQuillbridgeSession& operator=(const TQuillbridgeSession&) = delete;

    // The commands. Failures leave as exceptions of base/Errors.h; the front end shows them.
    // The save commands return whether the text was written (false when the dialog was
    // cancelled).
    void FileOpen1Accept(const QString& fileName);
    bool actSaveSourceExecute();
    bool actSaveDestinationExecute();
    // Save As for either side; the destination is proposed a name made from the source's and
    // the destination language.
    bool actSaveSourceAsExecute();
    bool actSaveDestinationAsExecute();
    // Saves the destination as the destination Save does, to fileName from now on.
    void SaveDestinationAs(const QString& fileName);
    // Starts a run and returns at once; false, doing nothing, when a run is already in progress.
    // A source with syntax errors is refused with ECatalogueSyntaxError, until they are mended.
    bool actTranslateExecute();
    void actStopExecute();
    // A stop from outside the commands (the batch's Ctrl+C): the run ends as after Stop, and the
    // notice follows when it has.
    void Interrupt();

    // The front end's texts changed: the source's Save and Translate, the destination's Save.
    void SourceEdited(bool sourceEmpty);
    void DestinationEdited(bool destinationEmpty);
    // The user is closing the front end: a run in progress is abandoned.
    void Close();

    // Asks the translation page which language pairs it translates with a real engine, and
    // returns at once; the answer goes to the host (ShowEnginePairs) and stays in EnginePairs().
    // The question goes on its own connection, beside a run and never in its way; one asked while
    // another is on its way is not asked again. A page that does not answer with the list (not
    // reachable, not the local service) leaves the pairs unknown, and the host is told so too.
    void AskEnginePairs();
    // The run's translation page becomes serviceHost (TTranslationRun::SetServiceHost); a
    // question for the pairs still on its way to the old one is dropped, so that the next
    // AskEnginePairs asks the new page.
    void SetServiceHost(QString serviceHost);
    const TEnginePairs& EnginePairs() const { return FEnginePairs; }

    const TCommandStates& Commands() const { return FCommands; }
    TUnsavedStates Unsaved() const;
    const TDocumentSession& Documents() const { return FDocuments; }
    // The translation memory in use: the team's (TMemoryOptions::TeamDatabase, connected again
    // when the URL changes) when the host's options name one, else this machine's own
    // (LocalMemory). Imports and what saves teach go there. What connecting or opening found
    // goes to the host.
    TTranslationMemory& Memory();
    // This machine's own memory, opened where the host's options say (TMemoryOptions::Database,
    // or TMemoryStore::DefaultPath()) when first needed: the installed catalogues are indexed
    // into it, with a team memory too.
    TMemoryStore& LocalMemory();
    // Why the team memory in use could not be reached the last time it was asked ("team memory
    // unreachable: connection refused"); empty without one, or when it was reached.
    QString TeamMemoryProblem() const;
    TTranslationRun& Run() { return FRun; }
    const TTranslationRun& Run() const { return FRun; }

    // The notice of a stopped run.
    static QString OperationAbortedText();
    // What the last run did, for the status bar: "575 translated, 3 left untranslated:
    // placeholders lost", with the plural entries and the messages with a NUL it had to leave,
    // and what kept the memory from being looked in ("team memory unreachable: connection
    // refused").
    QString RunSummary() const;

private:
    void SetCommands(const TCommandStates& commands);
    void StopRun();
    void SourceSaved();
    void DestinationSaved();
    // Brings the memory up to date for a run with options (the installed catalogues, the files
    // named) and gives the run its lookup.
    void PrepareMemory(const TRunOptions& options);
    // A translator's save teaches the memory the destination's translations.
    void LearnDestination();
    // Shows what the memory found, but a team memory's outage only once while it lasts.
    void ShowTeamMemoryProblems(QStringList problems);

    // TRunListener
    std::pair<int, int> RunLanguages() override;
    void RunProgressed(const TRunProgress& progress) override { FHost.ShowProgress(progress); }
    void AttemptFailed(const TAttemptFailure& failure) override;
    void AttemptsRecovered() override { FHost.ShowAttemptFailure(std::nullopt); }
    void EngineChanged(const QString& text) override { FHost.ShowEngine(text); }
    void RunFinished() override;

    TSessionHost& FHost;
    TCommandStates FCommands;
    TDocumentSession FDocuments;
    TTranslationRun FRun;
    TEnginePairs FEnginePairs;
    std::unique_ptr<TMemoryStore> FMemory;
    std::unique_ptr<TTeamMemory> FTeamMemory;
    QString FTeamUrl;
    // What kept the last run from the team memory when it was prepared; the lookup's own
    // problems are added at its end.
    QStringList FRunMemoryProblems;
    // What connecting to the team memory said to the host while the run was prepared.
    QStringList FTeamNoticesShown;
    // The sentence that said the team memory could not be reached, while it still cannot.
    QString FTeamOutageShown;
    // The destination was refilled by a run and not saved since.
    bool FDestinationRefilled = false;
    bool FDestinationEmpty = true;
    // The run was interrupted from outside, so that its end shows the notice.
    bool FInterrupted = false;
    // The question of AskEnginePairs, made when first asked. Last, so that it goes first and
    // its GET can no longer report to the members above.
    TExchangeLimits FPairsLimits;
    std::unique_ptr<THttpClient> FPairsClient;
};
