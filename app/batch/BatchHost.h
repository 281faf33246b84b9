#pragma once

#include "session/Session.h"

#include <csignal>
#include <QElapsedTimer>
#include <QSet>

// Set by the SIGINT handler; the run's stop check reads it.
extern volatile std::sig_atomic_t BatchInterrupted;

// Installs the handler of SIGINT, SIGTERM and SIGHUP: the first stops the run like the Stop
// command, a second one ends the program at once. A closed standard error no longer ends the
// program.
void InstallInterruptHandler();
// The default actions again.
void RemoveInterruptHandler();

// The batch command's side of the session: the source and destination as plain line lists,
// fixed options, Ctrl+C as the stop signal, and the progress and notices on standard error.
class TBatchHost : public TSessionHost
{
public:
    explicit TBatchHost(TRunOptions options);

    void LoadSourceLines(TLineList lines) override { FSource = std::move(lines); }
    TLineList SourceLines() override { return FSource; }
    TUtf8Lines SourceText() override { return ToUtf8Lines(FSource); }
    TLineList DestinationLines() override { return FDestination; }
    void ClearDestination() override { FDestination.Clear(); }
    void RefillDestination(const std::function<void(TLineSink&)>& assemble) override
    {
        assemble(FDestination);
    }
    // The batch always names its files.
    std::optional<QString> AskSaveFileName(const QString&) override { return std::nullopt; }
    TRunOptions Options() override { return FOptions; }
    // The destination language, once the source's header has been read.
    void SetDestinationLanguage(int ordinal) { FOptions.DestinationLanguage = ordinal; }

    void ShowCommands(const TCommandStates&) override {}
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void StepProgress() override { ++FPosition; }
    void SetEstimateText(const QString& text) override;
    void ShowNotice(const QString& text) override;
    // Printed once, at the start of the output.
    void ShowEngine(const QString& text) override;

    // Each kind of failure once, when it first happens; the summary counts them all.
    void ShowRunFailure(const QString& text) override;
    void ProcessEvents() override;
    bool StopRequested() override { return BatchInterrupted != 0; }

private:
    void ShowProgress(bool final);

    TLineList FSource;
    TLineList FDestination;
    TRunOptions FOptions;

    const bool FTerminal;
    int FMaximum = 0;
    int FPosition = 0;
    QString FEstimate;
    QElapsedTimer FSinceShown;
    int FLastPercent = -1;
    int FLastLogged = -1;
    bool FBarShown = false;
    bool FEngineShown = false;
    QSet<QString> FFailuresShown;
};
