// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Session.h"

#include "base/Errors.h"
#include "base/Languages.h"
#include "memory/CombinedLookup.h"
#include "po/PluralEntries.h"
#include "po/PoHeader.h"
#include "po/PoQuickSyntax.h"
#include "po/PoSyntax.h"
#include "session/TeamMemoryUrl.h"
#include "translation/MemoryFill.h"

#include <algorithm>
#include <QCoreApplication>

TQuillbridgeSession::TQuillbridgeSession(TSessionHost& host, QString serviceHost,
                                         TExchangeLimits limits)
    : FHost(host), FDocuments(host),
      FRun(static_cast<TRunListener&>(*this), std::move(serviceHost), limits), FPairsLimits(limits)
{
    // The list is a few lines; a page that sends more is not the service.
    FPairsLimits.AnswerLimit = std::min<qint64>(FPairsLimits.AnswerLimit, EnginePairsAnswerLimit);
}

TQuillbridgeSession::~TQuillbridgeSession() = default;

QString TQuillbridgeSession::OperationAbortedText()
{
    return QCoreApplication::translate("TQuillbridgeSession", "Operation aborted");
}

void TQuillbridgeSession::FileOpen1Accept(const QString& fileName)
{
    auto opened = [this] {
        TCommandStates commands = FCommands;
        commands.SaveDestination = false;
        commands.SaveSource = true;
        commands.Translate = true;
        commands.Stop = false;
        SetCommands(commands);
    };
    try {
        // A file opened during a run replaces the text the run was built from: the run ends at
        // once, without a destination for the old text. A file that cannot be read leaves both.
        FDocuments.FileOpen1Accept(fileName, [this] {
            FRun.Abandon();
            FDestinationRefilled = false;
            FDestinationEmpty = true;
        });
    } catch (const ECatalogueSyntaxError&) {
        // The catalogue is open, so that its errors can be mended.
        opened();
        throw;
    }
    opened();
}

bool TQuillbridgeSession::actSaveSourceExecute()
{
    if (!FDocuments.actSaveSourceExecute())
        return false;
    SourceSaved();
    return true;
}

bool TQuillbridgeSession::actSaveSourceAsExecute()
{
    if (!FDocuments.actSaveSourceAsExecute())
        return false;
    SourceSaved();
    return true;
}

bool TQuillbridgeSession::actSaveDestinationExecute()
{
    if (!FDocuments.actSaveDestinationExecute(LanguageCode(FHost.Options().DestinationLanguage)))
        return false;
    DestinationSaved();
    return true;
}

bool TQuillbridgeSession::actSaveDestinationAsExecute()
{
    if (!FDocuments.actSaveDestinationAsExecute(LanguageCode(FHost.Options().DestinationLanguage)))
        return false;
    DestinationSaved();
    return true;
}

void TQuillbridgeSession::SaveDestinationAs(const QString& fileName)
{
    FDocuments.FDestinationFileName = fileName;
    if (FDocuments.actSaveDestinationExecute())
        DestinationSaved();
}

void TQuillbridgeSession::SourceSaved()
{
    TCommandStates commands = FCommands;
    commands.SaveSource = false;
    SetCommands(commands);
}

void TQuillbridgeSession::DestinationSaved()
{
    LearnDestination();
    FDestinationRefilled = false;
    TCommandStates commands = FCommands;
    commands.SaveDestination = false;
    SetCommands(commands);
}

bool TQuillbridgeSession::actTranslateExecute()
{
    if (FRun.IsRunning())
        return false;
    TUtf8Lines source = FHost.SourceText();
    // msgfmt would refuse the destination of a source it cannot read.
    FDocuments.CheckSourceSyntax(source);
    FInterrupted = false;
    const TCommandStates idle = FCommands;
    TCommandStates running = FCommands;
    running.Translate = false;
    running.Stop = true;
    SetCommands(running);
    const TRunOptions options = FHost.Options();
    try {
        PrepareMemory(options);
        FRun.Start(std::move(source), options);
    } catch (...) {
        SetCommands(idle);
        throw;
    }
    return true;
}

void TQuillbridgeSession::actStopExecute()
{
    StopRun();
    FHost.ShowNotice(OperationAbortedText());
}

void TQuillbridgeSession::Interrupt()
{
    FInterrupted = FRun.IsRunning();
    StopRun();
}

void TQuillbridgeSession::StopRun()
{
    TCommandStates stopped = FCommands;
    stopped.Translate = true;
    stopped.Stop = false;
    SetCommands(stopped);
    FRun.Stop();
}

void TQuillbridgeSession::SourceEdited(bool sourceEmpty)
{
    TCommandStates edited = FCommands;
    edited.SaveSource = true;
    edited.Translate = !sourceEmpty;
    if (FRun.IsRunning() && edited.Translate) {
        // The text the run was built from is no longer the source: it ends as after Stop, its
        // destination assembled from the work list built when it began.
        edited.Stop = false;
        SetCommands(edited);
        FRun.Stop();
        return;
    }
    SetCommands(edited);
}

