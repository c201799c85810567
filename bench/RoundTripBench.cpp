// SPDX-License-Identifier: MIT
// Inputs whose cost once exploded, with their targets: a header of 250,000 names read in at most 1 s; the
// integrity check of 100,000 respondents in at most 0.2 s; the free-list item table of 100,000 distinct
// items; a 20,000-node DyNetML document translated or refused in at most 5 s and 1 GB; and the readers
// linear in their input: a file of one 10 MB line refused in at most 1 s, beside many short lines.
#include "core/uCommonObjects.h"
#include "core/uFLFileReader.h"
#include "core/uFreelists.h"
#include "core/uLogSink.h"
#include "core/uPSFileReader.h"
#include "core/uPilesorts.h"
#include "interchange/uExpPSDN.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Installed with SetLogSink for the span of each benchmark, the previous sink put back afterwards,
// so the log lines the readers write are dropped.
class TQuietLog : public ILogSink
{
public:
    void AddLine(const QString&) override {}
};

/// A file of a temporary folder holding the bytes.
class TBenchFile
{
public:
    // m_dir is declared before m_path, so the folder exists when m_path's initializer asks it for
    // a file path; a failed open or a short write aborts, since no benchmark can run on partial
    // input.
    explicit TBenchFile(const QByteArray& bytes, const char* name = "input.txt")
        : m_path(m_dir.filePath(QString::fromLatin1(name)))
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::abort();
        }
    }
    const QString& Path() const { return m_path; }

private:
    // The folder and its file go away with this object, so a TBenchFile must outlive every read of
    // Path().
    QTemporaryDir m_dir;
    QString m_path;
};

void BM_ReadHeaderOfManyNames(benchmark::State& state)
{
    const auto names = state.range(0);
    QByteArray text = "*item data\r\nid";
    // "id" plus names - 1 further columns, so a whole read gives exactly names variables: for
    // 16,000 that is id and name1 to name15999.
    for (std::int64_t k = 1; k < names; ++k) {
        text += "\tname" + QByteArray::number(k);
    }
    text += "\r\n";
    const TBenchFile file(text);
    TQuietLog log;
    ILogSink* const previous = SetLogSink(&log);
    for (auto _ : state) {
        // Built inside the loop so that each iteration loads into a fresh object.
        TPilesortsObject data;
        benchmark::DoNotOptimize(data.LoadFromFile(file.Path()));
        if (data.Items.VariableCount() != names) {
            state.SkipWithError("the header was not read whole");
        }
    }
    SetLogSink(previous);
    state.counters["names"] = double(names);
    state.counters["bytes"] = double(text.size());
}

/// A study of N respondents, each sorting three items into two piles.
TPilesortsObject& StudyOfRespondents(TPilesortsObject& data, std::int64_t respondents)
{
    QByteArray text = "*item data\r\nid\r\n1\r\n2\r\n3\r\n*respondent data\r\nid\r\n";
    QByteArray piles = "*pilesorts\r\n";
    for (std::int64_t k = 0; k < respondents; ++k) {
        // With 100,000 respondents, 7919 shares no factor with 100,000, so k * 7919 % n visits
        // every number once: each id appears exactly once (k = 1 gives resp7919, k = 2 gives
        // resp15838).
        const QByteArray id = "resp" + QByteArray::number(k * 7919 % respondents); // not in sorted order
        text += id + "\r\n";
        // Every respondent sorts items 1 and 2 into one pile and item 3 into another; the piles
        // are appended after all respondent data.
        piles += "respondent " + id + "\r\npile 1: 1 2\r\npile 2: 3\r\n";
    }
    const TBenchFile file(text + piles);
    if (!data.LoadFromFile(file.Path()).ok()) {
        std::abort();
    }
    return data;
}

void BM_CheckManyRespondents(benchmark::State& state)
{
    TQuietLog log;
    ILogSink* const previous = SetLogSink(&log);
    TPilesortsObject data;
    // Loading happens before the loop: only CheckIntegrity is timed, and a nonzero code marks the
    // run as failed.
    StudyOfRespondents(data, state.range(0));
    for (auto _ : state) {
        if (data.CheckIntegrity().code() != 0) {
            state.SkipWithError("the study does not check clean");
        }
    }
    SetLogSink(previous);
    state.counters["respondents"] = double(state.range(0));
}

