// SPDX-License-Identifier: MIT
#include "core/uFreelists.h"

#include "core/uAttributeFilter.h"

#include "core/uFreelistsReader.h"
#include "core/uLogSink.h"
#include "core/uStrings6.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

/// Keeps the first row given for a key.
void InsertFirst(QHash<QString, int>& index, const QString& key, int row)
{
    // Rows are inserted in ascending order, so a duplicate key keeps its lowest row.
    if (!index.contains(key)) {
        index.insert(key, row);
    }
}

/// Row of the first cell of the column per case-folded text.
QHash<QString, int> FoldedIndex(const QStringList& texts)
{
    QHash<QString, int> index;
    index.reserve(texts.size());
    // Example: ["Apple", "apple", "Pear"] gives {"apple": 0, "pear": 2}.
    for (int row = 0; row < texts.size(); ++row) {
        InsertFirst(index, texts[row].toCaseFolded(), row);
    }
    return index;
}

/// Item lines that the reader would take as something else, or trim (a blank first or last), are written in
/// double quotes.
bool ItemLineNeedsQuotes(const QString& item)
{
    static const QLatin1String keywords[] = {QLatin1String("resp"), QLatin1String("label")};
    // The keyword test ignores case. "Response" and "Labels" are quoted, and so are " x" and "x ".
    bool quote = item.startsWith(u'#') || item.startsWith(u'*');
    // The emptiness check guards front() and back(). An empty item is never quoted.
    quote =
        quote || (!item.isEmpty() && (BlankChars.Contains(item.front()) || BlankChars.Contains(item.back())));
    for (const QLatin1String& keyword : keywords) {
        quote = quote || item.startsWith(keyword, Qt::CaseInsensitive);
    }
    return quote;
}

QString ItemLine(const QString& item)
{
    return ItemLineNeedsQuotes(item) ? QLatin1Char('"') + item + QLatin1Char('"') : item;
}

/// Replaces the item table by one key column "ID" holding the texts, every row enabled.
void SetItemTable(TSubjects& items, const QStringList& ids)
{
    // Clear drops every earlier variable and row, so the key column "ID" ends up as the only
    // column.
    items.Clear();
    items.AddVariable(QStringLiteral("ID"), vkKey);
    TStringMatrix& data = items.EditData();
    data.AddCol(ids);
    data.SetAllRowsEnabled(true);
}

float PickStatistic(const TFreelistValues& values, int statistic)
{
    // 0 is frequency, 1 average rank and 2 salience. Any other number gives 0.
    switch (statistic) {
    case 0:
        return values.Frequency;
    case 1:
        return values.AverageRank;
    case 2:
        return values.Salience;
    default:
        return 0.0f;
    }
}

void FillReportTable(const TFreelistReport& report, TStringMatrix& table)
{
    // The header becomes the column names and each report row is added as it is.
    table.Clear();
    for (const QString& name : report.Header) {
        table.AddNamedCol(name);
    }
    for (const QStringList& row : report.Rows) {
        table.AddRow(row);
    }
}

} // namespace

QString ReadListItem(const QString& item)
{
    // An item with no quote, or one that would not need quotes when written, is kept as is.
    // Otherwise every quote is removed and the change is logged. For example, `resp"x"` becomes
    // `respx`.
    if (!item.contains(u'"') || !ItemLineNeedsQuotes(item)) {
        return item;
    }
    QString carried = item;
    carried.remove(u'"');
    LogValueNotCarried(item, carried);
    return carried;
}

void TRespFreelist::AddItems(const QStringList& lines)
{
    // Items is what re-coding later rewrites. ItemsAsRead keeps the spellings as read, so the
    // lists can be reset to them.
    Items += lines;
    ItemsAsRead += lines;
}

void TFreelists::Clear()
{
    Label.clear();
    Lists.clear();
}

// ---- loading ----------------------------------------------------------------------------------------------

void TFreelistsObject::Clear()
{
    TDLObject::Clear();
    Freelists.Clear();
    PositionMatrix.FreeData();
}

void TFreelistsObject::Assign(const TFreelistsObject& source)
{
    // Guards self-assignment, where FreeData would destroy the matrix before it was copied.
    if (&source == this) {
        return;
    }
    Sections = source.Sections;
    Title = source.Title;
    Items.Assign(source.Items);
    Respondents.Assign(source.Respondents);
    Freelists = source.Freelists;
    // An unallocated source matrix leaves this one freed rather than keeping stale cells.
    PositionMatrix.FreeData();
    if (source.PositionMatrix.IsAllocated()) {
        PositionMatrix.Assign(source.PositionMatrix);
    }
    SpellingMap.Assign(source.SpellingMap);
    m_spellingMapFromAsRead = source.m_spellingMapFromAsRead;
}

