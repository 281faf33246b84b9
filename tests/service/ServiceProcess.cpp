// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <signal.h>
#include <sys/prctl.h>

TServiceProcess::TServiceProcess(QStringList arguments, QProcessEnvironment environment)
{
    FProcess.setProgram(QStringLiteral(QB_BIN_DIR "/quillbridge-service"));
    if (!arguments.contains(QStringLiteral("--listen")))
        arguments =
            QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + arguments;
    FProcess.setArguments(arguments);
    FProcess.setProcessEnvironment(environment);
    FProcess.setStandardErrorFile(FLogDirectory.filePath(QStringLiteral("service.log")));
    // A test that aborts (a fatal time-out) must not leave a service behind.
    FProcess.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

TServiceProcess::~TServiceProcess()
{
    if (Running() && !Stop(SIGTERM, 10000)) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool TServiceProcess::Start(QString& why)
{
    FProcess.start();
    if (!FProcess.waitForStarted(10000)) {
        why = QStringLiteral("cannot start %1: %2").arg(FProcess.program(), FProcess.errorString());
        return false;
    }
    static const QRegularExpression listening(
        QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)\n"));
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        output += FProcess.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            FPort = match.captured(1).toInt();
            return true;
        }
        if (FProcess.state() == QProcess::NotRunning)
            break;
        FProcess.waitForReadyRead(200);
    }
    why = QStringLiteral("the service did not listen: %1 %2").arg(QString::fromUtf8(output), Log());
    return false;
}

QString TServiceProcess::HostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(FPort);
}

bool TServiceProcess::Stop(int signal, int milliseconds)
{
    // processId() is 0 once the process has ended, and kill(0) would signal the whole group.
    if (FProcess.processId() <= 0)
        return FProcess.exitStatus() == QProcess::NormalExit &&
               FProcess.state() == QProcess::NotRunning;
    ::kill(static_cast<pid_t>(FProcess.processId()), signal);
    const bool finished = FProcess.waitForFinished(milliseconds);
    Log();
    return finished && FProcess.exitStatus() == QProcess::NormalExit;
}

bool TServiceProcess::WaitForExit(int milliseconds)
{
    const bool finished =
        FProcess.state() == QProcess::NotRunning || FProcess.waitForFinished(milliseconds);
    return finished && FProcess.exitStatus() == QProcess::NormalExit;
}

QString TServiceProcess::Log()
{
    QFile log(FLogDirectory.filePath(QStringLiteral("service.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

bool TServiceProcess::WaitForLog(const QString& text, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!Log().contains(text)) {
        if (deadline.hasExpired() || !Running())
            return Log().contains(text);
        QThread::msleep(50);
    }
    return true;
}

QByteArray ReadUntilClosed(QTcpSocket& socket)
{
    QByteArray raw;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(200);
        raw += socket.readAll();
    }
    raw += socket.readAll();
    return raw;
}

TRawAnswer SendRawGet(int port, const QByteArray& target)
{
    TRawAnswer answer;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (!socket.waitForConnected(5000))
        return answer;
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    const QByteArray raw = ReadUntilClosed(socket);
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    const QList<QByteArray> statusLine = raw.left(raw.indexOf("\r\n")).split(' ');
    if (headerEnd < 0 || statusLine.size() < 2)
        return answer;
    answer.Status = statusLine[1].toInt();
    answer.Body = raw.mid(headerEnd + 4);
    return answer;
}
