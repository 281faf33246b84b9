// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The outcome of one run of a child program.
struct TChildResult
{
    bool Started = false;
    bool TimedOut = false;
    int ExitCode = -1; // -1 when it did not exit normally
    QByteArray Output; // standard output
    QByteArray Errors; // standard error
};

// Runs program with arguments as an argument vector (no shell), writes input to its standard
// input and closes it, and waits at most timeoutMs. On time-out the child's whole process group
// is killed, so a pipeline that the program starts ends with it. Callable from any thread.
TChildResult RunChild(const QString& program, const QStringList& arguments, const QByteArray& input,
                      int timeoutMs);