bool TFreelistsObject::ScanSections(const QString& fileName)
{
    TFreelistsReader reader(*this);
    return reader.ScanSections(fileName);
}

TStatus TFreelistsObject::LoadFromFile(const QString& fileName)
{
    LogLine(QStringLiteral("Loading objects"));
    // Reading into a fresh object means a failed read leaves this one unchanged. Sections are
    // copied first so they decide what gets read.
    TFreelistsObject fresh;
    fresh.Sections = Sections;
    TFreelistsReader reader(fresh);
    const TFreelistsReadResult result = reader.LoadFromFile(fileName);
    if (result == flrRead) {
        Assign(fresh);
        // Statistics tables describe the old data, so they are emptied after a successful load.
        ItemStats.Clear();
        RespStats.Clear();
    }
    return FreelistsStatus(result);
}

TStatus TFreelistsObject::AddFromFile(const QString& fileName, TDLSections sections)
{
    LogLine(QStringLiteral("Adding freelists data from file %1").arg(fileName));
    // All the work happens on a copy. Any failure returns before Assign, so this object is left as
    // it was.
    TFreelistsObject copy;
    copy.Assign(*this);
    // Reading an added respondent section builds the table again: the respondents already there keep the
    // flags the user left them.
    const QHash<QString, bool> respondentFlags = EnabledFlagsByID(copy.Respondents);
    TFreelistsReader reader(copy);
    if (const TFreelistsReadResult read = reader.ReadSections(fileName, sections); read != flrRead) {
        return FreelistsStatus(read);
    }
    TakeEnabledFlagsByID(copy.Respondents, respondentFlags);
    if (TStatus fits = copy.CheckAddedRowsFit(fileName); !fits) {
        return fits;
    }
    // Items that only the added lists name become items; the user's enabled flags follow their IDs.
    QSet<QString> disabled;
    // The disabled item IDs are recorded, case-folded, before BuildItemList replaces the table
    // with every row enabled.
    const int key = copy.Items.Variables().IndexOfKind(vkKey);
    for (int row = 0; key >= 0 && row < copy.Items.Data().RowCount(); ++row) {
        if (!copy.Items.IsEnabled(row)) {
            disabled.insert(copy.Items.Data().GetCell(key, row).toCaseFolded());
        }
    }
    // BuildItemList is false only when there are no lists; the item table is then left empty.
    if (copy.BuildItemList()) {
        for (int row = 0; row < copy.Items.Data().RowCount(); ++row) {
            // Column 0 is the key column "ID" that SetItemTable creates.
            if (disabled.contains(copy.Items.Data().GetCell(0, row).toCaseFolded())) {
                copy.Items.SetEnabled(row, false);
            }
        }
    }
    Assign(copy);
    return TStatus();
}

// ---- checks -----------------------------------------------------------------------------------------------

TStatus TFreelistsObject::CheckIntegrity()
{
    // The freelist checks run only once the general data checks have passed.
    if (TStatus checked = CheckData(); !checked) {
        return checked;
    }
    return CheckFreelists();
}

TStatus TFreelistsObject::CheckFreelists()
{
    if (Freelists.Count() == 0) {
        return FreelistsStatus(-115);
    }
    // A respondent row without an ID could not be written and read back as the same respondent.
    if (Respondents.GetIDs().contains(QString())) {
        return FreelistsStatus(-116);
    }
    for (const TRespFreelist& list : Freelists.Lists) {
        if (list.ID.isEmpty()) {
            return FreelistsStatus(-116);
        }
        // The key cell equals the ID or the ID in lower case.
        if (Respondents.IndexOfID(list.ID) < 0) {
            return FreelistsStatus(-17, list.ID);
        }
        if (list.Items.isEmpty()) {
            return FreelistsStatus(-118, QStringLiteral("Respondent \"%1\"").arg(list.ID));
        }
    }
    // IDs are compared case-folded, so "Ann" followed by "ann" fails and names "ann".
    QSet<QString> seen;
    for (const TRespFreelist& list : Freelists.Lists) {
        const QString folded = list.ID.toCaseFolded();
        if (seen.contains(folded)) {
            return FreelistsStatus(-120, list.ID);
        }
        seen.insert(folded);
    }
    return TStatus();
}

