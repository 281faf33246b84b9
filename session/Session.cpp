#include "session/Session.h"

#include "po/PluralEntries.h"

#include <QScopeGuard>

TQuillbridgeSession::TQuillbridgeSession(TSessionHost& host, QString serviceHost)
    : FHost(host), FDocuments(static_cast<TDocumentHost&>(*this)),
      FRun(static_cast<TTranslationRunHost&>(*this), std::move(serviceHost))
{
}

TQuillbridgeSession::~TQuillbridgeSession() = default;

QString TQuillbridgeSession::OperationAbortedText()
{
    return QStringLiteral("Operation aborted");
}

void TQuillbridgeSession::FileOpen1Accept(const QString& fileName)
{
    FDocuments.FileOpen1Accept(fileName);
}

void TQuillbridgeSession::actSaveSourceExecute()
{
    FDocuments.actSaveSourceExecute();
}

void TQuillbridgeSession::actSaveDestinationExecute()
{
    FDocuments.actSaveDestinationExecute(LanguageCode(FHost.Options().DestinationLanguage));
}

void TQuillbridgeSession::actSaveSourceAsExecute()
{
    FDocuments.actSaveSourceAsExecute();
}

void TQuillbridgeSession::actSaveDestinationAsExecute()
{
    FDocuments.actSaveDestinationAsExecute(LanguageCode(FHost.Options().DestinationLanguage));
}

void TQuillbridgeSession::SaveDestinationAs(const QString& fileName)
{
    FDocuments.FDestinationFileName = fileName;
    FDocuments.actSaveDestinationExecute();
}

bool TQuillbridgeSession::actTranslateExecute()
{
    // A Translate that arrives nested inside a pass of this run would empty the work list under
    // the exchange that is about to fill one of its items.
    if (FRun.IsRunning())
        return false;
    // msgfmt would refuse the destination of a source it cannot read.
    FDocuments.CheckSourceSyntax(FHost.SourceText());
    TCommandStates running = FCommands;
    running.Translate = false;
    running.Stop = true;
    SetCommands(running);
    {
        const auto finished = qScopeGuard([this] {
            TCommandStates idle = FCommands;
            idle.Stop = false;
            idle.Translate = true;
            SetCommands(idle);
        });
        FRun.Execute();
    }
    if (FHost.StopRequested() && FRun.Interrupted())
        FHost.ShowNotice(OperationAbortedText());
    if (FCloseRequested) {
        FCloseRequested = false;
        FHost.CloseNow();
    }
    return true;
}

void TQuillbridgeSession::actStopExecute()
{
    FHost.ShowNotice(OperationAbortedText());
    TCommandStates stopped = FCommands;
    stopped.Translate = true;
    stopped.Stop = false;
    SetCommands(stopped);
}

void TQuillbridgeSession::SourceEdited(bool sourceEmpty)
{
    TCommandStates edited = FCommands;
    edited.SaveSource = true;
    edited.Translate = !sourceEmpty;
    SetCommands(edited);
}

void TQuillbridgeSession::DestinationEdited(bool destinationEmpty)
{
    SetSaveDestinationEnabled(!destinationEmpty);
}

bool TQuillbridgeSession::RequestClose()
{
    // The run, its client and its work list are on the stack below the close: the front end
    // stays until the run has returned.
    if (!FRun.IsRunning())
        return true;
    FCloseRequested = true;
    FRun.Abandon();
    return false;
}

bool TQuillbridgeSession::StopRequested()
{
    // The run's stop signal is Translate enabled again: by Stop, or by an edit of the source.
    return FCommands.Translate || FHost.StopRequested();
}

void TQuillbridgeSession::ClearDestination()
{
    // A file opened during a run replaces the text the run was built from: the run ends after
    // its current pass without writing a destination for the old text.
    FRun.Abandon();
    FHost.ClearDestination();
}

void TQuillbridgeSession::RefillDestination(const std::function<bool(TLineSink&)>& assemble)
{
    bool saveEnabled = false;
    FHost.RefillDestination([&](TLineSink& destination) { saveEnabled = assemble(destination); });
    SetSaveDestinationEnabled(saveEnabled);
}

void TQuillbridgeSession::SetSaveSourceEnabled(bool enabled)
{
    TCommandStates changed = FCommands;
    changed.SaveSource = enabled;
    SetCommands(changed);
}

void TQuillbridgeSession::SetSaveDestinationEnabled(bool enabled)
{
    TCommandStates changed = FCommands;
    changed.SaveDestination = enabled;
    SetCommands(changed);
}

void TQuillbridgeSession::SetTranslateEnabled(bool enabled)
{
    TCommandStates changed = FCommands;
    changed.Translate = enabled;
    SetCommands(changed);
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
    return summary;
}
