// SPDX-License-Identifier: MIT
// Free-list statistics on large studies: 10,000 respondents naming 50 items each.
#include "core/uFreelistsStats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

/// A seeded study: items drawn with a skewed popularity, each list without repeats.
struct TFreelistStudy
{
    // Seed 12345 makes the study identical on every run. Items are named "item0" onwards and
    // respondents "R0" onwards, with every item and respondent enabled.
    TFreelistStudy(int respondents, int items, int listLength)
    {
        std::mt19937 random(12345);
        for (int item = 0; item < items; ++item) {
            input.ItemIds << QStringLiteral("item%1").arg(item);
        }
        input.ItemEnabled.assign(items, true);
        input.ItemPlaces.resize(items);
        std::vector<double> weights(items);
        for (int item = 0; item < items; ++item) {
            // Weights fall with the index. Item 0 has 1, item 20 has 0.5, item 300 has 1/16, so
            // the low-numbered items are drawn most often.
            weights[item] = 1.0 / (1.0 + item * 0.05);
        }
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        for (int respondent = 0; respondent < respondents; ++respondent) {
            input.RespondentIds << QStringLiteral("R%1").arg(respondent);
            sex << (respondent % 2 ? QStringLiteral("F") : QStringLiteral("M"));
            region << QStringLiteral("region%1").arg(respondent % 5);
            std::vector<char> named(items, 0);
            int place = 0;
            // A repeated draw is discarded and drawn again, so listLength must not exceed items or
            // the loop never ends. Places run from 1 to listLength because place is incremented
            // before it is stored.
            while (place < listLength) {
                const int item = pick(random);
                if (named[item]) {
                    continue;
                }
                named[item] = 1;
                input.ItemPlaces[item].emplace_back(respondent, ++place);
            }
            input.ListLength.push_back(listLength);
        }
        input.RespondentEnabled.assign(respondents, true);
        // The lambda holds this and reads the sex and region members, so the study must stay in
        // place while input is used. Any variable other than "Sex" is answered with the region.
        input.RespondentValue = [this](int respondent, const QString& variable) {
            return variable == QStringLiteral("Sex") ? sex[respondent] : region[respondent];
        };
        // Twenty folders take every twentieth item: folder k holds the items k, k+20, k+40 and so
        // on. With 300 items each folder holds 15.
        for (int folder = 0; folder < 20; ++folder) {
            TCategoryFolder category{QStringLiteral("folder%1").arg(folder), {}};
            for (int item = folder; item < items; item += 20) {
                category.Items << input.ItemIds[item];
            }
            categories.push_back(category);
        }
        // Sex gets F and M here and Region gets region0 to region4 below, which gives the seven
        // values named in the label.
        groups = {
            TGroupVariable{QStringLiteral("Sex"), {{QStringLiteral("F"), true}, {QStringLiteral("M"), true}}},
            TGroupVariable{QStringLiteral("Region"), {}}};
        for (int value = 0; value < 5; ++value) {
            groups[1].Values.emplace_back(QStringLiteral("region%1").arg(value), true);
        }
    }
    TFreelistStatsInput input;
    QStringList sex, region;
    std::vector<TCategoryFolder> categories;
    std::vector<TGroupVariable> groups;
};

void BM_FreelistReports(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    const int items = static_cast<int>(state.range(1));
    TFreelistStudy study(respondents, items, 50);
    for (auto _ : state) {
        // The stats object is built inside the loop, so its construction is timed along with both
        // reports. Empty group and category lists give the plain item report.
        TFreelistStats stats(study.input);
        benchmark::DoNotOptimize(stats.ItemReport({}, {}, flsAll));
        benchmark::DoNotOptimize(stats.RespondentReport());
    }
    state.SetLabel(QStringLiteral("%1 respondents x %2 items, %3 mentions")
                       .arg(respondents)
                       .arg(items)
                       .arg(respondents * 50)
                       .toStdString());
}

void BM_FreelistReportsWithCategoriesAndGroups(benchmark::State& state)
{
    const int respondents = static_cast<int>(state.range(0));
    const int items = static_cast<int>(state.range(1));
    TFreelistStudy study(respondents, items, 50);
    for (auto _ : state) {
        TFreelistStats stats(study.input);
        // This is the same work as the plain reports, but the item report also runs over the 7
        // group values and 20 category folders.
        benchmark::DoNotOptimize(stats.ItemReport(study.groups, study.categories, flsAll));
        benchmark::DoNotOptimize(stats.RespondentReport());
    }
    state.SetLabel(QStringLiteral("%1 respondents x %2 items, 20 categories, 7 groups")
                       .arg(respondents)
                       .arg(items)
                       .toStdString());
}

} // namespace

// Each case has 10,000 respondents naming 50 items, which is 500,000 mentions, drawn from 300 or
// 1,000 items.
BENCHMARK(BM_FreelistReports)->Args({10000, 300})->Args({10000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreelistReportsWithCategoriesAndGroups)->Args({10000, 300})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
