#pragma once

#include "translation/TranslationRun.h"

#include <csignal>
#include <QElapsedTimer>

// Set by the SIGINT handler; the run's stop check reads it.
extern volatile std::sig_atomic_t BatchInterrupted;

// Installs the SIGINT handler: the first Ctrl+C stops the run like the Stop command, a second
// one ends the program at once. A closed standard error no longer ends the program.
void InstallInterruptHandler();

// The batch command's side of the run: fixed source lines, options and languages, Ctrl+C as the
// stop signal, and the progress on standard error.
class TBatchHost : public TTranslationRunHost
{
public:
    TBatchHost(TLineList source, bool untranslatedOnly, bool intelligent, int sourceLanguage,
               int destinationLanguage);

    TUtf8Lines SourceText() override { return ToUtf8Lines(FSource); }
    bool UntranslatedOnly() override { return FUntranslatedOnly; }
    bool Intelligent() override { return FIntelligent; }
    int SourceLanguage() override { return FSourceLanguage; }
    int DestinationLanguage() override { return FDestinationLanguage; }

    bool TranslateEnabled() override { return BatchInterrupted != 0; }
    void SetTranslateEnabled(bool) override {}
    void SetStopEnabled(bool) override {}

    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void StepProgress() override { ++FPosition; }
    void SetEstimateText(const QString& text) override;

    void ProcessEvents() override;
    void RefillDestination(const std::function<bool(TLineSink&)>& assemble) override;
    void ShowOperationAborted() override;

    const TLineList& Destination() const { return FDestination; }
    bool HasDestination() const { return FHasDestination; }

private:
    void ShowProgress(bool final);

    TLineList FSource;
    TLineList FDestination;
    bool FHasDestination = false;
    bool FUntranslatedOnly;
    bool FIntelligent;
    int FSourceLanguage;
    int FDestinationLanguage;

    const bool FTerminal;
    int FMaximum = 0;
    int FPosition = 0;
    QString FEstimate;
    QElapsedTimer FSinceShown;
    int FLastPercent = -1;
    int FLastLogged = -1;
    bool FBarShown = false;
};
