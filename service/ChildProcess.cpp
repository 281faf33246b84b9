// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ChildProcess.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <signal.h>
#include <unistd.h>

TChildResult RunChild(const QString& program, const QStringList& arguments, const QByteArray& input,
                      int timeoutMs)
{
    TChildResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The service blocks SIGINT and SIGTERM in all its threads to take them with sigwait; a
    // child must not inherit that mask. Its own process group lets a time-out end the whole
    // pipeline at once. Both calls are async-signal-safe, as the time after fork requires.
    process.setChildProcessModifier([] {
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        setpgid(0, 0);
    });
    process.start(QIODevice::ReadWrite);
    const QDeadlineTimer deadline(timeoutMs);
    if (!process.waitForStarted(static_cast<int>(deadline.remainingTime()))) {
        result.Errors = process.errorString().toUtf8();
        return result;
    }
    result.Started = true;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 1)))) {
        result.TimedOut = true;
        // Never kill(-0): that would be the service's own process group.
        const auto pid = static_cast<pid_t>(process.processId());
        if (pid > 0 && ::kill(-pid, SIGKILL) != 0)
            process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.Output = process.readAllStandardOutput();
    result.Errors = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        result.ExitCode = process.exitCode();
    return result;
}
