// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/LocalService.h"

#include "base/Languages.h"
#include "base/PageProtocol.h"
#include "translation/EngineMark.h"
#include "translation/ServiceSetting.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <csignal>
#include <QCoreApplication>
#include <sys/prctl.h>
#endif

namespace {

constexpr char ServiceProgram[] = "quillbridge-service";
constexpr char ListeningPrefix[] = "listening on ";
// The lines of standard error a failure quotes, and the bytes kept to find them.
constexpr int ErrorLinesShown = 3;
constexpr qsizetype ErrorBytesKept = 4096;
// The pairs of an engine the status bar names before "…"; the tool tip has them all.
constexpr int PairsShown = 4;

QString SideCode(const std::optional<int>& language)
{
    return language ? QString::fromLatin1(LanguageCode(*language)) : QStringLiteral("*");
}

} // namespace

TLocalServiceSetting LocalServiceBeside(const QString& programFilePath)
{
    TLocalServiceSetting setting;
    setting.Program =
        QFileInfo(programFilePath).dir().filePath(QString::fromLatin1(ServiceProgram));
    setting.DefaultHost = TranslationServiceHost();
    return setting;
}

QStringList LocalServiceArguments(const TLocalServiceSetting& setting)
{
    return {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--engine"),
            setting.Engine};
}

QString ListeningHost(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (!line.startsWith(QByteArrayView(ListeningPrefix)))
        return {};
    const QString host = QString::fromUtf8(line.sliced(qstrlen(ListeningPrefix)));
    return IsServiceHost(host) ? host : QString();
}

QString LocalServiceText(const TEnginePairs& pairs, const QString& host, int source)
{
    if (!pairs.Known())
        return QCoreApplication::translate("TLocalService", "Local service on %1").arg(host);
    // Engines in the order the service lists them, each with its pairs; pseudo-localisation,
    // which the service puts last for every pair left, is said as such.
    QList<TEnginePairs::TListed> listedPairs = pairs.Listed();
    std::stable_partition(
        listedPairs.begin(), listedPairs.end(),
        [source](const TEnginePairs::TListed& listed) { return listed.Source == source; });
    QStringList engines;
    QList<QStringList> engineParts;
    bool pseudo = false;
    for (const TEnginePairs::TListed& listed : listedPairs) {
        if (listed.Engine == QLatin1StringView(PagePseudoEngine)) {
            pseudo = true;
            continue;
        }
        qsizetype index = engines.indexOf(listed.Engine);
        if (index < 0) {
            index = engines.size();
            engines.append(listed.Engine);
            engineParts.append(QStringList());
        }
        engineParts[index].append(
            QStringLiteral("%1→%2").arg(SideCode(listed.Source), SideCode(listed.Destination)));
    }
    QStringList parts;
    for (qsizetype index = 0; index < engines.size(); ++index) {
        QStringList shown = engineParts[index].mid(0, PairsShown);
        if (engineParts[index].size() > PairsShown)
            shown.append(QStringLiteral("…"));
        parts.append(EngineDisplayName(engines[index]) + u' ' + shown.join(QStringLiteral(", ")));
    }
    if (pseudo)
        parts.append(
            engines.isEmpty()
                ? QCoreApplication::translate("TLocalService", "pseudo-localisation only")
                : QCoreApplication::translate("TLocalService", "pseudo-localisation for the rest"));
    return QCoreApplication::translate("TLocalService", "Local service: %1")
        .arg(parts.join(QStringLiteral("; ")));
}

TLocalService::TLocalService(TLocalServiceSetting setting, std::function<void()> changed)
    : FSetting(std::move(setting)), FChanged(std::move(changed))
{
}

TLocalService::~TLocalService()
{
    // No process of ours outlives the front end, also one destroyed without closing.
    Stop();
}

void TLocalService::Start()
{
    // The question is short: the default page is on this machine, or it is not there at all.
    TExchangeLimits limits;
    limits.ConnectTimeout = 3000;
    limits.ReadTimeout = 3000;
    limits.ExchangeDeadline = 5000;
    limits.AnswerLimit = EnginePairsAnswerLimit;
    FProbe = std::make_unique<THttpClient>(limits);
    FProbe->StartGet(EnginePairsUrl(FSetting.DefaultHost),
                     [this](const THttpClient::TFinishedGet& finished) { Probed(finished); });
}

