// SPDX-License-Identifier: MIT
// Benchmarks of the numeric analyses (scaling, clustering, consensus fit) on generated pile-sort studies.
//
// Workloads (items x respondents): 30x25, 60x100, 100x500, 200x2000, 500x5000, and 200x1000 for the
// respondent clustering. The item analyses run on the item similarity matrix, the respondent ones on the
// respondent agreement matrix of the same study.
// --dump_dir=DIR writes every matrix as raw float32 ("items_<n>.f32", "respondents_<r>.f32") and exits
// (--dump_max_respondents=N: only the studies of at most N respondents): bench/compare_peers.py times scipy,
// fastcluster and vegan on exactly these inputs.
// --olm_matrix_dir=DIR reads the matrices written there by --dump_dir= instead of generating them (the
// peers' script starts many short runs; generating the 5000-respondent study takes seconds).
// --olm_threads=N runs the analyses on N threads (default: all the machine's threads); with 1 every CPU time
// is that of the one thread doing the work, as the peers' are.
#include "bench/ProximityGenerator.h"
#include "core/uParallel.h"
#include "core/uconsensus.h"
#include "core/ug2minissa.h"
#include "core/ujohnsonhiclus.h"
#include "network/uGraphUtils.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 200x1000 comes after 200x2000, so that the 200-item analyses keep the 2000-respondent study.
const std::pair<int, int> Workloads[] = {{30, 25},    {60, 100},   {100, 500},
                                         {200, 2000}, {500, 5000}, {200, 1000}};

int ItemsFor(int respondents)
{
    for (const auto& [items, r] : Workloads) {
        if (r == respondents) {
            return items;
        }
    }
    return 200;
}

int RespondentsFor(int items)
{
    for (const auto& [i, respondents] : Workloads) {
        if (i == items) {
            return respondents;
        }
    }
    return 2000;
}

/// Where --olm_matrix_dir= says the matrices of --dump_dir= were written (empty: generate them).
std::string MatrixFolder;

/// A raw float32 matrix of order n written by --dump_dir=, or nothing where the file is not there whole.
std::vector<float> ReadRaw(const std::string& path, int n)
{
    std::vector<float> cells(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return {};
    }
    const bool whole = std::fread(cells.data(), sizeof(float), cells.size(), file) == cells.size();
    std::fclose(file);
    return whole ? cells : std::vector<float>();
}

/// The matrices of a workload as --dump_dir= wrote them (the item matrix only for the first study with that
/// many items, the one the item benchmarks use), or nothing where they are not there.
bool ReadStudy(int items, int respondents, TProximities& study)
{
    if (MatrixFolder.empty()) {
        return false;
    }
    study.Items = items;
    study.Respondents = respondents;
    study.RespondentAgreement =
        ReadRaw(MatrixFolder + "/respondents_" + std::to_string(respondents) + ".f32", respondents);
    if (RespondentsFor(items) == respondents) {
        study.ItemSimilarity = ReadRaw(MatrixFolder + "/items_" + std::to_string(items) + ".f32", items);
        return !study.ItemSimilarity.empty() && !study.RespondentAgreement.empty();
    }
    return !study.RespondentAgreement.empty();
}

/// One generated study per workload (or the one read from --olm_matrix_dir=), kept for every benchmark that
/// uses it.
const TProximities& Study(int items, int respondents)
{
    static std::map<std::pair<int, int>, TProximities> cache;
    auto found = cache.find({items, respondents});
    if (found == cache.end()) {
        TProximities study;
        if (!ReadStudy(items, respondents, study)) {
            study = GenerateProximities(items, respondents);
        }
        found = cache.emplace(std::make_pair(items, respondents), std::move(study)).first;
    }
    return found->second;
}

tsmat MatrixOf(const std::vector<float>& cells, int n)
{
    tsmat m;
    m.SetSize(n, n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            m.SetCell(i, j, cells[static_cast<std::size_t>(i - 1) * n + (j - 1)]);
        }
    }
    return m;
}

/// The map's way into the scaling (`RunMDS2D`): the pair list of the lower triangle row by row, similarities,
/// two dimensions, the coordinates into a matrix.
void RunScaling(benchmark::State& state, const std::vector<float>& cells, int n)
{
    const tsmat prox = MatrixOf(cells, n);
    long double stress = 0;
    long double iterations = 0;
    for (auto _ : state) {
        tsmat config;
        if (!RunMDS2D(prox, true, config, stress, iterations)) {
            state.SkipWithError("scaling failed");
            return;
        }
    }
    state.counters["points"] = n;
    state.counters["stress"] = static_cast<double>(stress);
    state.counters["iterations"] = static_cast<double>(iterations);
}

void ItemScaling(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    RunScaling(state, Study(items, RespondentsFor(items)).ItemSimilarity, items);
}

void RespondentScaling(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    RunScaling(state, Study(ItemsFor(respondents), respondents).RespondentAgreement, respondents);
}

