// SPDX-License-Identifier: MIT
// Map model speed: padded hull of a cluster's points, layout of a scaling result into map nodes, and the
// attribute query over thousands of subjects (all should grow linearly, the hull as O(h·n)).
#include "core/uCommonObjects.h"
#include "core/utmat.h"
#include "network/uConvexHull6.h"
#include "network/uGraphUtils.h"
#include "network/uObjectSpaceQuery.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Uniform integer points in [0, 2000] on both axes, seeded so every run hulls the same set.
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
    // Each row is one space-separated line matching the three header names, and "na" is one of the
    // four colour values.
    auto subjects = std::make_unique<TSubjects>();
    subjects->AddDataHeader(QStringLiteral("ID Group Color"));
    const char* colors[] = {"Red", "green", "Blue", "na"};
    for (int row = 0; row < count; ++row) {
        subjects->AddDataRow(
            QStringLiteral("S%1 g%2 %3").arg(row + 1).arg(row % 10).arg(QLatin1String(colors[row % 4])));
    }
    subjects->AssignVariableKinds();
    // Rows 0, 7, 14, … are disabled; with 625 rows that is rows 0 to 623, so 90 are disabled and
    // 535 stay enabled.
    for (int row = 0; row < count; row += 7) {
        subjects->SetEnabled(row, false);
    }
    return subjects;
}

void FillPixels(timat& pixels, int rows, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> coordinate(0, 2000);
    // The size is set and then the row and column counts are set explicitly; cells are 1-based,
    // with x in column 1 and y in column 2.
    pixels.SetSize(rows, 2);
    pixels.SetRows(rows);
    pixels.SetCols(2);
    for (int row = 1; row <= rows; ++row) {
        pixels.SetCell(row, 1, coordinate(generator));
        pixels.SetCell(row, 2, coordinate(generator));
    }
}

void BM_ConvexHull(benchmark::State& state)
{
    // The hull list is reused across iterations, and its size is reported after the last one.
    // Arguments run 80, 320, 1280, 5120.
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

void BM_ScaleCoordinatesToRect(benchmark::State& state)
{
    const int rows = int(state.range(0));
    std::mt19937 generator(5);
    std::normal_distribution<float> coordinate(0, 1);
    // Normal(0, 1) float coordinates, 1-based like the matrix cells, scaled into a 1280 × 960
    // rectangle; sizes run 625, 1250, 2500, 5000.
    tsmat config;
    config.SetSize(rows, 2);
    for (int row = 1; row <= rows; ++row) {
        config.SetCell(row, 1, coordinate(generator));
        config.SetCell(row, 2, coordinate(generator));
    }
    timat pixels;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScaleCoordinatesToRect(config, TGraphRect{0, 0, 1279, 959}, pixels));
    }
    state.counters["nodes"] = rows;
    state.SetComplexityN(rows);
}
BENCHMARK(BM_ScaleCoordinatesToRect)->RangeMultiplier(2)->Range(625, 5000)->Complexity(benchmark::oN);

void BM_BuildGraphFromCoordinates(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const auto subjects = MakeSubjects(rows);
    timat pixels;
    FillPixels(pixels, rows, 3);
    TCustomGraphModel model;
    TCustomGraphModel undoModel;
    // The same model and undo model are passed to every call.
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildGraphFromCoordinates(model, undoModel, pixels, *subjects));
    }
    state.counters["nodes"] = rows;
    state.SetComplexityN(rows);
}
BENCHMARK(BM_BuildGraphFromCoordinates)->RangeMultiplier(2)->Range(625, 5000)->Complexity(benchmark::oN);

void BM_UpdateGraphFromCoordinates(benchmark::State& state)
{
    // The map was built from a study without its last 50 subjects and with 50 that are gone since.
    const int rows = int(state.range(0));
    const auto subjects = MakeSubjects(rows);
    const auto before = std::make_unique<TSubjects>();
    // `before` starts as a copy of the current subjects, then the cells of rows rows-1 down to
    // rows-50 in column 0 get the names gone0…gone49.
    before->Assign(*subjects);
    for (int row = 0; row < 50; ++row) {
        before->EditData().SetCell(0, rows - 1 - row, QStringLiteral("gone%1").arg(row));
    }
    timat allPixels;
    FillPixels(allPixels, rows, 3);
    timat enabledPixels;
    // Seed 4 differs from the full-size matrix, and the matrix has one row per enabled subject,
    // not per subject.
    FillPixels(enabledPixels, subjects->EnabledCount(), 4);
    for (auto _ : state) {
        // The build is paused so only the update is timed; fresh models each iteration mean every
        // update starts from the same built map.
        state.PauseTiming();
        TCustomGraphModel model;
        TCustomGraphModel undoModel;
        BuildGraphFromCoordinates(model, undoModel, allPixels, *before);
        state.ResumeTiming();
        benchmark::DoNotOptimize(UpdateGraphFromCoordinates(model, enabledPixels, *subjects, QString()));
    }
    state.counters["nodes"] = rows;
    state.SetComplexityN(rows);
}
BENCHMARK(BM_UpdateGraphFromCoordinates)->RangeMultiplier(2)->Range(625, 5000)->Complexity(benchmark::oN);

void BM_EvaluateQuery(benchmark::State& state)
{
    // Group in [g1..g5] OR Color in [Red,Blue] AND ID in [half of the IDs]: unions and intersections of
    // thousands of IDs.
    const int rows = int(state.range(0));
    const auto subjects = MakeSubjects(rows);
    // value() assumes the column list is created without error.
    const TDLColumnList columns = TDLColumnList::Create(*subjects).value();
    QStringList half;
    // Rows 0, 2, 4, … give "s1", "s3", …; for 625 rows that is 313 IDs.
    for (int row = 0; row < rows; row += 2) {
        half.append(QStringLiteral("s%1").arg(row + 1));
    }
    const std::vector<TQueryCondition> conditions{
        {QStringLiteral("Group"), {"g1", "g2", "g3", "g4", "g5"}, QStringLiteral("OR")},
        {QStringLiteral("Color"), {"Red", "Blue"}, QStringLiteral("AND")},
        {QStringLiteral("ID"), half, QString()},
    };
    // Kept outside the loop so the counter reports the match count of the last evaluation.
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
