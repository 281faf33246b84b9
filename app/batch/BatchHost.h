// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/Session.h"

#include <functional>
#include <QElapsedTimer>
#include <set>

// The batch command's side of the session: the source and destination as plain line lists,
// fixed options, and the progress and notices on standard error.
class TBatchHost : public TSessionHost
{
public:
    // serviceHost: the translation page's address, as its failures name it.
    TBatchHost(TRunOptions options, QString serviceHost);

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
    void ShowProgress(const TRunProgress& progress) override;
    void ShowNotice(const QString& text) override;
    // Printed once, at the start of the output.
    void ShowEngine(const QString& text) override;
    // Each kind of failure once, when it first happens; the summary counts them all.
    void ShowAttemptFailure(const std::optional<TAttemptFailure>& failure) override;
    // Each problem on its own line, as the other complaints are; the run goes on without what
    // failed.
    void ShowMemoryProblems(const QStringList& problems) override;
    // Ends the event loop that the run went on in.
    void ShowRunEnd(const QString& summary) override;

    // Whether the run has ended (its end may come before the event loop has started).
    bool RunEnded() const { return FRunEnded; }
    // -q: no progress, no engine line and no notices; failures and the summary still show.
    void SetQuiet(bool quiet) { FQuiet = quiet; }
    // Called once when a message is given up, for a failure that says the page cannot be reached
    // (refused, no such host, no answer, 502 to 504), while no request has succeeded since the
    // failures began: the page is down, and every other message would wait out its attempts the
    // same way.
    void SetOnPageDown(std::function<void()> stop) { FOnPageDown = std::move(stop); }
    // Whether that happened.
    bool PageDown() const { return FPageDown; }

private:
    void DrawProgress(bool final);

    TLineList FSource;
    TLineList FDestination;
    TRunOptions FOptions;
    QString FServiceHost;

    const bool FTerminal;
    bool FQuiet = false;
    std::function<void()> FOnPageDown;
    bool FPageDown = false;
    // Whether a request succeeded since the last failure (or none failed yet).
    bool FRecovered = true;
    // In messages, as the window counts them.
    int FMaximum = 0;
    int FPosition = 0;
    QString FEstimate;
    QElapsedTimer FSinceShown;
    int FLastPercent = -1;
    int FLastLogged = -1;
    bool FBarShown = false;
    bool FEngineShown = false;
    std::set<TRunReason> FFailuresShown;
    bool FRunEnded = false;
};
