// SPDX-License-Identifier: MIT
// Tests of the parallel loops: every chunk once, nested loops, errors carried back to the caller.
#include "core/uParallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

TEST(ParallelFor, RunsEveryChunkOnceOnAnyNumberOfThreads)
{
    for (const int threads : {1, 2, 5}) {
        SCOPED_TRACE(threads);
        const TParallelThreadsGuard guard(threads);
        EXPECT_EQ(ParallelThreads(), threads);
        for (const std::size_t chunks : {0u, 1u, 7u, 1000u}) {
            std::vector<std::atomic<int>> runs(chunks);
            ParallelFor(chunks, [&](std::size_t chunk) {
                // a loop inside a loop runs on the thread of its chunk
                std::atomic<int> inner{0};
                ParallelFor(3, [&](std::size_t) { ++inner; });
                runs[chunk] += inner == 3 ? 1 : 100;
            });
            for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
                EXPECT_EQ(runs[chunk], 1) << "chunk " << chunk;
            }
        }
    }
    EXPECT_GE(ParallelThreads(), 1);
}

TEST(ParallelFor, AnErrorOfAChunkReachesTheCallerAfterTheOthersEnded)
{
    const TParallelThreadsGuard guard(4);
    std::atomic<int> ended{0};
    EXPECT_THROW(ParallelFor(64,
                             [&](std::size_t chunk) {
                                 if (chunk == 10) {
                                     throw std::runtime_error("chunk 10");
                                 }
                                 ++ended;
                             }),
                 std::runtime_error);
    EXPECT_EQ(ended, 63);
    // the pool still serves later loops
    std::atomic<int> sum{0};
    ParallelFor(10, [&](std::size_t chunk) { sum += static_cast<int>(chunk); });
    EXPECT_EQ(sum, 45);
}

TEST(TParallelHeartbeat, BeatsOnTheCallingThreadBetweenChunksOnly)
{
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        const TParallelThreadsGuard guard(threads);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> inChunk{0}; // chunks running on the calling thread
        std::atomic<int> beats{0};
        bool wrong = false;
        std::atomic<int> done{0};
        {
            TParallelHeartbeat heartbeat(
                [&] {
                    ++beats;
                    wrong = wrong || std::this_thread::get_id() != caller || inChunk != 0;
                    // a loop started by the beat runs at once on this thread
                    int inner = 0;
                    ParallelFor(3, [&](std::size_t) { ++inner; });
                    wrong = wrong || inner != 3;
                },
                0);
            ParallelFor(200, [&](std::size_t) {
                const bool onCaller = std::this_thread::get_id() == caller;
                // Chunks on the workers wait for a beat, which the calling thread gives after a chunk of its
                // own or while it waits for theirs.
                while (!onCaller && beats == 0) {
                    std::this_thread::yield();
                }
                inChunk += onCaller;
                ++done;
                inChunk -= onCaller;
            });
        }
        EXPECT_EQ(done, 200);
        EXPECT_GE(beats, 1);
        EXPECT_FALSE(wrong);
        // gone with its scope
        const int before = beats;
        ParallelFor(50, [](std::size_t) {});
        EXPECT_EQ(beats, before);
    }
}

TEST(TParallelHeartbeat, WaitsForItsIntervalAndNestedBeatsGiveWayToTheNewest)
{
    const TParallelThreadsGuard guard(1);
    int outerBeats = 0;
    int innerBeats = 0;
    TParallelHeartbeat outer([&] { ++outerBeats; }, 0);
    {
        TParallelHeartbeat inner([&] { ++innerBeats; }, 0);
        ParallelFor(5, [](std::size_t) {});
    }
    EXPECT_EQ(innerBeats, 5);
    EXPECT_EQ(outerBeats, 0);
    {
        TParallelHeartbeat slow([&] { ++innerBeats; }, 60 * 60 * 1000); // an hour: never within this test
        ParallelFor(5, [](std::size_t) {});
        TParallelHeartbeat::Pulse();
    }
    EXPECT_EQ(innerBeats, 5);
    ParallelFor(2, [](std::size_t) {});
    EXPECT_EQ(outerBeats, 2);
}

TEST(ParallelFor, WorkersStartedAfterAChangeOfThreadCountOnlyRunTheNextLoop)
{
    // Fresh workers used to take the previous loop's generation for a new one, ran a finished body and
    // counted themselves done twice, so the caller could return while a chunk still ran.
    for (int round = 0; round < 300; ++round) {
        const TParallelThreadsGuard guard(2 + round % 3);
        std::vector<std::atomic<int>> runs(16);
        ParallelFor(runs.size(), [&](std::size_t chunk) { ++runs[chunk]; });
        for (std::size_t chunk = 0; chunk < runs.size(); ++chunk) {
            ASSERT_EQ(runs[chunk], 1) << "round " << round << " chunk " << chunk;
        }
    }
}

