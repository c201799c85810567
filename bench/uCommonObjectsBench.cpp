// SPDX-License-Identifier: MIT
// Benchmarks of the item and respondent sets on large studies: ID lookups, map and grid read-back, grouping,
// integrity checks, writing, and clustering with the ultrametric matrix.
#include "core/uCommonObjects.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstdio>
#include <random>

namespace {

/// A respondent-like set: id, sex, age, village and a numeric score; every seventh row disabled.
void FillSet(TSubjects& subjects, int rows, unsigned seed)
{
    // A fixed seed per benchmark gives the same rows on every run, so timings from different runs
    // measure the same data.
    std::mt19937 random(seed);
    subjects.Clear();
    // The returned column map is passed to every AddDataRow below, so each row's five
    // space-separated fields are read in this header's order.
    const TColumnMap columns = subjects.AddDataHeader(QStringLiteral("id sex age village score"));
    for (int row = 0; row < rows; ++row) {
        // One row might read "R12 f 43 v7 101.286": a coin-flip sex, an age of 18 to 77, one of 40
        // villages, and a score of 0 to 999 divided by 7 with three decimals.
        const QString line = QStringLiteral("R%1 %2 %3 v%4 %5")
                                 .arg(row)
                                 .arg(random() % 2 ? QStringLiteral("f") : QStringLiteral("m"))
                                 .arg(18 + random() % 60)
                                 .arg(random() % 40)
                                 .arg(double(random() % 1000) / 7.0, 0, 'f', 3);
        subjects.AddDataRow(line, columns);
    }
    // Kinds are assigned only after the last row is added, so each column is judged on all of its
    // values.
    subjects.AssignVariableKinds();
    // Rows 0, 7, 14 and so on are disabled; 2000 rows leave 286 of them disabled.
    for (int row = 0; row < rows; row += 7) {
        subjects.SetEnabled(row, false);
    }
}

void IdLookups(benchmark::State& state)
{
    TSubjects subjects;
    FillSet(subjects, int(state.range(0)), 1);
    const QStringList ids = subjects.GetIDs();
    for (auto _ : state) {
        int enabled = 0;
        for (const QString& id : ids) {
            // IDs are looked up in lower case, although they were stored as "R…". The count exists
            // only so the loop cannot be optimised away.
            enabled += subjects.IsEnabledID(id.toLower()) ? 1 : 0;
        }
        benchmark::DoNotOptimize(enabled);
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(ids.size()).toStdString());
}
BENCHMARK(IdLookups)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void ApplyEnabledList(benchmark::State& state)
{
    TSubjects original;
    FillSet(original, int(state.range(0)), 2);
    QList<TEnabledID> list;
    const QStringList ids = original.GetIDs();
    // The map lists the nodes in reverse order and has lost every third one.
    for (int i = int(ids.size()) - 1; i >= 0; --i) {
        // Indices divisible by 3 are dropped and even indices are marked enabled. For 5000 rows
        // this leaves 3333 entries, listed from the last row to the first.
        if (i % 3 != 0) {
            list.append({ids[i], i % 2 == 0});
        }
    }
    TSubjects subjects;
    for (auto _ : state) {
        // Restoring the copy is left out of the timing, so each pass times only ApplyEnabledList
        // on the same starting set.
        state.PauseTiming();
        subjects.Assign(original);
        state.ResumeTiming();
        subjects.ApplyEnabledList(list);
        benchmark::DoNotOptimize(subjects.EnabledCount());
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(ids.size()).toStdString());
}
BENCHMARK(ApplyEnabledList)->Arg(5000)->Unit(benchmark::kMillisecond);

void ReplaceDataFromGrid(benchmark::State& state)
{
    TSubjects subjects;
    FillSet(subjects, int(state.range(0)), 3);
    const QStringList names = subjects.GetVariableNames();
    QStringList lines;
    // Each row is rebuilt as tab-joined text. Together with the variable names, this is the input
    // ReplaceData receives.
    for (int row = 0; row < subjects.Data().RowCount(); ++row) {
        lines.append(subjects.Data().GetRow(row).join(QLatin1Char('\t')));
    }
    for (auto _ : state) {
        subjects.ReplaceData(names, lines);
        benchmark::DoNotOptimize(subjects.Data().RowCount());
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(lines.size()).toStdString());
}
BENCHMARK(ReplaceDataFromGrid)->Arg(5000)->Unit(benchmark::kMillisecond);

void AttributePartitions(benchmark::State& state)
{
    TSubjects subjects;
    FillSet(subjects, int(state.range(0)), 4);
    for (auto _ : state) {
        // Partition variables from the previous pass are removed first, so every pass adds the
        // same ones and the variable count does not grow.
        subjects.DeletePartitionVariables(true);
        for (const QString& name : subjects.GetUserVariableNames()) {
            subjects.AddAttributePartition(name);
        }
        benchmark::DoNotOptimize(subjects.VariableCount());
    }
    // The 5 matches the five columns in FillSet's header.
    state.SetLabel(QStringLiteral("%1 rows x %2 attributes").arg(state.range(0)).arg(5).toStdString());
}
BENCHMARK(AttributePartitions)->Arg(5000)->Unit(benchmark::kMillisecond);

void CheckAndWrite(benchmark::State& state)
{
    TDLObject object;
    // With every section selected, both the check and the write cover all of them.
    object.Sections = AllDLSections;
    FillSet(object.Items, 500, 5);
    FillSet(object.Respondents, int(state.range(0)), 6);
    QStringList lines;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object.CheckData().code());
        object.WriteDataSections(lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetLabel(QStringLiteral("500 items x %1 respondents").arg(state.range(0)).toStdString());
}
BENCHMARK(CheckAndWrite)->Arg(5000)->Unit(benchmark::kMillisecond);

void ClusterWithUltrametric(benchmark::State& state)
{
    const int n = int(state.range(0));
    TSubjects subjects;
    FillSet(subjects, n, 7);
    tsmat source;
    // Indices run from 1 to n. Each pair below the diagonal is filled once and mirrored, so the
    // matrix is symmetric and the diagonal is never written. For 2000 subjects that is about two
    // million random values.
    source.SetSize(n, n);
    std::mt19937 random(8);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j < i; ++j) {
            const float value = float(random() % 1000) / 1000.0f;
            source.SetCell(i, j, value);
            source.SetCell(j, i, value);
        }
    }
    // The partitions hold the address of this local matrix, so it must stay alive through every
    // RunClustering call in the loop.
    subjects.Partitions().SourceMatrix = &source;
    for (auto _ : state) {
        benchmark::DoNotOptimize(subjects.RunClustering());
        // Partitions are added for 10 levels of the clustering and then deleted on the next line,
        // so the variable list does not grow across passes.
        subjects.AddLevelPartitions(10);
        subjects.DeletePartitionVariables(false);
    }
    state.SetLabel(QStringLiteral("%1 subjects, %2 levels")
                       .arg(n)
                       .arg(subjects.Partitions().LevelCount())
                       .toStdString());
}
BENCHMARK(ClusterWithUltrametric)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

// The library's default main is used here, not RunWindowBenchmarks, and these benchmarks create no
// windows.
BENCHMARK_MAIN();