void TLocalService::Probed(const THttpClient::TFinishedGet& finished)
{
    // Any HTTP answer, even an error page, is a page that someone runs there on purpose (the
    // user's own service); a refused or silent port is nobody's.
    const bool nobody =
        finished.Failure && (finished.Failure->Kind == TExchangeFailure::Refused ||
                             finished.Failure->Kind == TExchangeFailure::Timeout ||
                             finished.Failure->Kind == TExchangeFailure::Connection);
    if (!nobody) {
        FHost = FSetting.DefaultHost;
        SetState(TState::DefaultAnswers);
        return;
    }
    Launch();
}

void TLocalService::Launch()
{
    FProcess = std::make_unique<QProcess>();
    FProcess->setProgram(FSetting.Program);
    FProcess->setArguments(LocalServiceArguments(FSetting));
    FProcess->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_LINUX
    // Should this program die without ending it (a crash, SIGKILL), the kernel ends the service
    // too; it stops cleanly on SIGTERM.
    FProcess->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    QObject::connect(FProcess.get(), &QProcess::readyReadStandardOutput, &FContext,
                     [this] { ReadOutput(); });
    QObject::connect(FProcess.get(), &QProcess::readyReadStandardError, &FContext,
                     [this] { ReadErrors(); });
    QObject::connect(
        FProcess.get(), &QProcess::finished, &FContext,
        [this](int exitCode, QProcess::ExitStatus status) { Ended(exitCode, status); });
    QObject::connect(
        FProcess.get(), &QProcess::errorOccurred, &FContext, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Fail(QCoreApplication::translate("TLocalService", "cannot start %1: %2")
                         .arg(FSetting.Program, FProcess->errorString()));
        });
    SetState(TState::Starting);
    FProcess->start();
}

void TLocalService::ReadOutput()
{
    FOutput += FProcess->readAllStandardOutput();
    qsizetype end = 0;
    while ((end = FOutput.indexOf('\n')) >= 0) {
        const QByteArray line = FOutput.first(end + 1);
        FOutput.remove(0, end + 1);
        if (FState != TState::Starting)
            continue;
        const QString host = ListeningHost(line);
        if (!host.isEmpty()) {
            FHost = host;
            SetState(TState::Listening);
        }
    }
    // Only the one line matters: a stream without line ends is not kept.
    if (FOutput.size() > ErrorBytesKept)
        FOutput.clear();
}

void TLocalService::ReadErrors()
{
    // Read as it comes, so that the service's log never fills the pipe and blocks it.
    FErrors += FProcess->readAllStandardError();
    if (FErrors.size() > ErrorBytesKept)
        FErrors.remove(0, FErrors.size() - ErrorBytesKept);
}

QString TLocalService::ErrorTail() const
{
    QStringList lines = QString::fromUtf8(FErrors).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > ErrorLinesShown)
        lines = lines.mid(lines.size() - ErrorLinesShown);
    return lines.join(QStringLiteral("; "));
}

void TLocalService::Ended(int exitCode, QProcess::ExitStatus status)
{
    if (FState == TState::Stopped || FState == TState::Failed)
        return;
    ReadErrors();
    const QString how =
        status == QProcess::CrashExit
            ? QCoreApplication::translate("TLocalService", "crashed")
            : QCoreApplication::translate("TLocalService", "exited with code %1").arg(exitCode);
    const QString tail = ErrorTail();
    const QString what =
        FState == TState::Listening
            ? QCoreApplication::translate("TLocalService", "the local service stopped (%1)")
                  .arg(how)
            : QStringLiteral("%1 %2").arg(FSetting.Program, how);
    Fail(tail.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, tail));
}

void TLocalService::Fail(const QString& problem)
{
    if (FState == TState::Failed || FState == TState::Stopped)
        return;
    FHost.clear();
    FProblem = problem;
    SetState(TState::Failed);
}

void TLocalService::Stop()
{
    FProbe.reset();
    if (!FProcess)
        return;
    const bool wasFailed = FState == TState::Failed;
    FState = wasFailed ? FState : TState::Stopped;
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        if (!FProcess->waitForFinished(StopGraceMs)) {
            FProcess->kill();
            FProcess->waitForFinished(-1);
        }
    }
    // Disconnected first: the process object goes, and no signal of its last moments may reach
    // a service that has already said it stopped.
    QObject::disconnect(FProcess.get(), nullptr, &FContext, nullptr);
    FProcess.reset();
    FHost.clear();
}

qint64 TLocalService::ProcessId() const
{
    return FProcess && FProcess->state() != QProcess::NotRunning ? FProcess->processId() : 0;
}

void TLocalService::SetState(TState state)
{
    FState = state;
    if (FChanged)
        FChanged();
}
