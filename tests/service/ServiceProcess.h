// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QTcpSocket;

// The real quillbridge-service binary, started on a free loopback port ("--listen
// 127.0.0.1:0") unless the arguments name one; the port is read from its "listening on" line. Its
// log goes to a file, not a pipe: a pipe that nobody reads while the test waits on another process
// would fill up and stall the service. Every wait is bounded; the destructor stops it with SIGTERM
// and kills it when it does not stop within 10 s.
class TServiceProcess
{
public:
    explicit TServiceProcess(QStringList arguments, QProcessEnvironment environment =
                                                        QProcessEnvironment::systemEnvironment());
    ~TServiceProcess();
    TServiceProcess(const TServiceProcess&) = delete;
    TServiceProcess& operator=(const TServiceProcess&) = delete;

    // Starts it and waits until it listens; false with why when it does not within 20 s.
    bool Start(QString& why);
    int Port() const { return FPort; }
    // "127.0.0.1:<port>", the form of the QUILLBRIDGE_SERVICE setting.
    QString HostAndPort() const;
    // Sends signal and waits at most milliseconds for the exit; true when it exited normally.
    bool Stop(int signal, int milliseconds);
    // Waits at most milliseconds for an exit that a signal sent with Stop(signal, 0) began;
    // true when it exited normally.
    bool WaitForExit(int milliseconds);
    int ExitCode() const { return FProcess.exitCode(); }
    // Everything it wrote to standard error so far.
    QString Log();
    // Waits at most milliseconds until its log holds text.
    bool WaitForLog(const QString& text, int milliseconds);
    bool Running() const { return FProcess.state() != QProcess::NotRunning; }

private:
    QProcess FProcess;
    QTemporaryDir FLogDirectory;
    int FPort = 0;
};

// The answer to a raw GET sent over its own connection.
struct TRawAnswer
{
    int Status = 0; // 0 when no answer came
    QByteArray Body;
};

// Everything the server sends on socket until it closes the connection (at most 15 s).
QByteArray ReadUntilClosed(QTcpSocket& socket);

// Sends "GET target HTTP/1.1" with Host and "Connection: close" to 127.0.0.1:port and reads
// the answer until the server closes (at most 15 s). Usable from any thread.
TRawAnswer SendRawGet(int port, const QByteArray& target);
