// SPDX-License-Identifier: MIT
// Typed containers at study sizes: Single matrices of 2000 and 5000 subjects, pair lists of 2 million pairs.
#include "core/utmat.h"
#include "core/utvec.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// The fixed seed gives every run and every benchmark the same matrix. Cells are addressed 1-based,
// rows through Row(r) and columns as row[c] for c from 1 to order.
void FillRandom(tsmat& matrix, int order)
{
    std::mt19937 random(20261214);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    matrix.SetSize(order, order);
    for (int r = 1; r <= order; ++r) {
        float* row = matrix.Row(r);
        for (int c = 1; c <= order; ++c) {
            row[c] = value(random);
        }
    }
}

// Both the allocation and FillMissing are timed. DoNotOptimize on the data keeps the compiler from
// dropping the work. A 5000 matrix has 25 million cells.
void BM_SingleMatrixAllocateAndFillMissing(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tsmat matrix;
        matrix.SetSize(order, order);
        matrix.FillMissing();
        benchmark::DoNotOptimize(matrix.DataRef());
    }
    state.SetLabel(std::to_string(order) + " x " + std::to_string(order));
}
BENCHMARK(BM_SingleMatrixAllocateAndFillMissing)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SingleMatrixAssign(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    tsmat source;
    FillRandom(source, order);
    // The source is filled once, before timing. Each iteration assigns into a fresh matrix that is
    // destroyed at the end of the loop body, so its release is timed too.
    for (auto _ : state) {
        tsmat copy;
        copy.Assign(source);
        benchmark::DoNotOptimize(copy.DataRef());
    }
    state.SetLabel(std::to_string(order) + " x " + std::to_string(order));
}
BENCHMARK(BM_SingleMatrixAssign)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SingleMatrixApplySelectionOfEveryOther(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    tsmat source;
    FillRandom(source, order);
    for (auto _ : state) {
        // Building the selection is untimed. It picks the even indices 2, 4, …, order, so 2000
        // gives 1000 rows and 1000 columns. Only ApplySelection is measured.
        state.PauseTiming();
        tsmat matrix;
        matrix.Assign(source);
        matrix.SelectedRows().SetSize(order / 2);
        matrix.SelectedCols().SetSize(order / 2);
        for (int k = 1; k <= order / 2; ++k) {
            matrix.SelectedRows().SetItem(k, 2 * k);
            matrix.SelectedCols().SetItem(k, 2 * k);
        }
        state.ResumeTiming();
        matrix.ApplySelection();
        benchmark::DoNotOptimize(matrix.DataRef());
    }
    state.SetLabel(std::to_string(order) + " x " + std::to_string(order));
}
BENCHMARK(BM_SingleMatrixApplySelectionOfEveryOther)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PairListShellSortWithCompanion(benchmark::State& state)
{
    // The lower triangle of 2000 respondents: 1,999,000 pairs with many ties, as pile-sort agreements have.
    const int pairs = static_cast<int>(state.range(0));
    std::mt19937 random(20261214);
    // Values are whole hundredths from 0 to 1, so there are 101 distinct values. 1,999,000 pairs
    // give about 19,800 ties per value.
    std::uniform_int_distribution<int> value(0, 100);
    tsvec original;
    original.SetSize(pairs);
    for (int k = 1; k <= pairs; ++k) {
        original.SetItem(k, value(random) / 100.0);
    }
    for (auto _ : state) {
        // A fresh copy of the unsorted values is made on every iteration, so each timed Sort
        // starts from the same order rather than from the sorted result of the last pass.
        state.PauseTiming();
        tsvec values;
        values.Assign(original);
        tivec companion;
        companion.SetSizeIndexed(pairs);
        state.ResumeTiming();
        values.Sort('A', &companion);
        benchmark::DoNotOptimize(values.DataPtr());
    }
    state.SetLabel(std::to_string(pairs) + " pairs");
}
// 1,999,000 is 2000 × 1999 / 2, the pair count of the lower triangle.
BENCHMARK(BM_PairListShellSortWithCompanion)->Arg(1999000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
