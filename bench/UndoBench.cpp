// SPDX-License-Identifier: MIT
// Undo snapshots and saving of the pile-sort workbench on a generated 200 x 2,000 study, processed: capturing
// the data alone, taking a snapshot through the manager of the real window (offscreen), undoing and redoing
// a map-only change, and Save All Matrices; and ten runs of typing in a Text Data line of 10 MB. mem_MB is
// what the snapshots taken in a run added to the heap (glibc's count of bytes in use), shared parts counted
// once.
#include "bench/LongLineFile.h"
#include "bench/StudyGenerator.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uPilesorts.h"
#include "core/uPilesortsMemento.h"
#include "core/ui/uSourceEditor.h"
#include "network/DGraphs.h"
#include "network/ui/DGraphDisplay.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uManager.h"
#include "platform/uEvents.h"

#include "WindowBenchMain.h"
#include "tests/common/DisplayWinBaseTestAccess.h"
#include "tests/pilesorts/GraphTabTestAccess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace {

/// The log sink of a window nobody reads: lines are dropped.
class TSilentSink : public ILogSink
{
public:
    void AddLine(const QString&) override {}
};

/// The generated study written to a file of a temporary folder.
class TStudyFile
{
public:
    TStudyFile(int items, int respondents)
    {
        TStudyShape shape;
        shape.Items = items;
        shape.Respondents = respondents;
        QFile file(Name());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(GenerateStudy(shape).ToDataLanguage().join(QStringLiteral("\r\n")).toUtf8());
        }
    }
    QString Name() const { return m_folder.filePath(QStringLiteral("study.txt")); }

private:
    QTemporaryDir m_folder;
};

/// What the heap holds in use, the large blocks the allocator maps apart included.
double HeapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

/// Capturing the data after an edit of the respondents' table, sharing with the capture before.
void BM_CaptureData(benchmark::State& state)
{
    const TStudyFile study(int(state.range(0)), int(state.range(1)));
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    TPilesortsObject data;
    if (!data.LoadFromFile(study.Name()).ok() || data.CheckIntegrity().code() != 0 || !data.Process().ok()) {
        state.SkipWithError("the study did not process");
    }
    std::vector<std::shared_ptr<const TPilesortsImage>> images{TPilesortsImage::Capture(data, nullptr)};
    const double heap = HeapMegabytes();
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data.Respondents.EditData().SetCell(1, row++ % data.Respondents.Data().RowCount(),
                                            QStringLiteral("no"));
        state.ResumeTiming();
        images.push_back(TPilesortsImage::Capture(data, images.back().get()));
    }
    state.counters["snapshots"] = double(images.size());
    state.counters["mem_MB"] = HeapMegabytes() - heap;
    SetLogSink(previous);
}
BENCHMARK(BM_CaptureData)->Args({200, 2000})->Unit(benchmark::kMillisecond);

/// The window on the opened study; the workbench's undo commands run on it.
class TOpenedWindow
{
public:
    TOpenedWindow(int items, int respondents) : m_study(items, respondents)
    {
        SetDelaysEnabled(false);
        m_main.resize(1600, 1000);
        m_main.show();
        QCoreApplication::processEvents();
        m_main.OpenSource(m_study.Name());
        QCoreApplication::processEvents();
    }
    ~TOpenedWindow() { SetDelaysEnabled(true); }
    bool Processed() const { return Globals().DataProcessed(); }
    TOLMManager& Manager() { return *m_main.Manager(); }

private:
    TStudyFile m_study;
    TfrmMain m_main;
};

/// TakeSnapshot as a map change asks for it, through the manager of the real window.
void BM_TakeSnapshot(benchmark::State& state)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    {
        TOpenedWindow window(int(state.range(0)), int(state.range(1)));
        if (!window.Processed()) {
            state.SkipWithError("the study did not process");
        }
        // Each snapshot follows a drag of one respondent's node, as a run of map edits makes them.
        const std::shared_ptr<IGraphModel> map =
            TGraphTabTestAccess::Map(*window.Manager().Display()->RespondentsMap())->GetModel();
        int dragged = 0;
        const double heap = HeapMegabytes();
        for (auto _ : state) {
            if (map->Count() > 0) {
                const std::shared_ptr<IGraphNode> node = map->GetNode(dragged++ % map->Count());
                node->SetPosition(node->GetPosition() + QPoint(1, 1));
            }
            Globals().GraphChanged = true;
            window.Manager().TakeSnapshot();
        }
        state.counters["snapshots"] = window.Manager().UndoCount();
        state.counters["mem_MB"] = HeapMegabytes() - heap;
    }
    SetLogSink(previous);
}
BENCHMARK(BM_TakeSnapshot)->Args({200, 2000})->Unit(benchmark::kMillisecond);