int TFreelistsObject::CheckEnabledCounts() const
{
    // Respondents are tested before items, so when both are empty the respondent code comes back.
    if (Respondents.Data().RowCount() == 0 || Respondents.EnabledCount() == 0) {
        return -123;
    }
    if (Items.Data().RowCount() == 0 || Items.EnabledCount() == 0) {
        return -122;
    }
    return 0;
}

// ---- lists, items and positions ---------------------------------------------------------------------------

void TFreelistsObject::WriteFreelistsSection(QStringList& lines) const
{
    lines.append(QStringLiteral("*freelists"));
    // The label line as read: it begins with "label", so it reads back as the label wherever it stands.
    if (!Freelists.Label.isEmpty()) {
        lines.append(Freelists.Label);
    }
    // Each list is written as a "respondent" line, one line per item and a blank line, and the
    // section ends with one more blank line.
    for (const TRespFreelist& list : Freelists.Lists) {
        lines.append(QStringLiteral("respondent ") + list.ID);
        for (const QString& item : list.Items) {
            lines.append(ItemLine(item));
        }
        lines.append(QString());
    }
    lines.append(QString());
}

bool TFreelistsObject::WritesItemData() const
{
    if (!TDLObject::WritesItemData()) {
        return false;
    }
    // The item table is written only when it differs from what reading the lists would rebuild:
    // one key column holding exactly the distinct spellings as read.
    return Items.VariableCount() != 1 || Items.Data().ColCount() != 1 ||
           Items.Data().GetCol(0) != GetDistinctItemsAsRead();
}

QStringList TFreelistsObject::GetDistinctItemsAsRead() const
{
    // The hashes keep the sorted list's inserts to one per distinct spelling; spellings met before are
    // recognised without folding their case again.
    QSet<QString> exact;
    QSet<QString> seen;
    TSortedStringList sorted;
    // For each case-folded form the first spelling met wins. "Dog", "dog" and "DOG" add only "Dog"
    // to the sorted list.
    for (const TRespFreelist& list : Freelists.Lists) {
        for (const QString& item : list.ItemsAsRead) {
            if (exact.contains(item)) {
                continue;
            }
            exact.insert(item);
            const QString folded = item.toCaseFolded();
            if (!seen.contains(folded)) {
                seen.insert(folded);
                sorted.Add(item);
            }
        }
    }
    return sorted.Items();
}

bool TFreelistsObject::BuildItemList()
{
    // The table is emptied first, so with no lists the items end up with no rows.
    Items.Clear();
    if (Freelists.Count() == 0) {
        return false;
    }
    SetItemTable(Items, GetDistinctItemsAsRead());
    return true;
}

QHash<QString, int> TFreelistsObject::ListIndex() const
{
    QHash<QString, int> index;
    index.reserve(Freelists.Count());
    for (int list = 0; list < Freelists.Count(); ++list) {
        // When IDs repeat in different case, the first list is kept.
        InsertFirst(index, Freelists.Lists[list].ID.toCaseFolded(), list);
    }
    return index;
}

const TRespFreelist* TFreelistsObject::FindList(const QString& id) const
{
    for (const TRespFreelist& list : Freelists.Lists) {
        // IDs match case-insensitively, and the first matching list is returned.
        if (list.ID.compare(id, Qt::CaseInsensitive) == 0) {
            return &list;
        }
    }
    return nullptr;
}

