// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

// One running Apertium pipeline in null-flush mode: each text goes in followed by a NUL, and
// its translation comes back up to the NUL, so one start serves many texts. It runs in its own
// process group, which the destructor kills as a whole. Used by one thread at a time.
class TApertiumPipeline
{
public:
    enum class TOutcome
    {
        Done,
        TimedOut,
        Ended // the pipeline closed its output, refused input, or answered out of step
    };

    // Runs program with arguments (an argument vector, no shell of the caller's making) with
    // pipes for its standard input, output and error. Null with why when it cannot start.
    static std::unique_ptr<TApertiumPipeline> Start(const QString& program,
                                                    const QStringList& arguments, QString& why);
    ~TApertiumPipeline();
    TApertiumPipeline(const TApertiumPipeline&) = delete;
    TApertiumPipeline& operator=(const TApertiumPipeline&) = delete;

    // Sends input (which holds no NUL) and a NUL, and reads the answer up to its NUL, within
    // timeoutMs. Any outcome but Done leaves the pipeline unusable.
    TOutcome Exchange(const QByteArray& input, int timeoutMs, QByteArray& output);
    // False once the pipeline has ended or written anything while it was not asked.
    bool LooksAlive();
    // The last line the pipeline wrote to its standard error, for the reason of a failure.
    QString LastError() const;
    pid_t ProcessId() const { return FPid; }

private:
    TApertiumPipeline() = default;
    void DrainErrors();

    pid_t FPid = -1;
    int FInput = -1;
    int FOutput = -1;
    int FErrors = -1;
    QByteArray FErrorTail;
};
