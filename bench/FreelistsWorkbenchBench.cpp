// SPDX-License-Identifier: MIT
// The free-list window road on a large study: 10,000 respondents naming 50 items each (from 400 items),
// from File/Open to both reports shown, a filter tick to refreshed reports, and sorting a report column.
#include "core/uGlobalVars.h"
#include "freelists/fDisplayWin_F.h"
#include "freelists/fMain_F.h"
#include "freelists/fTools_F.h"
#include "freelists/fTools_FTree.h"
#include "platform/uEvents.h"
#include "platform/uStringAlignGrid.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextStream>
#include <QTreeWidget>

#include "WindowBenchMain.h"
#include "tests/common/DisplayWinBaseTestAccess.h"
#include "tests/freelists/DisplayWin_FTestAccess.h"
#include "tests/freelists/ToolsTreeTestAccess.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int Respondents = 10000;
constexpr int Mentions = 50;
constexpr int ItemPool = 400;

/// Writes a seeded study: items of skewed popularity, no repeats within a list.
QString WriteStudy(const QTemporaryDir& folder)
{
    const QString fileName = folder.filePath(QStringLiteral("large_freelists.txt"));
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    out << "*title\nLarge generated free lists\n\n*respondent data\nID Sex Region\n";
    for (int r = 0; r < Respondents; ++r) {
        out << "R" << r << (r % 2 ? " F" : " M") << " region" << r % 5 << "\n";
    }
    out << "\n*freelists\n";
    std::mt19937 random(4242);
    std::vector<double> weights(ItemPool);
    for (int item = 0; item < ItemPool; ++item) {
        weights[item] = 1.0 / (1.0 + item * 0.02);
    }
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    for (int r = 0; r < Respondents; ++r) {
        out << "respondent R" << r << "\n";
        std::vector<char> named(ItemPool, 0);
        for (int place = 0; place < Mentions;) {
            const int item = pick(random);
            if (!named[item]) {
                named[item] = 1;
                out << "item" << item << "\n";
                ++place;
            }
        }
    }
    return fileName;
}

struct TRoad
{
    TRoad() : study(WriteStudy(folder))
    {
        SetDelaysEnabled(false);
        main = std::make_unique<TfrmMain_F>();
        main->show();
    }
    QTemporaryDir folder;
    QString study;
    std::unique_ptr<TfrmMain_F> main;
};

/// Made by the first benchmark that needs it and destroyed in main() before the application object.
std::unique_ptr<TRoad> sharedRoad;

TRoad& Road()
{
    if (!sharedRoad) {
        sharedRoad = std::make_unique<TRoad>();
    }
    return *sharedRoad;
}

void BM_OpenToReportsShown(benchmark::State& state)
{
    TRoad& road = Road();
    for (auto _ : state) {
        road.main->OpenSource(road.study);
        QCoreApplication::processEvents();
    }
    state.counters["respondents"] = Respondents;
    state.counters["mentions"] = Mentions;
    state.counters["report_rows"] =
        TDisplayWinBaseTestAccess::Grid(*road.main->Manager()->Display(), TTabKind::RespFreq)->RowCount() - 1;
}
BENCHMARK(BM_OpenToReportsShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FilterTickToRefreshedReports(benchmark::State& state)
{
    TRoad& road = Road();
    road.main->OpenSource(road.study);
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(*road.main->Manager()->Display())->RespondentsTree();
    QTreeWidgetItem* sex = nullptr;
    for (int index = 0; index < TToolsTreeTestAccess::Tree(*tree)->topLevelItemCount(); ++index) {
        if (TToolsTreeTestAccess::Tree(*tree)->topLevelItem(index)->text(0) == QStringLiteral("Sex")) {
            sex = TToolsTreeTestAccess::Tree(*tree)->topLevelItem(index);
        }
    }
    for (auto _ : state) {
        tree->ClickNode(sex->child(0)); // REPLACE: that value alone, then back to all
        road.main->Manager()->RunItemFrequencies();
        QCoreApplication::processEvents();
    }
    state.counters["respondents"] = Respondents;
}
BENCHMARK(BM_FilterTickToRefreshedReports)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SortReportColumn(benchmark::State& state)
{
    TRoad& road = Road();
    road.main->OpenSource(road.study);
    TfrmDisplayWin_F* display = road.main->Manager()->Display();
    bool ascending = true;
    for (auto _ : state) {
        display->SortReportColumn(TTabKind::RespFreq, 2, ascending);
        ascending = !ascending;
    }
    state.counters["rows"] = TDisplayWinBaseTestAccess::Grid(*display, TTabKind::RespFreq)->RowCount() - 1;
}
BENCHMARK(BM_SortReportColumn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// A file that cannot be a study: one line of 10 MB after "*title" (no free-list section). File/Open shows
/// its text in the Text Data for mending; the road ends with that tab drawn, the caret at the line's end.
void BM_OpenOneLongLine(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("oneline.txt"));
    {
        QByteArray text = "*title ";
        while (text.size() < 10 * 1024 * 1024) {
            text += "word, \"quoted\" {brace} ";
        }
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    SetDelaysEnabled(false);
    for (auto _ : state) {
        TfrmMain_F main;
        main.resize(1600, 1000);
        main.show();
        QCoreApplication::processEvents();
        main.OpenSource(fileName);
        QCoreApplication::processEvents();
        TfrmDisplayWin_F* display = main.Manager()->Display();
        TDisplayWinBaseTestAccess::Source(*display)->moveCursor(QTextCursor::End);
        TDisplayWinBaseTestAccess::Source(*display)->viewport()->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OpenOneLongLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [] { sharedRoad.reset(); });
}
