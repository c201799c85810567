// SPDX-License-Identifier: MIT
// The free-list study: each respondent's list, the item table built from the lists, the respondent-by-item
// position matrix, the reports and the spelling map of re-coding.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uFreelistsStats.h"
#include "core/uTStringMatrix.h"
#include "core/utmat.h"

#include <QString>
#include <QStringList>

#include <vector>

/// \brief One respondent's free list: the current spellings in the order named (repeats stay) and the
/// spellings as read, which never change after reading.
class TRespFreelist
{
public:
    /// Appends each line to Items and to ItemsAsRead.
    void AddItems(const QStringList& lines);
    /// Items becomes a copy of ItemsAsRead.
    void ResetToItemsAsRead() { Items = ItemsAsRead; }

    QString ID;
    QStringList Items;
    QStringList ItemsAsRead;
};

/// \brief The free lists of a study in the order read or added, and the section's label line.
class TFreelists
{
public:
    void Clear();
    void Add(TRespFreelist list) { Lists.push_back(std::move(list)); }
    int Count() const { return static_cast<int>(Lists.size()); }

    QString Label;
    std::vector<TRespFreelist> Lists;
};

/// An item of a list as a list line carries it: an item written in double quotes (a keyword, "#" or "*"
/// first) loses any double quote of its own, which the pair would not enclose; the log says so.
QString ReadListItem(const QString& item);

/// \brief The data object of the free-list workbench.
///
/// After a load the item table holds one enabled row per distinct spelling as read (case ignored, the
/// spelling met first shown), sorted without regard to case. The position matrix has one row per respondent
/// row and one column per item row (1-based): the place of the item's last mention in that respondent's
/// list, 0 when not named. Lists are paired with respondent rows by ID without regard to case, and columns
/// with item rows by ID, so edited or re-sorted tables never shift a value onto another subject.
class TFreelistsObject : public TDLObject
{
public:
    TFreelistsObject() = default;

    /// Title "No title", items, respondents and lists emptied, position matrix 0 x 0; Sections stay.
    void Clear();
    /// Copies title, sections, both subject sets, the lists, the position matrix and the spelling map (not
    /// the progress callback or the reports).
    void Assign(const TFreelistsObject& source);

    bool ScanSections(const QString& fileName) override;
    /// As for any study, except for an item table that is no more than the lists' spellings (one key column,
    /// as BuildItemList makes it): the lists say it all, and spellings of several words could not be
    /// written as item IDs, so it is built again from the lists when read.
    bool WritesItemData() const override;
    /// Logs "Loading objects" and reads every section into a fresh object; on success it replaces this
    /// one's content, on failure this object is left as it was.
    TStatus LoadFromFile(const QString& fileName) override;
    /// Logs "Adding freelists data from file %s" and reads the chosen sections into a copy; only when that
    /// succeeds does the copy, with the item table rebuilt (enabled flags kept by ID, as are those of the
    /// respondents already there), replace this content. A row holding more values than its section's
    /// header names fails the add (CheckAddedRowsFit) and changes nothing.
    TStatus AddFromFile(const QString& fileName, TDLSections sections) override;

    /// The base item and respondent check, then CheckFreelists.
    TStatus CheckIntegrity();
    /// -115 no list, -116 empty ID, -17 ID not a respondent, -118 list without items, -120 an ID twice; the
    /// detail names the list.
    TStatus CheckFreelists();
    /// -123 when no respondent row is enabled, else -122 when no item row is enabled, else 0.
    int CheckEnabledCounts() const;

    /// Appends the "*freelists" section. Item lines that would read back as something else (a keyword line,
    /// a dropped "#", the end of the section) are written in double quotes.
    void WriteFreelistsSection(QStringList& lines) const;
    /// Every spelling as read of every list, sorted without regard to case, case duplicates dropped (the
    /// first met stays).
    QStringList GetDistinctItemsAsRead() const;
    /// Rebuilds the item table from the spellings as read; false (empty table) without lists.
    bool BuildItemList();
    /// The list whose ID equals the text without regard to case, or null.
    const TRespFreelist* FindList(const QString& id) const;
    /// Rebuilds the position matrix; false (0 x 0) without respondent rows or items. Logs "Updating item
    /// Position Matrix". Cost O(mentions + rows).
    bool BuildPositionMatrix();
    /// Cell of the position matrix for 0-based rows; 0 outside the matrix.
    int Position(int respondentRow, int itemRow) const;

    /// SpellingMap := every current item ID mapped to itself (the re-coding dialog's start).
    void PrepareSpellingMap();
    /// SpellingMap := every distinct spelling as read mapped to itself (the dialog's Reset).
    void ResetSpellingMap();
    /// Maps each spelling, and every spelling already mapped onto it, to the target.
    void MapSpellings(const QStringList& spellings, const QString& target);
    /// Re-codes every list through SpellingMap and rebuilds the item table (attributes and enabled flags
    /// are not kept). A map equal to the identity over the spellings as read resets the lists; a map built
    /// from the spellings as read is applied to the lists as read. Spellings are looked up exactly, then
    /// without regard to case; a spelling with no row at all is dropped from the lists.
    void ApplySpellingMap();

    /// Logs "Processing freelists data", checks the data and rebuilds the position matrix, then builds both
    /// reports (logging "Processing item frequences" and "Processing respondent frequences"). Returns the
    /// first failure.
    TStatus Process(const std::vector<TGroupVariable>& groups, const std::vector<TCategoryFolder>& categories,
                    int statistics);
    /// Rebuilds ItemStats from the current position matrix; -123 or -122 leave it empty.
    int BuildItemReport(const std::vector<TGroupVariable>& groups,
                        const std::vector<TCategoryFolder>& categories, int statistics);
    /// Rebuilds RespStats from the current position matrix; -123 or -122 leave it empty.
    int BuildRespondentReport();
    /// Frequency, average rank and salience of an item row over all enabled respondents.
    TFreelistValues ItemStatistics(int itemRow) const;
    /// One statistic (0 frequency, 1 average rank, 2 salience) of an item row over a group (an empty
    /// variable: all enabled respondents).
    float ItemStatistic(int itemRow, const QString& variable, int statistic, const QString& value) const;
    /// The statistics of a category given by its item texts, over a group.
    TFreelistValues CategoryStatistics(const QStringList& items, const QString& variable,
                                       const QString& value) const;
    float CategoryStatistic(const QStringList& items, const QString& variable, int statistic,
                            const QString& value) const;
    /// What the statistics engine reads, taken from the position matrix, the lists and the enabled flags.
    TFreelistStatsInput StatsInput() const;

    /// Progress of the reports (text, current, total); unassigned by default.
    TFreelistProgress OnProgress;
    TFreelists Freelists;
    timat PositionMatrix;
    TStringMatrix ItemStats;
    TStringMatrix RespStats;
    /// Column 0 a spelling as it now stands in the lists, column 1 the spelling that replaces it.
    TStringMatrix SpellingMap;

private:
    int BuildItemReport(const TFreelistStatsInput& input, const std::vector<TGroupVariable>& groups,
                        const std::vector<TCategoryFolder>& categories, int statistics);
    int BuildRespondentReport(const TFreelistStatsInput& input);
    /// Index of the first list per case-folded ID.
    QHash<QString, int> ListIndex() const;

    /// The map was last built from the spellings as read, so it applies to the lists as read.
    bool m_spellingMapFromAsRead = false;
};