bool TFreelistsObject::BuildPositionMatrix()
{
    const QStringList itemIds = Items.GetIDs();
    const QStringList respondentIds = Respondents.GetIDs();
    // When either table is empty, the matrix is freed and false is returned.
    if (respondentIds.isEmpty() || itemIds.isEmpty()) {
        PositionMatrix.FreeData();
        return false;
    }
    LogLine(QStringLiteral("Updating item Position Matrix"));
    const int rows = static_cast<int>(respondentIds.size());
    const int cols = static_cast<int>(itemIds.size());
    // A matrix of the same shape is reused: only its cells are cleared.
    if (PositionMatrix.RowCapacity() != rows || PositionMatrix.ColCapacity() != cols) {
        PositionMatrix.FreeData();
        if (!PositionMatrix.Allocate(rows, cols, false)) {
            return false;
        }
    }
    PositionMatrix.SetRows(rows);
    PositionMatrix.SetCols(cols);
    PositionMatrix.FillZero();

    const QHash<QString, int> itemColumn = FoldedIndex(itemIds);
    // Spellings as written are remembered with their column (-1: no item), so each is folded only once.
    QHash<QString, int> spellingColumn;
    auto columnOf = [&](const QString& spelling) {
        const auto known = spellingColumn.constFind(spelling);
        if (known != spellingColumn.constEnd()) {
            return *known;
        }
        const int column = itemColumn.value(spelling.toCaseFolded(), -1);
        spellingColumn.insert(spelling, column);
        return column;
    };
    const QHash<QString, int> listIndex = ListIndex();
    for (int respondent = 0; respondent < rows; ++respondent) {
        // A respondent with no list keeps a row of zeros.
        const auto list = listIndex.constFind(respondentIds[respondent].toCaseFolded());
        if (list == listIndex.constEnd()) {
            continue;
        }
        // The matrix is used from index 1 in both directions, so respondent r and item i sit at
        // row r+1, cell i+1. Example: the list ["cat", "dog", "cat"] gives cat 3 and dog 2.
        int* cells = PositionMatrix.Row(respondent + 1);
        const QStringList& named = Freelists.Lists[*list].Items;
        // Later mentions overwrite earlier ones: the cell holds the place of the last mention.
        for (int place = 1; place <= named.size(); ++place) {
            const int item = columnOf(named[place - 1]);
            if (item >= 0) {
                cells[item + 1] = place;
            }
        }
    }
    return true;
}

int TFreelistsObject::Position(int respondentRow, int itemRow) const
{
    // Any index outside the used size or the capacity gives 0, the same as "not named".
    if (respondentRow < 0 || itemRow < 0 || respondentRow >= PositionMatrix.Rows() ||
        itemRow >= PositionMatrix.Cols() || respondentRow >= PositionMatrix.RowCapacity() ||
        itemRow >= PositionMatrix.ColCapacity()) {
        return 0;
    }
    return PositionMatrix.GetCell(respondentRow + 1, itemRow + 1);
}

// ---- re-coding --------------------------------------------------------------------------------------------

void TFreelistsObject::PrepareSpellingMap()
{
    // Each current item ID is mapped to itself, and the map is marked as not built from the
    // spellings as read.
    const QStringList ids = Items.GetIDs();
    SpellingMap.Clear();
    SpellingMap.AddCol(ids);
    SpellingMap.AddCol(ids);
    m_spellingMapFromAsRead = false;
}

void TFreelistsObject::ResetSpellingMap()
{
    // Each distinct spelling as read is mapped to itself, and the map is marked as built from
    // them.
    const QStringList spellings = GetDistinctItemsAsRead();
    SpellingMap.Clear();
    SpellingMap.AddCol(spellings);
    SpellingMap.AddCol(spellings);
    m_spellingMapFromAsRead = true;
}

void TFreelistsObject::MapSpellings(const QStringList& spellings, const QString& target)
{
    for (const QString& spelling : spellings) {
        // Spellings merged into this one earlier follow it to the new target.
        for (int row = 0; row < SpellingMap.RowCount(); ++row) {
            // Column 1 is the target. If "colour" was earlier mapped to "color", mapping "color"
            // to "hue" moves "colour" to "hue" as well.
            if (SpellingMap.GetCell(1, row) == spelling) {
                SpellingMap.SetCell(1, row, target);
            }
        }
        // An exact match in column 0 is tried first. Failing that, the first row that matches
        // case-insensitively is used. Only that one row is retargeted.
        int row = SpellingMap.FindInCol(spelling, 0);
        for (int other = 0; row < 0 && other < SpellingMap.RowCount(); ++other) {
            if (SpellingMap.GetCell(0, other).compare(spelling, Qt::CaseInsensitive) == 0) {
                row = other;
            }
        }
        if (row >= 0) {
            SpellingMap.SetCell(1, row, target);
        }
    }
}

