// SPDX-License-Identifier: MIT
// Processing of generated pile-sort studies: individual, aggregate and agreement matrices, from 30 items x 25
// respondents up to the stress size of 500 x 5000.
//
//   PilesortsBench                          the timings, on one core
//   PilesortsBench --olm_threads=N          the timings on N threads (0: all the machine's threads); the
//                                           times are then wall times
//   PilesortsBench --olm_write_study=DIR    writes each study (data language) and our aggregate and
//                                           agreement matrices into DIR, for bench/compare_numpy.py
//                                           (--olm_write_max_items=N: only the studies of at most N items)
#include "bench/StudyGenerator.h"
#include "core/uLogSink.h"
#include "core/uParallel.h"
#include "core/uPileCodes.h"
#include "core/uPilesorts.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

/// The log sink of a program nobody watches: lines are dropped.
class TSilentSink : public ILogSink
{
public:
    void AddLine(const QString&) override {}
};

struct TWorkload
{
    int Items;
    int Respondents;
};

/// A generated study turned into a data object through its own interface (not through the reader, whose
/// cost is measured apart).
std::unique_ptr<TPilesortsObject> BuildObject(const TGeneratedStudy& study)
{
    auto data = std::make_unique<TPilesortsObject>();
    data->Items.AddVariable(QStringLiteral("id"), vkKey);
    data->Items.AddVariable(QStringLiteral("category"), vkCategorical);
    for (int item = 0; item < study.ItemCount; ++item) {
        data->Items.AddDataRow(TGeneratedStudy::ItemID(item) + QStringLiteral(" c") +
                               QString::number(study.ItemCategory[std::size_t(item)] + 1));
    }
    data->Respondents.AddVariable(QStringLiteral("id"), vkKey);
    for (std::size_t r = 0; r < study.Sorts.size(); ++r) {
        data->Respondents.AddDataRow(TGeneratedStudy::RespondentID(int(r)));
    }
    for (std::size_t r = 0; r < study.Sorts.size(); ++r) {
        data->Respondents.SetEnabled(int(r), study.RespondentEnabled[r]);
        TRespPiles block;
        block.ID = TGeneratedStudy::RespondentID(int(r));
        int number = 0;
        for (const std::vector<int>& items : study.Sorts[r]) {
            TPile pile;
            pile.ID = QString::number(++number);
            for (int item : items) {
                pile.Items << TGeneratedStudy::ItemID(item);
            }
            block.AddPile(pile);
        }
        data->Pilesorts.Add(std::move(block));
    }
    return data;
}

const TGeneratedStudy& StudyFor(const TWorkload& workload)
{
    static std::map<std::pair<int, int>, TGeneratedStudy> studies;
    auto key = std::make_pair(workload.Items, workload.Respondents);
    auto it = studies.find(key);
    if (it == studies.end()) {
        TStudyShape shape;
        shape.Items = workload.Items;
        shape.Respondents = workload.Respondents;
        it = studies.emplace(key, GenerateStudy(shape)).first;
    }
    return it->second;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void SetLabels(benchmark::State& state, const TWorkload& workload)
{
    state.SetLabel(std::to_string(workload.Items) + " items x " + std::to_string(workload.Respondents) +
                   " respondents");
    state.counters["peak_MB"] = PeakMegabytes();
}

/// Processing as the workbench runs it after a load: the piles are not yet de-duplicated and ordered.
void BM_ProcessAfterLoad(benchmark::State& state)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    const TWorkload workload{int(state.range(0)), int(state.range(1))};
    const TGeneratedStudy& study = StudyFor(workload);
    for (auto _ : state) {
        state.PauseTiming();
        auto data = BuildObject(study);
        state.ResumeTiming();
        const int result = data->Process().code();
        if (result != 0) {
            state.SkipWithError("processing failed");
        }
        benchmark::DoNotOptimize(data->RespondentMatrix.GetCell(1, 1));
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    SetLabels(state, workload);
    SetLogSink(previous);
}

/// Processing again after an edit: the piles are already in order.
void BM_ProcessAgain(benchmark::State& state)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    const TWorkload workload{int(state.range(0)), int(state.range(1))};
    auto data = BuildObject(StudyFor(workload));
    if (!data->Process()) {
        state.SkipWithError("the study did not process");
        SetLogSink(previous);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(data->Process());
    }
    SetLabels(state, workload);
    SetLogSink(previous);
}

/// The agreement matrix alone (the quadratic step), on the processed study.
void BM_AgreementMatrix(benchmark::State& state)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    const TWorkload workload{int(state.range(0)), int(state.range(1))};
    auto data = BuildObject(StudyFor(workload));
    if (!data->Process()) {
        state.SkipWithError("the study did not process");
        SetLogSink(previous);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(data->BuildRespondentMatrix());
    }
    SetLabels(state, workload);
    state.counters["popcount_path"] = double(int(ActivePopcountPath()));
    SetLogSink(previous);
}

/// The aggregate matrix alone.
void BM_AggregateMatrix(benchmark::State& state)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    const TWorkload workload{int(state.range(0)), int(state.range(1))};
    auto data = BuildObject(StudyFor(workload));
    if (!data->Process()) {
        state.SkipWithError("the study did not process");
        SetLogSink(previous);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(data->BuildItemMatrix());
    }
    SetLabels(state, workload);
    SetLogSink(previous);
}

