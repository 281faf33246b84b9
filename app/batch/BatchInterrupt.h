// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// Ctrl+C, and the SIGTERM and SIGHUP of timeout, CI runners, systemd and a closed terminal, while
// a run goes on: the first of them calls stop from the event loop (a signal handler may call
// nothing of Qt, so it only writes a byte into a pipe whose read end the loop watches); a second
// one ends the program at once, the default action being back by then. A closed standard error
// no longer ends the program. The default actions return when the object is destroyed.
class TBatchInterrupt
{
public:
    explicit TBatchInterrupt(std::function<void()> stop);
    ~TBatchInterrupt();
    TBatchInterrupt(const TBatchInterrupt&) = delete;
    TBatchInterrupt& operator=(const TBatchInterrupt&) = delete;

private:
    void Signalled();

    std::function<void()> FStop;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