void TFreelistsObject::ApplySpellingMap()
{
    const QStringList asRead = GetDistinctItemsAsRead();
    const int mapRows = SpellingMap.RowCount();

    // The map is an identity when its rows are the spellings as read, in order, each mapped to
    // itself. Then the lists are reset to those spellings and the items rebuilt from them.
    bool identity = mapRows == asRead.size();
    for (int row = 0; identity && row < mapRows; ++row) {
        const QString from = SpellingMap.GetCell(0, row);
        identity = from == SpellingMap.GetCell(1, row) && from == asRead[row];
    }
    if (identity) {
        for (TRespFreelist& list : Freelists.Lists) {
            list.ResetToItemsAsRead();
        }
        SetItemTable(Items, asRead);
        return;
    }

    QHash<QString, int> exact;
    QHash<QString, int> folded;
    for (int row = 0; row < mapRows; ++row) {
        const QString from = SpellingMap.GetCell(0, row);
        InsertFirst(exact, from, row);
        InsertFirst(folded, from.toCaseFolded(), row);
    }
    // A spelling is looked up exactly first, then by its case-folded form; -1 means it has no row.
    auto rowOf = [&](const QString& spelling) {
        auto found = exact.constFind(spelling);
        if (found != exact.constEnd()) {
            return *found;
        }
        found = folded.constFind(spelling.toCaseFolded());
        return found != folded.constEnd() ? *found : -1;
    };

    // A map built from the spellings as read (after the dialog's Reset) describes the lists as read: apply
    // it there, or the spellings re-coded earlier would have no row and vanish.
    bool fromAsRead = m_spellingMapFromAsRead;
    if (!fromAsRead) {
        bool coversCurrent = true;
        for (const TRespFreelist& list : Freelists.Lists) {
            for (const QString& item : list.Items) {
                coversCurrent = coversCurrent && rowOf(item) >= 0;
            }
        }
        bool coversAsRead = true;
        for (const QString& spelling : asRead) {
            coversAsRead = coversAsRead && rowOf(spelling) >= 0;
        }
        // A map not marked as built from the spellings as read is still applied to them when it
        // misses a current mention but covers every spelling as read.
        fromAsRead = !coversCurrent && coversAsRead;
    }

    QSet<QString> seen;
    TSortedStringList items;
    for (TRespFreelist& list : Freelists.Lists) {
        if (fromAsRead) {
            list.ResetToItemsAsRead();
        }
        QStringList recoded;
        recoded.reserve(list.Items.size());
        for (const QString& spelling : list.Items) {
            const int row = rowOf(spelling);
            if (row < 0) {
                continue; // no row: the spelling leaves the list
            }
            // A row that maps a spelling to itself leaves the mention as written (it may differ in case).
            const QString from = SpellingMap.GetCell(0, row);
            const QString to = SpellingMap.GetCell(1, row);
            // Example: with the row "Colour" mapped to "color", the mention "colour" becomes
            // "color". With "Cat" mapped to "Cat", the mention "CAT" stays "CAT".
            const QString target = to == from ? spelling : to;
            recoded.append(target);
            // The item table takes each target once per case-folded form, keeping the first
            // spelling met, in sorted order.
            if (!seen.contains(target.toCaseFolded())) {
                seen.insert(target.toCaseFolded());
                items.Add(target);
            }
        }
        list.Items = recoded;
    }
    SetItemTable(Items, items.Items());
}

// ---- statistics -------------------------------------------------------------------------------------------

TFreelistStatsInput TFreelistsObject::StatsInput() const
{
    TFreelistStatsInput input;
    input.ItemIds = Items.GetIDs();
    input.RespondentIds = Respondents.GetIDs();
    const int itemCount = static_cast<int>(input.ItemIds.size());
    const int respondentCount = static_cast<int>(input.RespondentIds.size());
    input.ItemEnabled.resize(itemCount);
    for (int item = 0; item < itemCount; ++item) {
        input.ItemEnabled[item] = Items.IsEnabled(item);
    }
    input.RespondentEnabled.resize(respondentCount);
    // -1 marks a respondent with no list. Otherwise the value is the list length after re-coding.
    input.ListLength.assign(respondentCount, -1);
    const QHash<QString, int> listIndex = ListIndex();
    for (int respondent = 0; respondent < respondentCount; ++respondent) {
        input.RespondentEnabled[respondent] = Respondents.IsEnabled(respondent);
        const auto list = listIndex.constFind(input.RespondentIds[respondent].toCaseFolded());
        if (list != listIndex.constEnd()) {
            input.ListLength[respondent] = static_cast<int>(Freelists.Lists[*list].Items.size());
        }
    }
    // Rows and columns beyond a stale matrix read as "not named".
    input.ItemPlaces.resize(itemCount);
    // The loops stop at the smallest of the table size, the used size and the capacity, so no cell
    // outside the matrix is read.
    const int rows = std::min({respondentCount, PositionMatrix.Rows(), PositionMatrix.RowCapacity()});
    const int cols = std::min({itemCount, PositionMatrix.Cols(), PositionMatrix.ColCapacity()});
    for (int respondent = 0; respondent < rows; ++respondent) {
        const int* cells = PositionMatrix.Row(respondent + 1);
        for (int item = 0; item < cols; ++item) {
            if (cells[item + 1] > 0) {
                // Each item collects pairs of (respondent row, place), for the places greater than
                // zero.
                input.ItemPlaces[item].emplace_back(respondent, cells[item + 1]);
            }
        }
    }
    const TSubjects* respondents = &Respondents;
    // The function keeps a pointer to this object's respondents, so the input must not outlive the
    // object. An unknown variable gives an empty string.
    input.RespondentValue = [respondents](int respondent, const QString& variable) {
        const int column = respondents->Variables().IndexOf(variable);
        return column < 0 ? QString() : respondents->Data().GetCell(column, respondent);
    };
    return input;
}

