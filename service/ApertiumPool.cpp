// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ApertiumPool.h"

#include "service/ApertiumEngine.h"
#include "service/ServiceError.h"
#include "service/ServiceLog.h"

#include <chrono>

// Lends the pipelines of one mode to requests, one per lease, and keeps their number within the
// limit. The constructor takes an idle pipeline, starts one, or waits on Freed until another lease
// ends. Release puts the pipeline back in Idle, while a lease destroyed without it kills the
// pipeline and gives up its place. Idle, Running and Started are shared by the threads and touched
// only under the pool's Lock.
TPipelineLease::TPipelineLease(TApertiumPool& pool, const QString& shell, int most, int waitMs)
    : FPool(pool)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::unique_lock lock(pool.Lock);
    for (;;) {
        // Takes the most recently returned pipeline first. Ended ones are dropped and counted off,
        // which may make room for the start below.
        while (!pool.Idle.empty()) {
            std::unique_ptr<TApertiumPipeline> pipeline = std::move(pool.Idle.back());
            pool.Idle.pop_back();
            if (pipeline->LooksAlive()) {
                FPipeline = std::move(pipeline);
                return;
            }
            --pool.Running;
            LogLine(QStringLiteral("apertium %1: a pipeline ended while idle (%2); replaced")
                        .arg(pool.Mode, pipeline->LastError()));
        }
        if (pool.Running < most) {
            // The place is taken before the lock is let go, so other threads cannot exceed most
            // during the start. With most 2 and Running 1 it becomes 2, and the next thread waits.
            // Holding the lock through a slow start would also stop others from returning their
            // pipelines.
            ++pool.Running;
            const int number = ++pool.Started;
            lock.unlock();
            std::unique_ptr<TApertiumPipeline> pipeline;
            try {
                pipeline = StartPipeline(shell, number);
            } catch (...) {
                // The destructor does not run for a constructor that throws, so the place is given
                // back here, and a waiter is woken to use it.
                lock.lock();
                --pool.Running;
                pool.Freed.notify_one();
                throw;
            }
            FPipeline = std::move(pipeline);
            return;
        }
        // A place can come free just as the time runs out, so the pool is looked at again before
        // giving up. After any other wake-up the loop starts over, as another thread may have been
        // quicker; the deadline stays the same.
        if (pool.Freed.wait_until(lock, deadline) == std::cv_status::timeout && pool.Idle.empty() &&
            pool.Running >= most)
            throw EServiceError(
                503, QStringLiteral("all %1 apertium pipelines for %2 stayed busy for %3 ms")
                         .arg(most)
                         .arg(pool.Mode)
                         .arg(waitMs));
    }
}

std::unique_ptr<TApertiumPipeline> TPipelineLease::StartPipeline(const QString& shell, int number)
{
    // $1 and $2 of the mode: the generator's "-n" (no mark on unknown words) and no tagger
    // option, as "apertium -u" passes them.
    QString why;
    // With -c, a shell takes the first argument after the script as $0, so the "apertium-" name
    // fills that slot and "-n" becomes $1.
    std::unique_ptr<TApertiumPipeline> pipeline = TApertiumPipeline::Start(
        shell,
        {QStringLiteral("-c"), FPool.Script, QStringLiteral("apertium-") + FPool.Mode,
         QStringLiteral("-n"), QString()},
        why);
    if (!pipeline)
        throw EServiceError(
            500, QStringLiteral("apertium %1 could not be started: %2").arg(FPool.Mode, why));
    QByteArray answer;
    // This is what ToApertiumStream gives for an empty text. Only the arrival of an answer counts,
    // not its content.
    const auto outcome = pipeline->Exchange(".[]", ApertiumDiscoveryTimeoutMs, answer);
    if (outcome != TApertiumPipeline::TOutcome::Done)
        throw EServiceError(500,
                            QStringLiteral("apertium %1 did not start: %2")
                                .arg(FPool.Mode, outcome == TApertiumPipeline::TOutcome::TimedOut
                                                     ? QStringLiteral("no answer within %1 s")
                                                           .arg(ApertiumDiscoveryTimeoutMs / 1000)
                                                     : pipeline->LastError()));
    LogLine(QStringLiteral("apertium %1: pipeline %2 started (process %3)")
                .arg(FPool.Mode)
                .arg(number)
                .arg(pipeline->ProcessId()));
    return pipeline;
}

// Call it only after an exchange that ended in Done. Running stays as it is because it includes
// idle pipelines, and the emptied FPipeline makes the destructor do nothing.
void TPipelineLease::Release()
{
    const std::lock_guard lock(FPool.Lock);
    FPool.Idle.push_back(std::move(FPipeline));
    FPool.Freed.notify_one();
}

TPipelineLease::~TPipelineLease()
{
    if (!FPipeline)
        return;
    // Ended before the lock is taken, so that nobody waits for the kill, and before the count
    // drops, so that a replacement cannot start beside it.
    FPipeline.reset(); // kills its process group
    const std::lock_guard lock(FPool.Lock);
    --FPool.Running;
    FPool.Freed.notify_one();
}