/// The respondent scaling on a given number of threads (the result is the same on any number).
void RespondentScalingOnThreads(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    SetParallelThreads(static_cast<int>(state.range(1)));
    RunScaling(state, Study(ItemsFor(respondents), respondents).RespondentAgreement, respondents);
    SetParallelThreads(0);
    state.counters["workers"] = static_cast<double>(state.range(1));
}

/// Processes that keep processors busy while they live (a stress-like load of the machine), at the given nice
/// value: 0 competes with the analyses on equal terms, 19 is the background work a normal-priority thread
/// pushes almost entirely aside.
class TBusyProcessors
{
public:
    TBusyProcessors(int count, int nice)
    {
        for (int k = 0; k < count; ++k) {
            const pid_t pid = fork();
            if (pid == 0) {
                if (nice != 0) {
                    setpriority(PRIO_PROCESS, 0, nice);
                }
                volatile unsigned long spin = 0;
                for (;;) {
                    spin = spin + 1;
                }
            }
            if (pid > 0) {
                m_children.push_back(pid);
            }
        }
        // Let the scheduler place them before the clock starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ~TBusyProcessors()
    {
        for (const pid_t pid : m_children) {
            kill(pid, SIGKILL);
        }
        for (const pid_t pid : m_children) {
            waitpid(pid, nullptr, 0);
        }
    }
    TBusyProcessors(const TBusyProcessors&) = delete;
    TBusyProcessors& operator=(const TBusyProcessors&) = delete;

private:
    std::vector<pid_t> m_children;
};

double LoadAverage()
{
    double load = -1;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) {
            load = -1;
        }
        std::fclose(file);
    }
    return load;
}

std::string ProcessorModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

/// The respondent scaling on 1, 2, 4 or 8 threads while `busy` processes of the benchmark's own keep
/// processors busy at nice value `nice` (busy 0: the machine as it is): the loops take helpers only where
/// they pay, as in the program. Wall time; the 1-minute load average at the end of the run beside it.
void RespondentScalingUnderLoad(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    const tsmat prox = MatrixOf(Study(ItemsFor(respondents), respondents).RespondentAgreement, respondents);
    SetParallelThreads(static_cast<int>(state.range(1)));
    {
        const TBusyProcessors load(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
        long double stress = 0;
        long double iterations = 0;
        for (auto _ : state) {
            tsmat config;
            if (!RunMDS2D(prox, true, config, stress, iterations)) {
                state.SkipWithError("scaling failed");
                break;
            }
        }
        state.counters["stress"] = static_cast<double>(stress);
        state.counters["loadavg"] = LoadAverage();
    }
    SetParallelThreads(0);
}

void RunClustering(benchmark::State& state, const std::vector<float>& cells, int n, int method)
{
    const tsmat prox = MatrixOf(cells, n);
    int levels = 0;
    for (auto _ : state) {
        timat partition;
        tsngvec levelValues;
        if (!JohnsonClustering(prox, partition, true, levelValues, method)) {
            state.SkipWithError("clustering failed");
            return;
        }
        levels = partition.Cols();
    }
    state.counters["subjects"] = n;
    state.counters["levels"] = levels;
}

void ItemClustering(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    RunClustering(state, Study(items, RespondentsFor(items)).ItemSimilarity, items,
                  static_cast<int>(state.range(1)));
}

void RespondentClustering(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    RunClustering(state, Study(ItemsFor(respondents), respondents).RespondentAgreement, respondents,
                  static_cast<int>(state.range(1)));
}

/// The merge history alone (levels and merges, no partition matrix): what scipy's linkage computes.
void RespondentMergeHistory(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    const tsmat prox = MatrixOf(Study(ItemsFor(respondents), respondents).RespondentAgreement, respondents);
    for (auto _ : state) {
        TJohnsonResult result;
        if (!JohnsonClusteringLower(respondents, prox.DataRef(), prox.Stride(), true,
                                    static_cast<int>(state.range(1)), result)) {
            state.SkipWithError("clustering failed");
            return;
        }
        benchmark::DoNotOptimize(result.merges.data());
    }
    state.counters["subjects"] = respondents;
}

/// The consensus fit given the agreement matrix (corrected for guessing: 2 x share of equal pairs - 1).
void ConsensusFit(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    const TProximities& study = Study(ItemsFor(respondents), respondents);
    std::vector<float> corrected = study.RespondentAgreement;
    for (std::size_t k = 0; k < corrected.size(); ++k) {
        corrected[k] = 2 * corrected[k] - 1;
    }
    const tsmat agreement = MatrixOf(corrected, respondents);
    double ratio = 0;
    int iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tconsensus consensus;
        consensus.Agreement.Assign(agreement);
        state.ResumeTiming();
        if (!consensus.Analyse()) {
            state.SkipWithError("consensus failed");
            return;
        }
        ratio = consensus.EigenRatio;
        iterations = consensus.Fitter.Iterations;
    }
    state.counters["respondents"] = respondents;
    state.counters["ratio"] = ratio;
    state.counters["second fit iterations"] = iterations;
}