void TQuillbridgeSession::DestinationEdited(bool destinationEmpty)
{
    FDestinationEmpty = destinationEmpty;
    TCommandStates edited = FCommands;
    edited.SaveDestination = !destinationEmpty;
    SetCommands(edited);
}

void TQuillbridgeSession::Close()
{
    FRun.Abandon();
    // The front end that would show the pairs is going.
    if (FPairsClient)
        FPairsClient->CancelGets();
}

TUnsavedStates TQuillbridgeSession::Unsaved() const
{
    TUnsavedStates unsaved;
    unsaved.Source = FHost.SourceModified();
    const bool modified = !FDestinationEmpty && FHost.DestinationModified();
    unsaved.DestinationHandEdited = modified;
    unsaved.Destination = modified || (!FDestinationEmpty && FDestinationRefilled);
    return unsaved;
}

std::pair<int, int> TQuillbridgeSession::RunLanguages()
{
    const TRunOptions options = FHost.Options();
    return {options.SourceLanguage, options.DestinationLanguage};
}

void TQuillbridgeSession::AttemptFailed(const TAttemptFailure& failure)
{
    FHost.ShowAttemptFailure(failure);
}

void TQuillbridgeSession::RunFinished()
{
    TCommandStates idle = FCommands;
    idle.Stop = false;
    idle.Translate = true;
    SetCommands(idle);
    FHost.ShowProgress(TRunProgress());
    if (FRun.Abandoned())
        return;
    bool saveEnabled = false;
    FHost.RefillDestination([this, &saveEnabled](TLineSink& destination) {
        saveEnabled = FRun.AssembleDestination(destination);
    });
    FDestinationEmpty = !saveEnabled;
    FDestinationRefilled = saveEnabled;
    TCommandStates refilled = FCommands;
    refilled.SaveDestination = saveEnabled;
    SetCommands(refilled);
    if (FInterrupted && FRun.Interrupted())
        FHost.ShowNotice(OperationAbortedText());
    FInterrupted = false;
    FHost.ShowRunEnd(RunSummary());
}

void TQuillbridgeSession::SetCommands(const TCommandStates& commands)
{
    FCommands = commands;
    FHost.ShowCommands(FCommands);
}

QString TQuillbridgeSession::RunSummary() const
{
    QString summary = RunSummaryText(FRun.Outcome());
    if (const QString left = PluralEntriesLeftText(FRun.WorkList().PluralEntriesLeft());
        !left.isEmpty())
        summary += QStringLiteral("; ") + left;
    if (const QString left = MessagesWithNulLeftText(FRun.WorkList().MessagesWithNulLeft());
        !left.isEmpty())
        summary += QStringLiteral("; ") + left;
    // The run went on with what it could reach (the local memory and the engine).
    QStringList memory = FRunMemoryProblems;
    if (const TMemoryLookup* lookup = FRun.Memory())
        memory += lookup->Problems();
    memory.removeDuplicates();
    for (const QString& problem : memory)
        summary += QStringLiteral("; ") + problem;
    return summary;
}

TMemoryStore& TQuillbridgeSession::LocalMemory()
{
    QString database = FHost.Options().Memory.Database;
    if (database.isEmpty())
        database = TMemoryStore::DefaultPath();
    if (!FMemory || FMemory->Path() != database) {
        FMemory.reset();
        FMemory = std::make_unique<TMemoryStore>(database);
        if (!FMemory->Notices().isEmpty())
            FHost.ShowMemoryProblems(FMemory->Notices());
    }
    return *FMemory;
}

TTranslationMemory& TQuillbridgeSession::Memory()
{
    const QString url = FHost.Options().Memory.TeamDatabase;
    if (url.isEmpty()) {
        FTeamMemory.reset();
        return LocalMemory();
    }
    // Kept as given: the memory's name may be written otherwise than the URL.
    if (!FTeamMemory || FTeamUrl != url) {
        FTeamMemory.reset();
        FTeamUrl = url;
        // The front ends refuse such a URL before it gets here; a password would otherwise be
        // kept in the memory's name and said in its messages.
        if (TeamMemoryUrlHoldsPassword(url))
            throw EQuillbridgeError(TeamMemoryPasswordRefusedText());
        FTeamMemory = std::make_unique<TTeamMemory>(url);
        FTeamOutageShown.clear();
        FTeamNoticesShown = FTeamMemory->Notices();
        ShowTeamMemoryProblems(FTeamNoticesShown);
    }
    return *FTeamMemory;
}

QString TQuillbridgeSession::TeamMemoryProblem() const
{
    if (!FTeamMemory || FTeamMemory->IsReachable() || FTeamMemory->Notices().isEmpty())
        return {};
    return FTeamMemory->Notices().constLast();
}

namespace {
QString GettextCode(int language)
{
    return QString::fromLatin1(GettextLanguageCode(LanguageCode(language)));
}
} // namespace