TStatus TFreelistsObject::Process(const std::vector<TGroupVariable>& groups,
                                  const std::vector<TCategoryFolder>& categories, int statistics)
{
    LogLine(QStringLiteral("Processing freelists data"));
    // Reports come only from checked data and a position matrix that matches the current tables.
    if (TStatus checked = CheckIntegrity(); !checked) {
        return checked;
    }
    // The matrix is rebuilt on each run, so the places follow the current tables and lists.
    BuildPositionMatrix();
    const TFreelistStatsInput input = StatsInput();
    LogLine(QStringLiteral("Processing item frequences"));
    // A failure in the item report returns before the respondent report is rebuilt.
    const int result = BuildItemReport(input, groups, categories, statistics);
    if (result != 0) {
        return FreelistsStatus(result);
    }
    LogLine(QStringLiteral("Processing respondent frequences"));
    return FreelistsStatus(BuildRespondentReport(input));
}

int TFreelistsObject::BuildItemReport(const std::vector<TGroupVariable>& groups,
                                      const std::vector<TCategoryFolder>& categories, int statistics)
{
    // These overloads build a fresh input from the current tables on each call.
    return BuildItemReport(StatsInput(), groups, categories, statistics);
}

int TFreelistsObject::BuildRespondentReport()
{
    return BuildRespondentReport(StatsInput());
}

int TFreelistsObject::BuildItemReport(const TFreelistStatsInput& input,
                                      const std::vector<TGroupVariable>& groups,
                                      const std::vector<TCategoryFolder>& categories, int statistics)
{
    // The report is cleared first, so a failed count check leaves it empty.
    ItemStats.Clear();
    const int result = CheckEnabledCounts();
    if (result != 0) {
        return result;
    }
    const TFreelistStats stats(input);
    // OnProgress is passed through to the report builder.
    FillReportTable(stats.ItemReport(groups, categories, statistics, OnProgress), ItemStats);
    return 0;
}

int TFreelistsObject::BuildRespondentReport(const TFreelistStatsInput& input)
{
    RespStats.Clear();
    const int result = CheckEnabledCounts();
    if (result != 0) {
        return result;
    }
    const TFreelistStats stats(input);
    FillReportTable(stats.RespondentReport(OnProgress), RespStats);
    return 0;
}

TFreelistValues TFreelistsObject::ItemStatistics(int itemRow) const
{
    // Each call rebuilds the whole input from the current tables and matrix.
    const TFreelistStatsInput input = StatsInput();
    return TFreelistStats(input).ItemValues(itemRow);
}

float TFreelistsObject::ItemStatistic(int itemRow, const QString& variable, int statistic,
                                      const QString& value) const
{
    const TFreelistStatsInput input = StatsInput();
    // The statistic number picks the value as in PickStatistic; an unknown number gives 0.
    return PickStatistic(TFreelistStats(input).ItemValues(itemRow, variable, value), statistic);
}

TFreelistValues TFreelistsObject::CategoryStatistics(const QStringList& items, const QString& variable,
                                                     const QString& value) const
{
    const TFreelistStatsInput input = StatsInput();
    return TFreelistStats(input).CategoryValues(items, variable, value);
}

float TFreelistsObject::CategoryStatistic(const QStringList& items, const QString& variable, int statistic,
                                          const QString& value) const
{
    // The statistic number picks from the category values in the same way, 0 for an unknown
    // number.
    return PickStatistic(CategoryStatistics(items, variable, value), statistic);
}