bool DumpMatrices(const std::string& folder, int maxRespondents)
{
    for (const auto& [items, respondents] : Workloads) {
        if (respondents > maxRespondents) {
            continue;
        }
        const TProximities& study = Study(items, respondents);
        const std::string itemsPath = folder + "/items_" + std::to_string(items) + ".f32";
        const std::string respondentsPath = folder + "/respondents_" + std::to_string(respondents) + ".f32";
        // the item matrix of the first study with that many items, the one the item benchmarks use
        const bool itemsFirst = RespondentsFor(items) == respondents;
        if ((itemsFirst && !TProximities::WriteRaw(itemsPath, study.ItemSimilarity)) ||
            !TProximities::WriteRaw(respondentsPath, study.RespondentAgreement)) {
            std::fprintf(stderr, "cannot write the matrices into %s\n", folder.c_str());
            return false;
        }
        std::printf("%s\n%s\n", itemsPath.c_str(), respondentsPath.c_str());
    }
    return true;
}

} // namespace

BENCHMARK(ItemScaling)->Arg(30)->Arg(60)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(RespondentScaling)
    ->Arg(25)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(RespondentScalingOnThreads)
    ->ArgsProduct({{2000, 5000}, {1, 2, 4, 8}})
    ->ArgNames({"respondents", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);
// Beside the machine as it is: four processes competing on equal terms, and four or sixteen at nice 19 (the
// background builds and batch jobs of a shared machine). 100 respondents is the smoke run's size.
#define OLM_UNDER_LOAD(sizes, iterations)                                                                    \
    BENCHMARK(RespondentScalingUnderLoad)                                                                    \
        ->ArgsProduct({sizes, {1, 2, 4, 8}, {0, 4}, {0}})                                                    \
        ->ArgNames({"respondents", "threads", "busy", "nice"})                                               \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseRealTime()                                                                                      \
        ->Iterations(iterations);                                                                            \
    BENCHMARK(RespondentScalingUnderLoad)                                                                    \
        ->ArgsProduct({sizes, {1, 2, 4, 8}, {4, 16}, {19}})                                                  \
        ->ArgNames({"respondents", "threads", "busy", "nice"})                                               \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseRealTime()                                                                                      \
        ->Iterations(iterations)
OLM_UNDER_LOAD(std::vector<std::int64_t>({100, 500}), 10);
OLM_UNDER_LOAD(std::vector<std::int64_t>({2000, 5000}), 1);
BENCHMARK(ItemClustering)
    ->ArgsProduct({{30, 60, 100, 200, 500}, {1, 2, 3}})
    ->ArgNames({"items", "method"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RespondentClustering)
    ->ArgsProduct({{25, 100, 500, 1000, 2000, 5000}, {1, 2, 3}})
    ->ArgNames({"respondents", "method"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RespondentMergeHistory)
    ->ArgsProduct({{500, 1000, 2000, 5000}, {1, 2, 3}})
    ->ArgNames({"respondents", "method"})
    ->Unit(benchmark::kMillisecond);
// One call per run (with --benchmark_repetitions=N: N calls, the first one the first in the process), for the
// peers' comparison: the first call and the median of the later ones, timed as the peers' are.
BENCHMARK(ItemScaling)
    ->Name("ItemScalingCall")
    ->Arg(30)
    ->Arg(200)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ItemClustering)
    ->Name("ItemClusteringCall")
    ->ArgsProduct({{30, 60, 100, 200, 500}, {1, 2, 3}})
    ->ArgNames({"items", "method"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(RespondentClustering)
    ->Name("RespondentClusteringCall")
    ->ArgsProduct({{25, 100, 500, 1000, 2000, 5000}, {1, 2, 3}})
    ->ArgNames({"respondents", "method"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(RespondentMergeHistory)
    ->Name("RespondentMergeHistoryCall")
    ->ArgsProduct({{500, 1000, 2000, 5000}, {1, 2, 3}})
    ->ArgNames({"respondents", "method"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ConsensusFit)->Arg(25)->Arg(100)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char* threadsPrefix = "--olm_threads=";
    const char* maxPrefix = "--dump_max_respondents=";
    const char* dumpFolder = nullptr;
    int maxRespondents = 5000;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dump_dir=", 11) == 0) {
            dumpFolder = argv[i] + 11;
        } else if (std::strncmp(argv[i], "--olm_matrix_dir=", 17) == 0) {
            MatrixFolder = argv[i] + 17;
        } else if (std::strncmp(argv[i], maxPrefix, std::strlen(maxPrefix)) == 0) {
            maxRespondents = std::atoi(argv[i] + std::strlen(maxPrefix));
        } else if (std::strncmp(argv[i], threadsPrefix, std::strlen(threadsPrefix)) == 0) {
            SetParallelThreads(std::atoi(argv[i] + std::strlen(threadsPrefix)));
            benchmark::AddCustomContext("olm_threads", std::to_string(ParallelThreads()));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (dumpFolder) {
        return DumpMatrices(dumpFolder, maxRespondents) ? 0 : 1;
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::AddCustomContext("cpu_model", ProcessorModel());
    benchmark::AddCustomContext("loadavg_at_start", std::to_string(LoadAverage()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
