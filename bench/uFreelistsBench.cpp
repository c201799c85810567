// SPDX-License-Identifier: MIT
// Loading and processing a free-list study of 10,000 respondents naming 50 items each.
#include "core/uFreelists.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

/// Writes a seeded study in the data language: items drawn with a skewed popularity, lists without repeats,
/// item spellings in varying case.
QString WriteStudy(const QString& folder, int respondents, int items, int listLength)
{
    // The fixed seed makes every run write the same study, so timings of different runs compare.
    std::mt19937 random(12345);
    std::vector<double> weights(items);
    for (int item = 0; item < items; ++item) {
        // Item k weighs 1 / (1 + 0.05k): item 0 weighs 1, item 20 weighs 0.5 and item 100 weighs
        // 1/6, so low numbers are named far more often.
        weights[item] = 1.0 / (1.0 + item * 0.05);
    }
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    QByteArray text = "*title\r\nGenerated study\r\n\r\n*respondent data\r\nID\tSex\r\n";
    for (int respondent = 0; respondent < respondents; ++respondent) {
        // Odd-numbered respondents are written as F and even-numbered ones as M.
        text += QStringLiteral("R%1\t%2\r\n").arg(respondent).arg(respondent % 2 ? "F" : "M").toUtf8();
    }
    text += "\r\n*freelists\r\n";
    for (int respondent = 0; respondent < respondents; ++respondent) {
        text += QStringLiteral("respondent R%1\r\n").arg(respondent).toUtf8();
        // The flags start afresh for each respondent, so an item appears at most once within a
        // list but can appear in many lists.
        std::vector<char> named(items, 0);
        // The place advances only when the drawn item is new, and a repeat is drawn again. A
        // listLength above items would leave no new item to draw.
        for (int place = 0; place < listLength;) {
            const int item = pick(random);
            if (named[item]) {
                continue;
            }
            named[item] = 1;
            ++place;
            // Respondents 0, 7, 14 and so on write "Item", and the others write "item". The same
            // item therefore appears in both spellings.
            text += (respondent % 7 == 0 ? QStringLiteral("Item %1\r\n") : QStringLiteral("item %1\r\n"))
                        .arg(item)
                        .toUtf8();
        }
        // A blank line ends the respondent's list.
        text += "\r\n";
    }
    const QString path = folder + QStringLiteral("/study.txt");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text);
    }
    return path;
}

void BM_FreelistsLoadAndProcess(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    const int items = static_cast<int>(state.range(1));
    // The folder and the study in it last until the function returns, after every iteration has
    // run.
    QTemporaryDir folder;
    const QString path = WriteStudy(folder.path(), respondents, items, 50);
    // Each iteration builds a fresh object, so the timing covers loading, both builds and
    // processing together.
    for (auto _ : state) {
        TFreelistsObject data;
        if (!data.LoadFromFile(path).ok()) {
            state.SkipWithError("the study does not load");
            break;
        }
        data.BuildItemList();
        data.BuildPositionMatrix();
        if (data.Process({}, {}, flsAll).code() != 0) {
            state.SkipWithError("the study does not process");
            break;
        }
        // Using the result keeps the compiler from dropping the work as unused.
        benchmark::DoNotOptimize(data.ItemStats.RowCount());
    }
    state.SetLabel(QStringLiteral("%1 respondents x %2 items, %3 mentions")
                       .arg(respondents)
                       .arg(items)
                       .arg(respondents * 50)
                       .toStdString());
}

void BM_FreelistsProcess(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    const int items = static_cast<int>(state.range(1));
    QTemporaryDir folder;
    // The study is loaded once, outside the loop, so only Process is timed.
    TFreelistsObject data;
    if (!data.LoadFromFile(WriteStudy(folder.path(), respondents, items, 50)).ok()) {
        state.SkipWithError("the study does not load");
        return;
    }
    data.BuildItemList();
    for (auto _ : state) {
        if (data.Process({}, {}, flsAll).code() != 0) {
            state.SkipWithError("the study does not process");
            break;
        }
        benchmark::DoNotOptimize(data.RespStats.RowCount());
    }
    // The mention count is respondents times the fixed list length of 50: 10,000 × 50 gives
    // 500,000.
    state.SetLabel(QStringLiteral("%1 respondents x %2 items, %3 mentions")
                       .arg(respondents)
                       .arg(items)
                       .arg(respondents * 50)
                       .toStdString());
}

} // namespace

BENCHMARK(BM_FreelistsLoadAndProcess)->Args({10000, 300})->Unit(benchmark::kMillisecond);
// The same respondents with 300 items and with 1000 items show how processing scales with the
// number of items.
BENCHMARK(BM_FreelistsProcess)->Args({10000, 300})->Args({10000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
