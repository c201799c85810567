// SPDX-License-Identifier: MIT
// Frequency, average rank and Smith's salience of free-list items, overall, per category and per group.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

/// Statistics a report may hold: bits of a set.
enum TFreelistStatistic : int
{
    flsFrequency = 1,
    flsAverageRank = 2,
    flsSalience = 4,
    flsAll = 7,
};

/// \brief One respondent variable of the groups definition with its values and their check marks.
/// Only checked values form groups.
struct TGroupVariable
{
    QString Name;
    std::vector<std::pair<QString, bool>> Values; ///< value text and whether it is checked
};

/// \brief One category folder with the texts of the items filed under it, in folder order.
struct TCategoryFolder
{
    QString Name;
    QStringList Items;
};

/// \brief What the statistics read of a study, in a form that scans only what was named.
struct TFreelistStatsInput
{
    QStringList ItemIds;           ///< item rows in order (the position matrix's columns)
    std::vector<bool> ItemEnabled; ///< one per item row
    QStringList RespondentIds;     ///< respondent rows in order (key values)
    std::vector<bool> RespondentEnabled;
    /// Entries of each respondent's list, repeats included; -1 when the respondent has no list.
    std::vector<int> ListLength;
    /// Per item row: (respondent row, place) for every respondent who named it, place > 0, rows ascending.
    std::vector<std::vector<std::pair<int, int>>> ItemPlaces;
    /// Cell of a respondent row in a variable's column (variable found without regard to case); an empty
    /// text when the variable does not exist.
    std::function<QString(int respondent, const QString& variable)> RespondentValue;
};

/// Progress of a long run: text, current count, total (current never exceeds total).
using TFreelistProgress = std::function<void(const QString& text, int current, int total)>;

/// \brief A report: header names and rows of texts (an empty text is an empty cell).
struct TFreelistReport
{
    QStringList Header;
    std::vector<QStringList> Rows;
};

/// The three statistics of one item or category over one respondent set.
struct TFreelistValues
{
    float Frequency = 0;
    float AverageRank = 0;
    float Salience = 0;
};

/// \brief Statistics of the items over all enabled respondents and over each checked group.
///
/// For an item c over a respondent set of size N, with d the place at which respondent r named c and L(r)
/// the length of r's list (repeats included): M = #{r : d > 0}, D = sum d, S = sum over L(r) > 0 of
/// (L(r) - d + 1) / L(r); Frequency = 100 M / N, Average Rank = D / M, Salience = S / N (Smith 1993), each
/// 0 when its denominator is 0, computed in single precision. A disabled item gives 0 throughout.
/// A category's place for a respondent is the place of the first enabled item, in folder order, that the
/// respondent named. Group membership compares the value without regard to case.
/// Cost: O(mentions x groups) for the items, plus O(respondents) per category and group.
class TFreelistStats
{
public:
    explicit TFreelistStats(const TFreelistStatsInput& input);

    /// Statistics of item row `item` over the enabled respondents of a group (empty variable: all enabled).
    TFreelistValues ItemValues(int item, const QString& variable = QString(),
                               const QString& value = QString()) const;
    /// Statistics of a category given by its item texts, over a group (empty variable: all enabled).
    TFreelistValues CategoryValues(const QStringList& items, const QString& variable = QString(),
                                   const QString& value = QString()) const;

    /// The item report; `statistics` is used only when some group value is checked (0 counts as Frequency).
    TFreelistReport ItemReport(const std::vector<TGroupVariable>& groups,
                               const std::vector<TCategoryFolder>& categories, int statistics,
                               const TFreelistProgress& progress = {}) const;
    /// The respondent report: list length, the sum of the frequencies of the enabled items named (each once)
    /// and that sum over the length.
    TFreelistReport RespondentReport(const TFreelistProgress& progress = {}) const;

    /// Item row of an item text (equal without regard to case), or -1.
    int FindItem(const QString& text) const;

private:
    std::vector<char> RespondentSet(const QString& variable, const QString& value) const;
    TFreelistValues Summarise(const std::vector<char>& set,
                              const std::vector<std::pair<int, int>>& places) const;
    std::vector<std::pair<int, int>> CategoryPlaces(const QStringList& items) const;

    const TFreelistStatsInput& m_input;
    std::vector<std::pair<QString, int>> m_itemIndex; ///< case-folded ID, item row; sorted for lookup
};

/// Report formats: frequency "%4.1f" padded to five characters, average rank "%5.2f", salience "%6.3f".
QString FormatFrequency(float value);
QString FormatAverageRank(float value);
QString FormatSalience(float value);
/// printf-style formatting of one number in the C locale.
QString FormatNumber(const char* format, double value);

/// Order of two report cells for sorting a column: cells that both read as numbers (C locale, blanks
/// around ignored) compare by value, so " 80.0" < "140.0"; empty cells come before numbers and numbers before
/// other texts, which compare by their characters. Negative, zero or positive, like QString::compare.
int CompareReportCells(const QString& a, const QString& b);

/// \brief A report cell read once for sorting: its rank (0 empty, 1 number, 2 other text) and its value or
/// text, so a column of thousands of rows is parsed once instead of at every comparison.
struct TReportCellKey
{
    int Rank = 0;
    double Value = 0;
    QString Text;
};
TReportCellKey ReportCellKey(const QString& text);
/// The order CompareReportCells gives the two cells the keys were read from.
int CompareReportKeys(const TReportCellKey& a, const TReportCellKey& b);
