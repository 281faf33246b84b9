// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchInterrupt.h"

#include "base/Errors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <unistd.h>

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe from the handler to the event loop: [0] is read, [1] written; -1 while none is open.
int InterruptPipe[2] = {-1, -1};

void SetStopSignals(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int stop : StopSignals)
        sigaction(stop, &action, nullptr);
}

extern "C" void OnInterrupt(int)
{
    // The default action comes back for all three after the first, so a second signal of any
    // kind ends a run whose pending request takes too long. sigaction and write may be called
    // here; errno belongs to the code the signal interrupted.
    const int savedErrno = errno;
    SetStopSignals(SIG_DFL);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(InterruptPipe[1], &byte, 1);
    errno = savedErrno;
}

void ClosePipe()
{
    for (int& end : InterruptPipe) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

} // namespace

TBatchInterrupt::TBatchInterrupt(std::function<void()> stop) : FStop(std::move(stop))
{
    // Neither end blocks: a handler must never wait on a full pipe, and the loop reads what
    // there is.
    if (pipe2(InterruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw EQuillbridgeError(
            QCoreApplication::translate("TBatchInterrupt", "Cannot watch for Ctrl+C: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
    FNotifier = std::make_unique<QSocketNotifier>(InterruptPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(),
                     [this] { Signalled(); });
    SetStopSignals(OnInterrupt);
    // Ctrl+C reaches the whole pipeline: when the reader of our progress (tee, less) is gone,
    // writing to it must fail quietly, not end the program before the destination is written.
    std::signal(SIGPIPE, SIG_IGN);
}

TBatchInterrupt::~TBatchInterrupt()
{
    // From here a Ctrl+C ends the program at once again, as before the run.
    SetStopSignals(SIG_DFL);
    FNotifier.reset();
    ClosePipe();
}

void TBatchInterrupt::Signalled()
{
    char bytes[16];
    bool signalled = false;
    while (read(InterruptPipe[0], bytes, sizeof bytes) > 0)
        signalled = true;
    if (signalled && FStop)
        FStop();
}
