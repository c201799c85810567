// SPDX-License-Identifier: MIT
// Parallel loops over fixed chunks for the numeric analyses: results never depend on the thread count.
#pragma once

#include <cstddef>
#include <functional>

/// \brief How work is shared: the analyses cut their loops into chunks whose bounds depend on the data size
/// alone, compute each chunk's partial result on its own, and combine the partial results in chunk order.
/// The number of threads then changes the time, never a digit of the result.
///
/// The number of threads the loops use: the machine's hardware threads unless set. At least 1.
int ParallelThreads();

/// Sets the number of threads (1 runs every loop on the calling thread; 0 or less restores the default).
/// A loop that runs keeps its threads: the count is taken on by the next loop.
void SetParallelThreads(int count);

/// Whether a loop calls helpers only where they pay (the default: not for a tenth of a millisecond of work or
/// less, and no more helpers than there is work for) or on every loop of more than one chunk (for tests that
/// compare the results of different thread counts and need the threads really used).
enum class TParallelHelpers
{
    WherePaying,
    Always
};
TParallelHelpers ParallelHelpers();
void SetParallelHelpers(TParallelHelpers helpers);

/// \brief Sets the number of threads (and by default makes every loop use them) while it lives, and gives the
/// previous setting back when it goes, even when a test's assertion leaves its scope early.
class TParallelThreadsGuard
{
public:
    explicit TParallelThreadsGuard(int count, TParallelHelpers helpers = TParallelHelpers::Always)
        : m_threads(ParallelThreads()), m_helpers(ParallelHelpers())
    {
        SetParallelThreads(count);
        SetParallelHelpers(helpers);
    }
    ~TParallelThreadsGuard()
    {
        SetParallelThreads(m_threads);
        SetParallelHelpers(m_helpers);
    }
    TParallelThreadsGuard(const TParallelThreadsGuard&) = delete;
    TParallelThreadsGuard& operator=(const TParallelThreadsGuard&) = delete;

private:
    int m_threads;
    TParallelHelpers m_helpers;
};

/// Runs body(chunk) once for every chunk in [0, chunks), spread over the threads, the calling thread
/// included, and returns when all are done. The calling thread and every helper the system runs take the next
/// chunk from a shared counter, so under load the loop uses the processors the machine gives it: a helper
/// that does not get to run takes no chunk. Helpers are called only where they pay: a loop whose chunks take
/// a tenth of a millisecond or less altogether runs on the calling thread. If no worker thread can be
/// started, every loop runs on the calling thread. Chunks run in any order and at the same time: body must
/// write only to what belongs to its chunk. A loop started inside a body runs on the calling thread. An
/// exception thrown by a body (the first one) is thrown again here once every chunk has ended.
void ParallelFor(std::size_t chunks, const std::function<void(std::size_t)>& body);

/// \brief While it lives, the thread that made it runs beat between the chunks of its parallel loops and
/// while it waits for the workers' last chunks, at most once per interval: a window thread stays painted
/// during long computations. The beat runs between the chunks of an outermost loop, never inside a chunk (a
/// loop nested in a chunk does not beat; a loop of one chunk is the caller's own code and its inner loops are
/// outermost), never on another thread and never within itself; loops it starts run on the calling thread. It
/// must not change what running chunks read. Heartbeats of one thread nest: the newest beats.
class TParallelHeartbeat
{
public:
    explicit TParallelHeartbeat(std::function<void()> beat, int intervalMilliseconds = 100);
    ~TParallelHeartbeat();
    TParallelHeartbeat(const TParallelHeartbeat&) = delete;
    TParallelHeartbeat& operator=(const TParallelHeartbeat&) = delete;

    /// Runs the current thread's beat if its interval has passed (for long stretches outside the loops).
    static void Pulse();

private:
    std::function<void()> m_beat;
    long long m_intervalNanoseconds = 0;
    long long m_lastNanoseconds = 0;
    bool m_beating = false;
    TParallelHeartbeat* m_outer = nullptr;
};

/// The number of chunks of at most chunkSize elements that cover count elements.
inline std::size_t ChunksOf(std::size_t count, std::size_t chunkSize)
{
    return (count + chunkSize - 1) / chunkSize;
}