void BM_FreelistItemTableOfDistinctItems(benchmark::State& state)
{
    TQuietLog log;
    ILogSink* const previous = SetLogSink(&log);
    QByteArray text;
    const auto items = state.range(0);
    for (std::int64_t k = 0; k < items; ++k) {
        // A "#r" line opens a new list every 20 items, so 100,000 items make 5,000 lists; the same
        // permutation as above keeps every item name distinct.
        if (k % 20 == 0) {
            text += "#r" + QByteArray::number(k / 20) + "\r\n";
        }
        text += "item" + QByteArray::number(k * 7919 % items) + "\r\n";
    }
    const TBenchFile file(text, "lists.fl");
    TFreelistsObject data;
    TFLFileReader reader(data);
    // Zero is success here; the list is read once, outside the timing.
    if (reader.LoadFromFile(file.Path()) != 0) {
        std::abort();
    }
    for (auto _ : state) {
        // Rebuilt from the same loaded lists each iteration, so only the table's construction is
        // timed.
        data.BuildItemList();
        benchmark::DoNotOptimize(data.Items.Data().RowCount());
    }
    SetLogSink(previous);
    state.counters["items"] = double(items);
}

void BM_TranslateNodesWithDistinctProperties(benchmark::State& state)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork><MetaMatrix><nodes>"
                     "<nodeset id=\"s\" type=\"agent\">";
    const auto nodes = state.range(0);
    for (std::int64_t k = 0; k < nodes; ++k) {
        const QByteArray n = QByteArray::number(k);
        // Each node carries a property with its own name, so the number of distinct property names
        // grows with the node count.
        xml += "<node id=\"r" + n + "\"><properties><property name=\"p" + n +
               "\" value=\"v\"/></properties></node>";
    }
    xml += "</nodeset></nodes></MetaMatrix></DynamicNetwork>\r\n";
    const TBenchFile file(xml, "nodes.xml");
    TQuietLog log;
    ILogSink* const previous = SetLogSink(&log);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslateDyNetMLText(file.Path()).size());
    }
    SetLogSink(previous);
    state.counters["nodes"] = double(nodes);
    state.counters["bytes"] = double(xml.size());
}

/// The same number of bytes as one line, or as lines of 40 characters; every reader must refuse or read
/// them in time proportional to their size. Arg 0 picks the shape, arg 1 the reader.
void BM_ReadLongAndShortLines(benchmark::State& state)
{
    const bool oneLine = state.range(0) == 0;
    const std::int64_t bytes = 10 * 1024 * 1024;
    QByteArray text;
    text.reserve(bytes + 64);
    text += "*title ";
    // The loop stops at the first append that reaches 10 MiB; the reserve leaves room for that
    // overshoot, so the buffer is not reallocated. The one-line shape never writes a line break
    // after "*title ".
    while (text.size() < bytes) {
        text += oneLine ? "word, \"quoted\" {brace} " : "word, \"quoted\" {brace} apple pear 12345\r\n";
    }
    const TBenchFile file(text);
    TQuietLog log;
    ILogSink* const previous = SetLogSink(&log);
    for (auto _ : state) {
        // range(1) picks the reader, in the same order as the label list below: 0 loads and
        // checks, 1 is the .ps reader alone, 2 loads free lists, 3 is the .fl reader alone.
        switch (state.range(1)) {
        case 0: {
            TPilesortsObject data;
            benchmark::DoNotOptimize(data.LoadFromFile(file.Path()));
            benchmark::DoNotOptimize(data.CheckIntegrity().code());
            break;
        }
        case 1: {
            TPilesortsObject data;
            TPSFileReader reader(data);
            benchmark::DoNotOptimize(reader.LoadFromFile(file.Path()));
            break;
        }
        case 2: {
            TFreelistsObject data;
            benchmark::DoNotOptimize(data.LoadFromFile(file.Path()));
            break;
        }
        default: {
            TFreelistsObject data;
            TFLFileReader reader(data);
            benchmark::DoNotOptimize(reader.LoadFromFile(file.Path()));
            break;
        }
        }
    }
    SetLogSink(previous);
    state.counters["bytes"] = double(text.size());
    state.SetLabel(QStringLiteral("%1, %2")
                       .arg(oneLine ? QStringLiteral("one line") : QStringLiteral("short lines"))
                       .arg(QStringList{"data language", ".ps", "free lists", ".fl"}.at(int(state.range(1))))
                       .toStdString());
}

} // namespace

BENCHMARK(BM_ReadHeaderOfManyNames)->Arg(16000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckManyRespondents)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreelistItemTableOfDistinctItems)->Arg(100000)->Unit(benchmark::kMillisecond);
// One iteration per size, since a single translation is measured against its time and memory
// target.
BENCHMARK(BM_TranslateNodesWithDistinctProperties)
    ->Arg(8000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The product gives eight runs: both shapes for each of the four readers.
BENCHMARK(BM_ReadLongAndShortLines)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