TEST(ChunksOf, CoversTheElements)
{
    EXPECT_EQ(ChunksOf(0, 8), 0u);
    EXPECT_EQ(ChunksOf(1, 8), 1u);
    EXPECT_EQ(ChunksOf(8, 8), 1u);
    EXPECT_EQ(ChunksOf(9, 8), 2u);
}

TEST(ParallelFor, ACountSetDuringALoopIsTakenOnByTheNextLoop)
{
    const TParallelThreadsGuard guard(4);
    std::vector<std::atomic<int>> runs(64);
    ParallelFor(runs.size(), [&](std::size_t chunk) {
        if (chunk == 0) {
            SetParallelThreads(2); // the running loop keeps its workers
        }
        ++runs[chunk];
    });
    for (std::size_t chunk = 0; chunk < runs.size(); ++chunk) {
        EXPECT_EQ(runs[chunk], 1) << "chunk " << chunk;
    }
    EXPECT_EQ(ParallelThreads(), 2);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    ParallelFor(200, [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        const std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_LE(threads.size(), 2u);
}

TEST(TParallelThreadsGuard, GivesTheCountAndTheHelpersBackWhenItGoes)
{
    const int before = ParallelThreads();
    {
        const TParallelThreadsGuard guard(3);
        EXPECT_EQ(ParallelThreads(), 3);
        EXPECT_EQ(ParallelHelpers(), TParallelHelpers::Always);
        {
            const TParallelThreadsGuard inner(5, TParallelHelpers::WherePaying);
            EXPECT_EQ(ParallelThreads(), 5);
            EXPECT_EQ(ParallelHelpers(), TParallelHelpers::WherePaying);
        }
        EXPECT_EQ(ParallelThreads(), 3);
        EXPECT_EQ(ParallelHelpers(), TParallelHelpers::Always);
    }
    EXPECT_EQ(ParallelThreads(), before);
    EXPECT_EQ(ParallelHelpers(), TParallelHelpers::WherePaying);
}

TEST(ParallelFor, LoopsOfAFewMicrosecondsStayOnTheCallingThread)
{
    // Waking a helper costs more than such a loop: once its cost is known, it runs where it was called (a
    // loop the system interrupts for long may still take helpers, so a few are allowed).
    const TParallelThreadsGuard guard(4, TParallelHelpers::WherePaying);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    std::atomic<long> sum{0};
    auto tiny = [&](std::size_t chunk) {
        sum += static_cast<long>(chunk);
        elsewhere += std::this_thread::get_id() != caller;
    };
    ParallelFor(8, tiny); // learns the cost
    int away = 0;
    for (int round = 0; round < 50; ++round) {
        elsewhere = 0;
        ParallelFor(8, tiny);
        away += elsewhere > 0;
    }
    EXPECT_LE(away, 5);
    EXPECT_EQ(sum, 51 * 28);
}

#if defined(__linux__)
TEST(ParallelFor, HelpersRunBesideLowPriorityWork)
{
    // Background work at nice 19 (twice as many busy threads as the machine has processors) used to count as
    // busy processors, so the loops kept every chunk on the calling thread although a normal-priority helper
    // pushes such work almost entirely aside. The helpers are called whatever else runs, and those that run
    // take chunks.
    std::atomic<bool> stop{false};
    std::vector<std::thread> background;
    const unsigned busy = 2 * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned k = 0; k < busy; ++k) {
        background.emplace_back([&stop] {
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    }
    // The busy threads must be running (and counted by the system) before the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::set<std::thread::id> threads;
    {
        const TParallelThreadsGuard guard(4, TParallelHelpers::WherePaying);
        std::mutex mutex;
        std::vector<std::atomic<int>> runs(200);
        ParallelFor(runs.size(), [&](std::size_t chunk) {
            // about half a millisecond of work per chunk: far more than calling a helper costs
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
            while (std::chrono::steady_clock::now() < until) {
            }
            ++runs[chunk];
            const std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (std::size_t chunk = 0; chunk < runs.size(); ++chunk) {
            EXPECT_EQ(runs[chunk], 1) << "chunk " << chunk;
        }
    }
    stop = true;
    for (std::thread& thread : background) {
        thread.join();
    }
    EXPECT_GE(threads.size(), 2u);
}
#endif