void TQuillbridgeSession::PrepareMemory(const TRunOptions& options)
{
    FRun.SetMemory(nullptr);
    FRunMemoryProblems.clear();
    if (!options.Memory.Use || options.Memory.NearThreshold > 100)
        return;
    TMemoryStore& local = LocalMemory();
    FTeamNoticesShown.clear();
    TTranslationMemory& memory = Memory();
    TMemorySelection selection;
    selection.SourceLanguage = GettextCode(options.SourceLanguage);
    selection.TargetLanguage = GettextCode(options.DestinationLanguage);
    selection.System = options.Memory.System;
    selection.Files = options.Memory.Files;
    QStringList problems;
    // The installed catalogues are this machine's: another machine of the team has its own,
    // of other versions, and indexes them into its own memory.
    if (options.Memory.System) {
        const QString root = options.Memory.SystemRoot.isEmpty() ? TMemoryStore::DefaultSystemRoot()
                                                                 : options.Memory.SystemRoot;
        problems += local.IndexSystemCatalogues(root, selection.TargetLanguage).Problems;
    }
    if (options.Memory.Files)
        for (const QString& file : *options.Memory.Files)
            problems += memory.ImportFile(file, selection.SourceLanguage, selection.TargetLanguage)
                            .Problems;
    if (&memory == &local) {
        FRun.SetMemory(local.Lookup(selection));
    } else {
        // The local memory gives its installed catalogues alone: what translators saved and
        // what was imported is the team's.
        TMemorySelection installed = selection;
        installed.Files = QStringList();
        installed.Saved = false;
        TMemorySelection shared = selection;
        shared.System = false;
        // Whatever was imported into the team memory serves every run of the team, a batch's
        // too: that is what it is shared for (the files a run names are imported into it first).
        shared.Files = std::nullopt;
        std::unique_ptr<TMemoryLookup> team = memory.Lookup(shared);
        // Said in the summary too, as the run goes on without it.
        if (const QString problem = TeamMemoryProblem(); !problem.isEmpty())
            FRunMemoryProblems.append(problem);
        FRun.SetMemory(CombinedLookup(local.Lookup(installed), std::move(team)));
    }
    // An unreachable team memory fails each import the same way, as connecting said already.
    problems.removeDuplicates();
    problems.removeIf(
        [this](const QString& problem) { return FTeamNoticesShown.contains(problem); });
    ShowTeamMemoryProblems(problems);
}

void TQuillbridgeSession::LearnDestination()
{
    const TRunOptions options = FHost.Options();
    if (!options.Memory.LearnOnSave)
        return;
    const TLineList lines = FHost.DestinationLines();
    // A destination that does not parse is work in progress: it is saved as it stands, and the
    // memory learns from it once it is a catalogue again.
    if (!PoSyntaxProvedSound(lines) &&
        !PoSyntaxErrors(ToUtf8Lines(lines), FDocuments.FDestinationFileName, 1).isEmpty())
        return;
    const QString text = lines.GetText();
    // What the page made and nobody has changed is no translator's work: the memory would
    // otherwise put it before the human translations of the installed catalogues.
    const QSet<QString> machine = MachineTranslatedEntries(FRun.WorkList());
    const TMemoryImport learned = Memory().LearnSaved(
        FDocuments.FDestinationFileName, text.toUtf8(), GettextCode(options.SourceLanguage),
        GettextCode(options.DestinationLanguage), [&machine](const TMemoryEntry& entry) {
            return machine.isEmpty() || !machine.contains(MemoryEntryKey(entry));
        });
    ShowTeamMemoryProblems(learned.Problems);
}

void TQuillbridgeSession::ShowTeamMemoryProblems(QStringList problems)
{
    // A team memory that stays away is said once, not at every save and run, until it is back.
    if (FTeamMemory && FTeamMemory->IsReachable()) {
        FTeamOutageShown.clear();
    } else if (FTeamMemory) {
        problems.removeAll(FTeamOutageShown);
        if (const QString outage = TeamMemoryProblem(); problems.contains(outage))
            FTeamOutageShown = outage;
    }
    if (!problems.isEmpty())
        FHost.ShowMemoryProblems(problems);
}

void TQuillbridgeSession::SetServiceHost(QString serviceHost)
{
    FRun.SetServiceHost(std::move(serviceHost));
    if (FPairsClient)
        FPairsClient->CancelGets();
}

void TQuillbridgeSession::AskEnginePairs()
{
    if (!FPairsClient)
        FPairsClient = std::make_unique<THttpClient>(FPairsLimits);
    if (FPairsClient->GetsInFlight() > 0)
        return;
    // The done function is called from the event loop, never from StartGet.
    FPairsClient->StartGet(
        EnginePairsUrl(FRun.ServiceHost()), [this](const THttpClient::TFinishedGet& finished) {
            FEnginePairs = finished.Failure ? TEnginePairs() : TEnginePairs::Parse(finished.Answer);
            FHost.ShowEnginePairs(FEnginePairs);
        });
}