/// Ten runs of typing of one key each into the middle of a Text Data line of range(0) megabytes, in the
/// real window: each run's first key takes an undo snapshot, from the second run on with the pending text.
/// A run ends as after an undo or a redo (the next key starts another). first_key_max_ms is the slowest
/// first key of the ten, mem_MB what the ten runs added to the heap (their snapshots, the text they share
/// counted once).
void BM_TypingRunsInALongText(benchmark::State& state)
{
    const qint64 bytes = state.range(0) * 1024 * 1024;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("oneline.txt"));
    if (!WriteOneLongLine(fileName, bytes)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    SetDelaysEnabled(false);
    {
        TfrmMain main;
        main.resize(1600, 1000);
        main.show();
        QCoreApplication::processEvents();
        main.OpenSource(fileName);
        QCoreApplication::processEvents();
        TfrmDisplayWin* display = main.Manager()->Display();
        display->ShowTab(TTabKind::Source, true);
        TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(*display);
        editor->setFocus();
        editor->setTextCursor(editor->CursorAt(int(bytes / 2)));
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
        const auto type = [&]() {
            const auto start = std::chrono::steady_clock::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(editor, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(editor, &release);
            QCoreApplication::processEvents();
            editor->viewport()->repaint();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        };
        for (auto _ : state) {
            const double heap = HeapMegabytes();
            double slowest = 0;
            double total = 0;
            for (int run = 0; run < 10; ++run) {
                Globals().TextEditRecorded = false;
                const double ms = type();
                slowest = std::max(slowest, ms);
                total += ms;
                state.counters["first_key_run" + std::to_string(run + 1) + "_ms"] = ms;
            }
            state.SetIterationTime(total / 1000.0);
            state.counters["first_key_max_ms"] = slowest;
            state.counters["mem_MB"] = HeapMegabytes() - heap;
        }
        state.counters["undo_steps"] = main.Manager()->UndoCount();
    }
    SetDelaysEnabled(true);
    SetLogSink(previous);
}
BENCHMARK(BM_TypingRunsInALongText)->Arg(10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

/// Undo and redo, in turn, of a map-only change: each puts a snapshot back by refreshing the maps, the Text
/// Data, the attribute grids and the result grids, without processing.
void BM_UndoRedoMapOnly(benchmark::State& state)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    {
        TOpenedWindow window(int(state.range(0)), int(state.range(1)));
        if (!window.Processed()) {
            state.SkipWithError("the study did not process");
        }
        // The second of two map changes is the first snapshot put back by refreshing the maps only.
        for (int change = 0; change < 2; ++change) {
            Globals().GraphChanged = true;
            window.Manager().TakeSnapshot();
        }
        bool undo = true;
        for (auto _ : state) {
            undo ? window.Manager().Undo() : window.Manager().Redo();
            undo = !undo;
        }
    }
    SetLogSink(previous);
}
BENCHMARK(BM_UndoRedoMapOnly)->Args({200, 2000})->Unit(benchmark::kMillisecond);

/// Save All Matrices through the manager of the real window: the aggregate, the agreement and one individual
/// proximity matrix per respondent, each run into a fresh folder (2,002 files for 200 x 2,000).
void BM_SaveAllMatrices(benchmark::State& state)
{
    TSilentSink sink;
    ILogSink* previous = SetLogSink(&sink);
    {
        TOpenedWindow window(int(state.range(0)), int(state.range(1)));
        if (!window.Processed()) {
            state.SkipWithError("the study did not process");
        }
        qint64 bytes = 0;
        for (auto _ : state) {
            state.PauseTiming();
            auto folder = std::make_unique<QTemporaryDir>();
            state.ResumeTiming();
            if (!window.Manager().SaveAllMatrices(folder->path() + QLatin1Char('/'))) {
                state.SkipWithError("the matrices were not saved");
            }
            state.PauseTiming();
            const QFileInfoList files = QDir(folder->path()).entryInfoList(QDir::Files);
            bytes = 0;
            for (const QFileInfo& file : files) {
                bytes += file.size();
            }
            state.counters["files"] = double(files.size());
            folder.reset();
            state.ResumeTiming();
        }
        state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
    }
    SetLogSink(previous);
}
BENCHMARK(BM_SaveAllMatrices)->Args({200, 2000})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
