// SPDX-License-Identifier: MIT
#include "core/uFreelistsStats.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One column of the item report: the overall column when Variable is empty, otherwise the
// respondents whose cell in Variable equals Value.
struct TGroupColumn
{
    QString Variable; ///< empty for the overall column
    QString Value;
};

// Builds the report columns: the overall column always comes first, followed by each checked value
// in the order of variables and then of their values. The result therefore has more than one entry
// exactly when some value is checked. For example, "Sex" with M checked and F unchecked gives
// {overall, (Sex, M)}.
std::vector<TGroupColumn> GroupColumns(const std::vector<TGroupVariable>& groups)
{
    std::vector<TGroupColumn> columns{{QString(), QString()}};
    for (const TGroupVariable& variable : groups) {
        for (const auto& [value, checked] : variable.Values) {
            if (checked) {
                columns.push_back({variable.Name, value});
            }
        }
    }
    return columns;
}

} // namespace

// Formats into a fixed 64-byte buffer, so any longer output is cut off, and reads the bytes as
// Latin-1.
QString FormatNumber(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

// The padding loop only matters when the "%4.1f" output is shorter than five characters. For
// example, 5.0 becomes " 5.0" and then "  5.0", while 100.0 stays "100.0".
QString FormatFrequency(float value)
{
    // "%4.1f" then padded to at least five characters; the same as "%5.1f".
    QString text = FormatNumber("%4.1f", value);
    while (text.size() < 5) {
        text.prepend(u' ');
    }
    return text;
}

QString FormatAverageRank(float value)
{
    return FormatNumber("%5.2f", value);
}

QString FormatSalience(float value)
{
    return FormatNumber("%6.3f", value);
}

// m_input is held by reference, so the input must outlive this object. The stable sort keeps items
// whose IDs fold equal in row order, so FindItem's lower_bound returns the lowest such row.
TFreelistStats::TFreelistStats(const TFreelistStatsInput& input) : m_input(input)
{
    m_itemIndex.reserve(input.ItemIds.size());
    for (int item = 0; item < input.ItemIds.size(); ++item) {
        m_itemIndex.emplace_back(input.ItemIds[item].toCaseFolded(), item);
    }
    std::stable_sort(m_itemIndex.begin(), m_itemIndex.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Binary search over the case-folded keys, so "Apple" and "APPLE" find the same row.
int TFreelistStats::FindItem(const QString& text) const
{
    const QString key = text.toCaseFolded();
    auto found = std::lower_bound(m_itemIndex.begin(), m_itemIndex.end(), key,
                                  [](const auto& entry, const QString& k) { return entry.first < k; });
    return (found != m_itemIndex.end() && found->first == key) ? found->second : -1;
}

// Gives one flag per respondent row, and a disabled respondent is always 0. With a non-empty
// variable and no RespondentValue function set, every flag stays 0.
std::vector<char> TFreelistStats::RespondentSet(const QString& variable, const QString& value) const
{
    const int respondents = static_cast<int>(m_input.RespondentEnabled.size());
    std::vector<char> set(respondents, 0);
    for (int respondent = 0; respondent < respondents; ++respondent) {
        if (!m_input.RespondentEnabled[respondent]) {
            continue;
        }
        if (variable.isEmpty()) {
            set[respondent] = 1;
        } else if (m_input.RespondentValue) {
            // Values are offered without regard to case, so membership ignores case too.
            set[respondent] =
                m_input.RespondentValue(respondent, variable).compare(value, Qt::CaseInsensitive) == 0;
        }
    }
    return set;
}

// n counts the members of the set. m, d and s add up only the places of members with place > 0,
// and rows outside the set are skipped. Example: n = 4, two members name the item at places 1 and
// 3 in lists of length 3. Then m = 2, d = 4 and s = 3/3 + 1/3, giving Frequency 50.0, AverageRank
// 2.0 and Salience 0.333.
TFreelistValues TFreelistStats::Summarise(const std::vector<char>& set,
                                          const std::vector<std::pair<int, int>>& places) const
{
    TFreelistValues values;
    const int n = static_cast<int>(std::count(set.begin(), set.end(), 1));
    // An empty set returns all zeros before any division by n.
    if (n == 0) {
        return values;
    }
    int m = 0;
    float d = 0;
    float s = 0;
    for (const auto& [respondent, place] : places) {
        if (respondent < 0 || respondent >= static_cast<int>(set.size()) || !set[respondent] || place <= 0) {
            continue;
        }
        ++m;
        d += static_cast<float>(place);
        // A list length of 0 or less still counts toward m and d but adds nothing to the salience
        // sum.
        const int length = m_input.ListLength[respondent];
        if (length > 0) {
            s += static_cast<float>(length - place + 1) / static_cast<float>(length);
        }
    }
    values.Frequency = 100.0f * static_cast<float>(m) / static_cast<float>(n);
    values.AverageRank = m > 0 ? d / static_cast<float>(m) : 0.0f;
    values.Salience = s / static_cast<float>(n);
    return values;
}

// ItemEnabled is indexed by the same item row as ItemPlaces. An item row that is out of range or
// disabled, or having no respondents at all, yields zeros.
TFreelistValues TFreelistStats::ItemValues(int item, const QString& variable, const QString& value) const
{
    if (item < 0 || item >= static_cast<int>(m_input.ItemPlaces.size()) || !m_input.ItemEnabled[item] ||
        m_input.RespondentEnabled.empty()) {
        return {};
    }
    return Summarise(RespondentSet(variable, value), m_input.ItemPlaces[item]);
}

// Later items never overwrite a place already set. For example, in folder [A, B], a respondent who
// named B at 1 and A at 4 gets place 4, because A comes first. Texts that are not found and
// disabled items are skipped. The result lists respondents in ascending row order.
std::vector<std::pair<int, int>> TFreelistStats::CategoryPlaces(const QStringList& items) const
{
    // The first enabled item in folder order that a respondent named gives the category's place.
    std::vector<int> place(m_input.RespondentEnabled.size(), 0);
    for (const QString& text : items) {
        const int item = FindItem(text);
        if (item < 0 || !m_input.ItemEnabled[item]) {
            continue;
        }
        for (const auto& [respondent, itemPlace] : m_input.ItemPlaces[item]) {
            if (respondent >= 0 && respondent < static_cast<int>(place.size()) && place[respondent] == 0) {
                place[respondent] = itemPlace;
            }
        }
    }
    std::vector<std::pair<int, int>> places;
    for (int respondent = 0; respondent < static_cast<int>(place.size()); ++respondent) {
        if (place[respondent] > 0) {
            places.emplace_back(respondent, place[respondent]);
        }
    }
    return places;
}

TFreelistValues TFreelistStats::CategoryValues(const QStringList& items, const QString& variable,
                                               const QString& value) const
{
    if (items.isEmpty() || m_input.RespondentEnabled.empty()) {
        return {};
    }
    return Summarise(RespondentSet(variable, value), CategoryPlaces(items));
}

// Without checked groups, all three statistics are reported whatever is asked.
TFreelistReport TFreelistStats::ItemReport(const std::vector<TGroupVariable>& groups,
                                           const std::vector<TCategoryFolder>& categories, int statistics,
                                           const TFreelistProgress& progress) const
{
    TFreelistReport report;
    const std::vector<TGroupColumn> columns = GroupColumns(groups);
    const bool useGroups = columns.size() > 1;
    if (!useGroups) {
        statistics = flsAll;
    } else if ((statistics & flsAll) == 0) {
        statistics = flsFrequency;
    }
    // If every folder is empty, the report is the plain item list with no Category column.
    bool useCategories = false;
    for (const TCategoryFolder& folder : categories) {
        useCategories = useCategories || !folder.Items.isEmpty();
    }

    if (useCategories) {
        report.Header << QStringLiteral("Category");
    }
    report.Header << QStringLiteral("Item");
    struct TStatisticColumns
    {
        int Bit;
        const char* Plain;
        const char* Overall;
        const char* Suffix;
    };
    // Header order is statistic-major, then column. For example, Frequency plus Salience with
    // checked values M and F gives OVERALL_FREQUENCY (%), M_Frequency, F_Frequency,
    // OVERALL_SALIENCE, M_Salience, F_Salience.
    static const TStatisticColumns statisticColumns[] = {
        {flsFrequency, "Frequency (%)", "OVERALL_FREQUENCY (%)", "_Frequency"},
        {flsAverageRank, "Average Rank", "OVERALL_AVG.RANK", "_Avg.Rank"},
        {flsSalience, "Salience", "OVERALL_SALIENCE", "_Salience"},
    };
    for (const TStatisticColumns& statistic : statisticColumns) {
        if ((statistics & statistic.Bit) == 0) {
            continue;
        }
        if (!useGroups) {
            report.Header << QString::fromLatin1(statistic.Plain);
            continue;
        }
        report.Header << QString::fromLatin1(statistic.Overall);
        for (size_t column = 1; column < columns.size(); ++column) {
            report.Header << columns[column].Value + QString::fromLatin1(statistic.Suffix);
        }
    }

    // Respondent sets are computed once per group column and reused for every item and category.
    std::vector<std::vector<char>> sets;
    for (const TGroupColumn& column : columns) {
        sets.push_back(RespondentSet(column.Variable, column.Value));
    }
    // Computes each column's values once, then emits cells statistic by statistic so that they
    // line up with the header order above.
    auto valueCells = [&](auto&& valuesFor) {
        std::vector<TFreelistValues> perColumn;
        for (const auto& set : sets) {
            perColumn.push_back(valuesFor(set));
        }
        QStringList cells;
        if (statistics & flsFrequency) {
            for (const TFreelistValues& values : perColumn) {
                cells << FormatFrequency(values.Frequency);
            }
        }
        if (statistics & flsAverageRank) {
            for (const TFreelistValues& values : perColumn) {
                cells << FormatAverageRank(values.AverageRank);
            }
        }
        if (statistics & flsSalience) {
            for (const TFreelistValues& values : perColumn) {
                cells << FormatSalience(values.Salience);
            }
        }
        return cells;
    };
    const bool noRespondents = m_input.RespondentEnabled.empty();
    // A disabled item still gets formatted zero cells, not empty ones.
    auto itemCells = [&](int item) {
        return valueCells([&](const std::vector<char>& set) {
            if (item < 0 || !m_input.ItemEnabled[item] || noRespondents) {
                return TFreelistValues{};
            }
            return Summarise(set, m_input.ItemPlaces[item]);
        });
    };
    // Clamping keeps the current count within the total the callback promises.
    auto report_progress = [&](int current, int total) {
        if (progress) {
            progress(QStringLiteral("Processing items: "), std::clamp(current, 0, total), total);
        }
    };

    const int itemCount = static_cast<int>(m_input.ItemIds.size());
    // One row per item row in ID order, disabled items included.
    if (!useCategories) {
        for (int item = 0; item < itemCount; ++item) {
            report.Rows.push_back(QStringList{m_input.ItemIds[item]} + itemCells(item));
            report_progress(item + 1, itemCount);
        }
        return report;
    }

    // Progress counts one step for each folder's summary row plus one for each item text in it.
    int total = 0;
    for (const TCategoryFolder& folder : categories) {
        total += 1 + static_cast<int>(folder.Items.size());
    }
    int current = 0;
    const int width = static_cast<int>(report.Header.size());
    // For each folder: a blank row of header width as a separator, then the summary row with the
    // upper-cased name in both the Category and Item columns, then one row per item text.
    for (const TCategoryFolder& folder : categories) {
        const QString upper = folder.Name.toUpper();
        report.Rows.push_back(QStringList());
        for (int cell = 0; cell < width; ++cell) {
            report.Rows.back() << QString();
        }
        const std::vector<std::pair<int, int>> places = noRespondents || folder.Items.isEmpty()
                                                            ? std::vector<std::pair<int, int>>{}
                                                            : CategoryPlaces(folder.Items);
        report.Rows.push_back(QStringList{upper, upper} + valueCells([&](const std::vector<char>& set) {
                                  return Summarise(set, places);
                              }));
        report_progress(++current, total);
        for (const QString& text : folder.Items) {
            QStringList row{upper, text};
            // An item text that matches no item gets empty cells padded to the header width.
            const int item = FindItem(text);
            if (item >= 0) {
                row += itemCells(item);
            } else {
                while (row.size() < width) {
                    row << QString();
                }
            }
            report.Rows.push_back(row);
            report_progress(++current, total);
        }
        // Reports the same count again after the folder, so an empty folder still sends a progress
        // call.
        report_progress(current, total);
    }
    return report;
}

TFreelistReport TFreelistStats::RespondentReport(const TFreelistProgress& progress) const
{
    TFreelistReport report;
    report.Header << QStringLiteral("Respondent") << QStringLiteral("Length of List")
                  << QStringLiteral("Frequency Sum") << QStringLiteral("Avg. Frequency (%)");
    const int respondents = static_cast<int>(m_input.RespondentIds.size());
    // n, the number of enabled respondents, is the denominator of every row's frequency sum.
    int n = 0;
    for (int respondent = 0; respondent < respondents; ++respondent) {
        n += m_input.RespondentEnabled[respondent] ? 1 : 0;
    }
    // m(c), the number of enabled respondents who named item c, is counted once and shared by every row.
    std::vector<double> sum(respondents, 0.0);
    // For each enabled item, every respondent who named it gains the count of enabled namers.
    // Disabled respondents also gain it, but their sum is forced to 0 below. Example: an item
    // named by 3 enabled respondents adds 3 to each of their sums; with n = 10, that is 30.0
    // points of frequency sum.
    for (size_t item = 0; item < m_input.ItemPlaces.size(); ++item) {
        if (!m_input.ItemEnabled[item]) {
            continue;
        }
        int named = 0;
        for (const auto& [respondent, place] : m_input.ItemPlaces[item]) {
            named += (place > 0 && respondent < respondents && m_input.RespondentEnabled[respondent]) ? 1 : 0;
        }
        for (const auto& [respondent, place] : m_input.ItemPlaces[item]) {
            if (place > 0 && respondent < respondents) {
                sum[respondent] += named;
            }
        }
    }
    for (int respondent = 0; respondent < respondents; ++respondent) {
        QStringList row{m_input.RespondentIds[respondent]};
        const int length = m_input.ListLength[respondent];
        // A respondent without a list (length -1) gets three empty cells.
        if (length < 0) {
            row << QString() << QString() << QString();
        } else {
            float frequencySum = 0;
            if (m_input.RespondentEnabled[respondent] && n > 0) {
                frequencySum = 100.0f * static_cast<float>(sum[respondent]) / static_cast<float>(n);
            }
            // The length is printed as a float with one decimal, so 7 becomes " 7.0". A frequency
            // sum of 30.0 over a length of 3 gives an average of "10.00".
            row << FormatNumber("%4.1f", static_cast<float>(length)) << FormatNumber("%4.1f", frequencySum);
            // An empty list has no average; its cell stays empty.
            row << (length > 0 ? FormatNumber("%5.2f", frequencySum / static_cast<float>(length))
                               : QString());
        }
        report.Rows.push_back(row);
        if (progress) {
            progress(QStringLiteral("Processing respondents: "), respondent + 1, respondents);
        }
    }
    return report;
}

// Whitespace-only cells get rank 0 but keep their original text, so they compare among themselves
// by characters.
TReportCellKey ReportCellKey(const QString& text)
{
    TReportCellKey key;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        key.Text = text; // blank cells still order by their characters among themselves
        return key;
    }
    bool ok = false;
    // Parses the trimmed text in the C locale. Infinities and NaN fail the finite check and fall
    // through to rank 2 as text.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (ok && std::isfinite(value)) {
        key.Rank = 1;
        key.Value = value;
        return key;
    }
    key.Rank = 2;
    key.Text = text;
    return key;
}

int CompareReportKeys(const TReportCellKey& a, const TReportCellKey& b)
{
    // Rank: 0 empty, 1 number, 2 other text; within a rank by value or by characters.
    if (a.Rank != b.Rank) {
        return a.Rank < b.Rank ? -1 : 1;
    }
    if (a.Rank == 1) {
        // Equal numbers compare as 0 even when their texts differ, such as "5" and "5.0".
        return a.Value < b.Value ? -1 : (b.Value < a.Value ? 1 : 0);
    }
    // QString::compare with its default case sensitivity, so "b" and "B" are not equal.
    return a.Text.compare(b.Text);
}

int CompareReportCells(const QString& a, const QString& b)
{
    return CompareReportKeys(ReportCellKey(a), ReportCellKey(b));
}