/// Reading the study from its data-language text.
void BM_ReadStudyFile(benchmark::State& state)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    const TWorkload workload{int(state.range(0)), int(state.range(1))};
    const QString path =
        QStringLiteral("/tmp/olm_pilesorts_bench_%1x%2.txt").arg(workload.Items).arg(workload.Respondents);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the study file");
            return;
        }
        file.write(StudyFor(workload).ToDataLanguage().join(QStringLiteral("\r\n")).toUtf8());
    }
    for (auto _ : state) {
        TPilesortsObject data;
        benchmark::DoNotOptimize(data.LoadFromFile(path));
    }
    QFile::remove(path);
    SetLabels(state, workload);
    SetLogSink(previous);
}

#define OLM_WORKLOADS(bench, stressIterations)                                                               \
    BENCHMARK(bench)                                                                                         \
        ->Args({30, 25})                                                                                     \
        ->Args({60, 100})                                                                                    \
        ->Args({100, 500})                                                                                   \
        ->Args({200, 2000})                                                                                  \
        ->Unit(benchmark::kMillisecond);                                                                     \
    BENCHMARK(bench)->Args({500, 5000})->Iterations(stressIterations)->Unit(benchmark::kMillisecond)

OLM_WORKLOADS(BM_ProcessAfterLoad, 1);
OLM_WORKLOADS(BM_ProcessAgain, 1);
OLM_WORKLOADS(BM_AgreementMatrix, 1);
OLM_WORKLOADS(BM_AggregateMatrix, 3);
// One call per run (with --benchmark_repetitions=N: N calls, the first one the first in the process), for the
// numpy comparison: the first call and the median of the later ones, timed as the peer's are.
#define OLM_CALLS(bench)                                                                                     \
    BENCHMARK(bench)                                                                                         \
        ->Name(#bench "Call")                                                                                \
        ->Args({30, 25})                                                                                     \
        ->Args({60, 100})                                                                                    \
        ->Args({100, 500})                                                                                   \
        ->Args({200, 2000})                                                                                  \
        ->Args({500, 5000})                                                                                  \
        ->Iterations(1)                                                                                      \
        ->Unit(benchmark::kMillisecond)

OLM_CALLS(BM_ProcessAfterLoad);
OLM_CALLS(BM_AgreementMatrix);
BENCHMARK(BM_ReadStudyFile)->Args({200, 2000})->Unit(benchmark::kMillisecond);

/// Writes the study and our two matrices (raw float32) of every workload of at most maxItems items, for the
/// numpy comparison.
bool WriteStudies(const QString& folder, int maxItems)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    const TWorkload workloads[] = {{30, 25}, {60, 100}, {100, 500}, {200, 2000}, {500, 5000}};
    bool ok = true;
    for (const TWorkload& workload : workloads) {
        if (workload.Items > maxItems) {
            continue;
        }
        const QString stem =
            folder + QStringLiteral("/study_%1x%2").arg(workload.Items).arg(workload.Respondents);
        const TGeneratedStudy& study = StudyFor(workload);
        QFile text(stem + QStringLiteral(".txt"));
        ok = ok && text.open(QIODevice::WriteOnly);
        text.write(study.ToDataLanguage().join(QStringLiteral("\r\n")).toUtf8());
        auto data = BuildObject(study);
        ok = ok && data->Process().ok();
        // raw single-precision cells, row by row (little-endian on every machine we run on): exact, and
        // read back in moments where a text of 25 million numbers takes minutes
        for (const auto& [matrix, suffix] : {std::make_pair(&data->ItemMatrix, "_aggregate.f32"),
                                             std::make_pair(&data->RespondentMatrix, "_agreement.f32")}) {
            QFile out(stem + QString::fromLatin1(suffix));
            ok = ok && out.open(QIODevice::WriteOnly);
            for (int r = 1; r <= matrix->Rows(); ++r) {
                out.write(reinterpret_cast<const char*>(matrix->RowPtr(r)),
                          qint64(sizeof(float)) * matrix->Cols());
            }
        }
        std::printf("wrote %s\n", qPrintable(stem));
    }
    SetLogSink(previous);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const char* prefix = "--olm_write_study=";
    const char* maxItemsPrefix = "--olm_write_max_items=";
    const char* threadsPrefix = "--olm_threads=";
    // One core unless asked: the peers run on one thread, and the CPU time the library measures is that of
    // the calling thread alone.
    int threads = 1;
    int kept = 1;
    const char* writeFolder = nullptr;
    int maxItems = 500;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            writeFolder = argv[i] + std::strlen(prefix);
        } else if (std::strncmp(argv[i], maxItemsPrefix, std::strlen(maxItemsPrefix)) == 0) {
            maxItems = std::atoi(argv[i] + std::strlen(maxItemsPrefix));
        } else if (std::strncmp(argv[i], threadsPrefix, std::strlen(threadsPrefix)) == 0) {
            threads = std::atoi(argv[i] + std::strlen(threadsPrefix));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (writeFolder) {
        return WriteStudies(QString::fromLocal8Bit(writeFolder), maxItems) ? 0 : 1;
    }
    SetParallelThreads(threads);
    if (threads != 1) {
        benchmark::AddCustomContext("olm_threads", std::to_string(ParallelThreads()) + " (wall times)");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
