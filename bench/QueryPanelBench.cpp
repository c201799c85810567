// SPDX-License-Identifier: MIT
// The query panel answering a change of one of its boxes (a tick, "Select All", a join) on an attribute table
// of 5,000 rows and 20 attributes: from the widget's signal to the receiver's texts.
#include "core/uCommonObjects.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/fObjectSpaceQueryIntf.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QToolButton>

#include "WindowBenchMain.h"
#include "tests/network/ui/FilterBoxTestAccess.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <memory>
#include <random>

namespace {

constexpr int Attributes = 20;

/// "ID" and A1..A19; attribute k has 2 + 3k distinct values (A19 has 59), drawn with a fixed seed; one cell
/// in 50 is "na".
std::unique_ptr<TSubjects> MakeTable(int rows)
{
    auto subjects = std::make_unique<TSubjects>();
    QString header = QStringLiteral("ID");
    for (int attribute = 1; attribute < Attributes; ++attribute) {
        header += QStringLiteral(" A%1").arg(attribute);
    }
    subjects->AddDataHeader(header);
    std::mt19937 generator(20261214u);
    for (int row = 0; row < rows; ++row) {
        QString line = QStringLiteral("s%1").arg(row + 1);
        for (int attribute = 1; attribute < Attributes; ++attribute) {
            const int value = int(generator() % unsigned(2 + 3 * attribute));
            line += generator() % 50 == 0 ? QStringLiteral(" na") : QStringLiteral(" v%1").arg(value);
        }
        subjects->AddDataRow(line);
    }
    subjects->AssignVariableKinds();
    return subjects;
}

/// A panel over the table with three boxes: ID (every value ticked) AND A5 (all ticked) OR A19 (all ticked).
struct TPanelSetup
{
    explicit TPanelSetup(int rows) : subjects(MakeTable(rows))
    {
        // The generated table has its key and rows of one length: the columns are always built.
        (void)panel.Init(*subjects, [this](const QString& text, const QString& ids) {
            ++reports;
            lastLength = text.size() + ids.size();
        });
        TFilterBoxTestAccess::JoinCondition(*panel.Boxes()[0])->setCurrentIndex(2);
        TfrmFilterBox* second = panel.Boxes()[1];
        TFilterBoxTestAccess::Variables(*second)->setCurrentIndex(
            TFilterBoxTestAccess::Variables(*second)->findText(QStringLiteral("A5")));
        TFilterBoxTestAccess::JoinCondition(*second)->setCurrentIndex(1);
        TfrmFilterBox* third = panel.Boxes()[2];
        TFilterBoxTestAccess::Variables(*third)->setCurrentIndex(
            TFilterBoxTestAccess::Variables(*third)->findText(QStringLiteral("A19")));
    }
    std::unique_ptr<TSubjects> subjects;
    TfrmObjectSpaceQueryIntf panel;
    int reports = 0;
    qsizetype lastLength = 0;
};

void BM_QueryPanelTick(benchmark::State& state)
{
    TPanelSetup setup(int(state.range(0)));
    QListWidgetItem* item = TFilterBoxTestAccess::Categories(*setup.panel.Boxes()[1])->item(0);
    bool checked = true;
    for (auto _ : state) {
        checked = !checked;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        benchmark::DoNotOptimize(setup.lastLength);
    }
    state.counters["rows"] = double(state.range(0));
    state.counters["attributes"] = Attributes;
    state.counters["reports"] = setup.reports;
}
BENCHMARK(BM_QueryPanelTick)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_QueryPanelSelectAllIDs(benchmark::State& state)
{
    // The key box lists 5,000 categories: unticking and ticking them all re-reads every check mark.
    TPanelSetup setup(int(state.range(0)));
    TfrmFilterBox* key = setup.panel.Boxes()[0];
    bool all = true;
    for (auto _ : state) {
        all = !all;
        (all ? TFilterBoxTestAccess::CheckAllButton(*key) : TFilterBoxTestAccess::UncheckAllButton(*key))
            ->click();
        benchmark::DoNotOptimize(setup.lastLength);
    }
    state.counters["rows"] = double(state.range(0));
    state.counters["attributes"] = Attributes;
}
BENCHMARK(BM_QueryPanelSelectAllIDs)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_QueryPanelInit(benchmark::State& state)
{
    // The map being built again: new columns handed to three boxes, then one evaluation.
    TPanelSetup setup(int(state.range(0)));
    for (auto _ : state) {
        (void)setup.panel.Init(*setup.subjects, [](const QString&, const QString&) {}); // as in the setup
    }
    state.counters["rows"] = double(state.range(0));
    state.counters["attributes"] = Attributes;
}
BENCHMARK(BM_QueryPanelInit)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
