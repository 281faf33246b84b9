// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/SessionHost.h"

#include <csignal>
#include <functional>
#include <linux/capability.h>
#include <optional>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// The front end's side of the document commands, over plain line lists. Calls records the order
// of what the session asked for; a change of the command states is recorded as the commands that
// changed, in a fixed order (all of them the first time).
class TTestHost : public TSessionHost
{
public:
    TLineList Source;
    TLineList Destination;
    TRunOptions RunOptions;
    std::optional<bool> SaveSourceEnabled;
    std::optional<bool> SaveDestinationEnabled;
    std::optional<bool> TranslateEnabled;
    std::optional<QString> ChosenName; // what the save dialog gives; nullopt is Cancel
    int DialogShown = 0;
    QString Suggested; // the name the last dialog proposed
    QStringList Calls;
    // How often the host was told that a text was written to its file.
    int SourceSaves = 0;
    int DestinationSaves = 0;

    void LoadSourceLines(TLineList lines) override
    {
        Source = std::move(lines);
        Calls << QStringLiteral("load");
    }
    TLineList SourceLines() override { return Source; }
    TUtf8Lines SourceText() override { return ToUtf8Lines(Source); }
    TLineList DestinationLines() override { return Destination; }
    void ClearDestination() override
    {
        Destination.Clear();
        Calls << QStringLiteral("clear destination");
    }
    void RefillDestination(const std::function<void(TLineSink&)>& assemble) override
    {
        Destination.Clear();
        assemble(Destination);
    }
    void SourceSaved() override { ++SourceSaves; }
    void DestinationSaved() override { ++DestinationSaves; }
    std::optional<QString> AskSaveFileName(const QString& suggested) override
    {
        Suggested = suggested;
        ++DialogShown;
        Calls << QStringLiteral("dialog");
        return ChosenName;
    }
    TRunOptions Options() override { return RunOptions; }
    void ShowCommands(const TCommandStates& commands) override
    {
        Record(SaveDestinationEnabled, commands, &TCommandStates::SaveDestination,
               QStringLiteral("save destination %1"));
        Record(SaveSourceEnabled, commands, &TCommandStates::SaveSource,
               QStringLiteral("save source %1"));
        Record(TranslateEnabled, commands, &TCommandStates::Translate,
               QStringLiteral("translate %1"));
        FShown = commands;
    }
    void ShowProgress(const TRunProgress&) override {}
    void ShowNotice(const QString&) override {}

private:
    void Record(std::optional<bool>& state, const TCommandStates& commands,
                bool TCommandStates::*command, const QString& text)
    {
        state = commands.*command;
        if (!FShown || (*FShown).*command != commands.*command)
            Calls << text.arg(commands.*command);
    }

    // The states of the last ShowCommands; nullopt before the first.
    std::optional<TCommandStates> FShown;
};

// Root passes permission bits by its capabilities CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH.
// While this object lives they are out of the thread's effective set, so the system refuses
// what the bits forbid, as it does for any user.
class TPermissionBitsApply
{
public:
    TPermissionBitsApply()
    {
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        FHeader.pid = 0;
        if (syscall(SYS_capget, &FHeader, FSaved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {FSaved[0], FSaved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        FLowered = syscall(SYS_capset, &FHeader, lowered) == 0;
    }
    ~TPermissionBitsApply()
    {
        if (FLowered)
            syscall(SYS_capset, &FHeader, FSaved);
    }
    TPermissionBitsApply(const TPermissionBitsApply&) = delete;
    TPermissionBitsApply& operator=(const TPermissionBitsApply&) = delete;

private:
    __user_cap_header_struct FHeader{};
    __user_cap_data_struct FSaved[2]{};
    bool FLowered = false;
};

// Files written by this process may not grow beyond limit bytes while this object lives; a
// write past it fails with EFBIG instead of raising SIGXFSZ.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        FOldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit lowered = FSaved;
        lowered.rlim_cur = limit;
        FApplied = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~TFileSizeLimit()
    {
        if (FApplied)
            setrlimit(RLIMIT_FSIZE, &FSaved);
        signal(SIGXFSZ, FOldHandler);
    }
    bool Applied() const { return FApplied; }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FSaved{};
    sighandler_t FOldHandler = nullptr;
    bool FApplied = false;
};

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}
