// SPDX-License-Identifier: MIT
// DyNetML export and merge of generated studies, with their targets: 200 items x 2,000 respondents in at most
// 1 s each, 500 x 5,000 in at most 5 s each. The peak resident memory of the process is reported beside
// them (counter "peak_MB", from getrusage: it only grows, so read it per benchmark run in its own process
// with --benchmark_filter when the figure of one workload matters).
#include "bench/StudyGenerator.h"

#include "core/uLogSink.h"
#include "core/uPilesorts.h"
#include "interchange/uExpPSDN.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

namespace {

class TQuietHost : public IDyNetExportHost
{
public:
    void SetStatusText(const QString&) override {}
    void ShowMessage(const QString&) override { std::abort(); }
    QString ChooseExportFile() override { return QString(); }
    TDyNetExistingFileChoice ChooseOverwriteOrInsert() override { return TDyNetExistingFileChoice::Cancel; }
};

class TQuietLog : public ILogSink
{
public:
    void AddLine(const QString&) override {}
};

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

/// A generated study read from the data language, as File/Open reads it.
struct TBenchStudy
{
    TBenchStudy(int items, int respondents)
    {
        TStudyShape shape;
        shape.Items = items;
        shape.Respondents = respondents;
        const QString file = Dir.filePath(QStringLiteral("study.txt"));
        QFile out(file);
        const QByteArray text = GenerateStudy(shape).ToDataLanguage().join(QStringLiteral("\r\n")).toUtf8();
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
            std::abort();
        }
        out.close();
        TQuietLog log;
        ILogSink* const previous = SetLogSink(&log);
        if (!Study.LoadFromFile(file).ok()) {
            std::abort();
        }
        SetLogSink(previous);
        Target = Dir.filePath(QStringLiteral("study.xml"));
    }
    QTemporaryDir Dir;
    TPilesortsObject Study;
    QString Target;
    TDyNetExportTitles Titles{QStringLiteral("Generated study"),
                              QStringLiteral("Visual Korvanta 1.0 - Pilesorts"),
                              QStringLiteral("03/05/2024 14:05:07")};
};

void BM_WriteDyNetML(benchmark::State& state)
{
    TBenchStudy bench(int(state.range(0)), int(state.range(1)));
    TQuietHost host;
    for (auto _ : state) {
        if (!WriteDyNetML(bench.Study.Pilesorts.Respondents, bench.Study.Respondents, bench.Study.Items,
                          bench.Target, bench.Titles, host)
                 .ok()) {
            state.SkipWithError("export failed");
        }
    }
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["file_MB"] = double(QFile(bench.Target).size()) / (1024.0 * 1024.0);
}

/// The merge of a study into the document it was exported to: load, refill the question, replace every
/// response's piles, save.
void BM_InsertIntoDyNetML(benchmark::State& state)
{
    TBenchStudy bench(int(state.range(0)), int(state.range(1)));
    TQuietHost host;
    if (!WriteDyNetML(bench.Study.Pilesorts.Respondents, bench.Study.Respondents, bench.Study.Items,
                      bench.Target, bench.Titles, host)
             .ok()) {
        state.SkipWithError("export failed");
        return;
    }
    for (auto _ : state) {
        const TWriteResult merged =
            InsertIntoDyNetML(bench.Study.Pilesorts.Respondents, bench.Study.Respondents, bench.Study.Items,
                              bench.Target, bench.Titles, host);
        if (!merged.ok() || merged.outcome() != TWriteOutcome::Written) {
            state.SkipWithError("merge failed");
        }
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

} // namespace

BENCHMARK(BM_WriteDyNetML)
    ->Args({200, 2000})
    ->Args({500, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_InsertIntoDyNetML)
    ->Args({200, 2000})
    ->Args({500, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
