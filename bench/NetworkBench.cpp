// SPDX-License-Identifier: MIT
// Map model speed: padded hull of a cluster's points and the attribute query over thousands of subjects
// (the query should grow linearly, the hull as O(h·n)).
#include "core/uCommonObjects.h"
#include "network/uConvexHull6.h"
#include "network/uObjectSpaceQuery.h"

#include <benchmark/benchmark.h>

#include <memory>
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

/// Subjects "s1".."sN" with a group of 10 values and a colour of 4, every 7th disabled.
std::unique_ptr<TSubjects> MakeSubjects(int count)
{
    auto subjects = std::make_unique<TSubjects>();
    subjects->AddDataHeader(QStringLiteral("ID Group Color"));
    const char* colors[] = {"Red", "green", "Blue", "na"};
    for (int row = 0; row < count; ++row) {
        subjects->AddDataRow(
            QStringLiteral("S%1 g%2 %3").arg(row + 1).arg(row % 10).arg(QLatin1String(colors[row % 4])));
    }
    subjects->AssignVariableKinds();
    for (int row = 0; row < count; row += 7) {
        subjects->SetEnabled(row, false);
    }
    return subjects;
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
BENCHMARK(BM_ConvexHull)->RangeMultiplier(4)->Range(80, 5120);

void BM_EvaluateQuery(benchmark::State& state)
{
    // Group in [g1..g5] OR Color in [Red,Blue] AND ID in [half of the IDs]: unions and intersections of
    // thousands of IDs.
    const int rows = int(state.range(0));
    const auto subjects = MakeSubjects(rows);
    const TDLColumnList columns = TDLColumnList::Create(*subjects).value();
    QStringList half;
    for (int row = 0; row < rows; row += 2) {
        half.append(QStringLiteral("s%1").arg(row + 1));
    }
    const std::vector<TQueryCondition> conditions{
        {QStringLiteral("Group"), {"g1", "g2", "g3", "g4", "g5"}, QStringLiteral("OR")},
        {QStringLiteral("Color"), {"Red", "Blue"}, QStringLiteral("AND")},
        {QStringLiteral("ID"), half, QString()},
    };
    qsizetype found = 0;
    for (auto _ : state) {
        TResult<TQueryResult> result = EvaluateQuery(conditions, columns);
        found = result.value().IDs.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = rows;
    state.counters["found"] = double(found);
    state.SetComplexityN(rows);
}
BENCHMARK(BM_EvaluateQuery)->RangeMultiplier(2)->Range(625, 5000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
