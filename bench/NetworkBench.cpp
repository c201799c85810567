// SPDX-License-Identifier: MIT
// Map model speed: padded hull of a cluster's points.
#include "network/uConvexHull6.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

TPoints RandomPoints(int count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> coordinate(0, 2000);
    TPoints points(static_cast<std::size_t>(count));
    for (QPoint& point : points) {
        point = QPoint(coordinate(generator), coordinate(generator));
    }
    return points;
}

void BM_ConvexHull(benchmark::State& state)
{
    const TPoints points = RandomPoints(int(state.range(0)), 17);
    TNodeList hull;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConvexHull(points, 15, hull));
    }
    state.counters["points"] = double(points.size());
    state.counters["hull"] = double(hull.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConvexHull)->RangeMultiplier(4)->Range(80, 5120)->Complexity();

} // namespace

BENCHMARK_MAIN();
