// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translation/EnginePairs.h"
#include "translation/HttpClient.h"

#include <functional>
#include <memory>
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// What a front end needs to start a translation service of its own.
struct TLocalServiceSetting
{
    // The quillbridge-service program to start.
    QString Program;
    // The page used when something answers there ("name:port"), as QUILLBRIDGE_SERVICE would
    // name it.
    QString DefaultHost;
    // The service's --engine.
    QString Engine = QStringLiteral("auto");
};

// The setting of a program installed with the service: the service in the program's own folder
// (the build tree's bin/, or /usr/bin), the built-in default page, the best engine installed.
TLocalServiceSetting LocalServiceBeside(const QString& programFilePath);

// The service's arguments: every free loopback port will do, the service picks one and says it.
QStringList LocalServiceArguments(const TLocalServiceSetting& setting);

// The host of the service's "listening on HOST:PORT" line; empty for any other line.
QString ListeningHost(QByteArrayView line);

// What the status bar says of a started service from the pairs it lists: "Local service:
// Apertium en→es, en→ca, …; pseudo-localisation for the rest", the pairs from source first (the
// ones the user can use now); host when it has not said.
QString LocalServiceText(const TEnginePairs& pairs, const QString& host, int source);

// The translation page a front end uses when the user names none: when nothing answers on the
// default page, the service started for it on a free loopback port, which it ends when it goes
// (SIGTERM, then SIGKILL after a grace). Driven by the thread's event loop; every change of the
// state is told to changed, never from inside a call of the caller's.
class TLocalService
{
public:
    enum class TState
    {
        // Asking whether the default page answers.
        Probing,
        // Something answers there: Host() is the default page, nothing was started.
        DefaultAnswers,
        // Started, not yet listening.
        Starting,
        // Listening at Host().
        Listening,
        // Could not start, or ended before it listened, or stopped on its own later: Problem()
        // says why, with the last lines the service wrote on standard error.
        Failed,
        // Ended by Stop.
        Stopped,
    };

    TLocalService(TLocalServiceSetting setting, std::function<void()> changed);
    ~TLocalService();
    TLocalService(const TLocalService&) = delete;
    TLocalService& operator=(const TLocalService&) = delete;

    // Asks the default page, then starts the service when nothing answers there.
    void Start();
    // Ends the service when it runs and waits for it to be gone.
    void Stop();

    TState State() const { return FState; }
    // The page to use in DefaultAnswers and Listening; empty otherwise.
    const QString& Host() const { return FHost; }
    const QString& Problem() const { return FProblem; }
    // The started service's process id while it runs, else 0.
    qint64 ProcessId() const;

    // How long the service has to end on SIGTERM before it is killed: enough to close its
    // connections, not to finish a slow request that nobody waits for any more.
    static constexpr int StopGraceMs = 3000;

private:
    void Probed(const THttpClient::TFinishedGet& finished);
    void Launch();
    void ReadOutput();
    void ReadErrors();
    void Ended(int exitCode, QProcess::ExitStatus status);
    void Fail(const QString& problem);
    void SetState(TState state);
    QString ErrorTail() const;

    TLocalServiceSetting FSetting;
    std::function<void()> FChanged;
    TState FState = TState::Probing;
    QString FHost;
    QString FProblem;
    QByteArray FOutput;
    // The end of what the service wrote on standard error (it logs every request there).
    QByteArray FErrors;
    QObject FContext;
    std::unique_ptr<QProcess> FProcess;
    std::unique_ptr<THttpClient> FProbe;
};
