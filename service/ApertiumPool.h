// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service/ApertiumPipeline.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <QString>
#include <vector>

// The running pipelines of one Apertium mode, shared by the server's threads.
struct TApertiumPool
{
    QString Mode;   // "eng-spa"
    QString Script; // the mode's pipeline in null-flush mode, for bash -c
    std::mutex Lock;
    std::condition_variable Freed;
    std::vector<std::unique_ptr<TApertiumPipeline>> Idle;
    int Running = 0; // idle and in use
    int Started = 0; // ever, to name each in the log
};

// A pipeline of a pool held for one request: a free one that still runs, else a new one while
// the pool runs fewer than most, else the first freed within waitMs. A new one is started and
// answers a first short text within ApertiumDiscoveryTimeoutMs, so that loading the pair's
// data never counts against the request's time-out. Raises EServiceError 500 when it cannot
// start, 503 when none is free in time. Unless released, the pipeline is ended with the lease.
class TPipelineLease
{
public:
    TPipelineLease(TApertiumPool& pool, const QString& shell, int most, int waitMs);
    ~TPipelineLease();
    TPipelineLease(const TPipelineLease&) = delete;
    TPipelineLease& operator=(const TPipelineLease&) = delete;

    TApertiumPipeline* operator->() const { return FPipeline.get(); }
    // Gives the pipeline back to the pool for the next request.
    void Release();

private:
    std::unique_ptr<TApertiumPipeline> StartPipeline(const QString& shell, int number);

    TApertiumPool& FPool;
    std::unique_ptr<TApertiumPipeline> FPipeline;
};
