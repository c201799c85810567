// SPDX-License-Identifier: MIT
// Tests of the parallel loops: every chunk once, nested loops, errors carried back to the caller.
#include "core/uParallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

TEST(ParallelFor, RunsEveryChunkOnceOnAnyNumberOfThreads)
{
    for (const int threads : {1, 2, 5}) {
        SCOPED_TRACE(threads);
        SetParallelThreads(threads);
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
    SetParallelThreads(0);
    EXPECT_GE(ParallelThreads(), 1);
}

TEST(ParallelFor, AnErrorOfAChunkReachesTheCallerAfterTheOthersEnded)
{
    SetParallelThreads(4);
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
    SetParallelThreads(0);
}

TEST(ChunksOf, CoversTheElements)
{
    EXPECT_EQ(ChunksOf(0, 8), 0u);
    EXPECT_EQ(ChunksOf(1, 8), 1u);
    EXPECT_EQ(ChunksOf(8, 8), 1u);
    EXPECT_EQ(ChunksOf(9, 8), 2u);
}
