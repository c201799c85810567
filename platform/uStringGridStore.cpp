// SPDX-License-Identifier: MIT
#include "platform/uStringGridStore.h"

#include <algorithm>
#include <numeric>

namespace {

/// Drops what a map keyed by shown column holds for col and moves what it holds right of col one left.
template <class TValue> void CloseColumnGap(QHash<int, TValue>& byColumn, int col)
{
    // Rekeying into a separate map avoids inserting into the hash while iterating it. Example: col
    // 2 is removed and the keys are {1, 2, 3}: 1 stays, 2 is dropped, and 3 becomes 2.
    QHash<int, TValue> shifted;
    for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it) {
        if (it.key() != col) {
            shifted.insert(it.key() > col ? it.key() - 1 : it.key(), it.value());
        }
    }
    byColumn = std::move(shifted);
}

} // namespace

// Both maps start with one shown column and row on stored index 0, so the counts begin at 1. The
// next counters start at 1, so the first column or row added gets stored index 1.
TStringGridStore::TStringGridStore() : m_colMap{0}, m_rowMap{0}, m_nextCol(1), m_nextRow(1) {}

void TStringGridStore::ResizeMap(std::vector<int>& map, int& nextStored, int count)
{
    // Shrinking cuts shown indices off the end. PruneStored then drops the texts, looks and locks
    // whose stored column or row is no longer in either map.
    if (count < int(map.size())) {
        map.resize(size_t(count));
        PruneStored();
        return;
    }
    // Growing gives each new shown index a stored index never handed out before, so a new line
    // starts empty even where a removed one had texts. Example: map {0,1,2} with next 3 and count
    // 5 gives {0,1,2,3,4} with next 5.
    while (int(map.size()) < count) {
        map.push_back(nextStored++);
    }
}

void TStringGridStore::SetColCount(int count)
{
    ResizeMap(m_colMap, m_nextCol, std::max(count, 1));
    // Column font families are keyed by shown column, so those at or past the new count go; column
    // alignments are left as they are.
    for (auto it = m_colFamily.begin(); it != m_colFamily.end();) {
        it = it.key() >= ColCount() ? m_colFamily.erase(it) : std::next(it);
    }
    // Keeps one non-fixed column: with 3 columns and 5 fixed, the fixed count becomes 2. With 1
    // column it becomes 0.
    m_fixedCols = std::min(m_fixedCols, ColCount() - 1);
}

void TStringGridStore::SetRowCount(int count)
{
    ResizeMap(m_rowMap, m_nextRow, std::max(count, 1));
    m_fixedRows = std::min(m_fixedRows, RowCount() - 1);
}

void TStringGridStore::SetSource(std::shared_ptr<const IGridCellSource> source)
{
    // Everything set on single cells is keyed by stored index, which names other cells once the
    // maps are reset, so it is cleared.
    m_texts.clear();
    m_looks.clear();
    m_readOnlyCells.clear();
    // Identity maps make shown (c, r) read source (c, r) again, undoing sorts and removed columns.
    std::iota(m_colMap.begin(), m_colMap.end(), 0);
    std::iota(m_rowMap.begin(), m_rowMap.end(), 0);
    m_source = std::move(source);
    m_sourceCols = m_source ? m_source->ColCount() : 0;
    m_sourceRows = m_source ? m_source->RowCount() : 0;
    // Next indices start at or above both the shown count and the source's count, so a line added
    // later never lands on source data. Example: 4 shown columns and a 10-column source give next
    // 10; growing to 6 columns adds stored 10 and 11, both empty.
    m_nextCol = std::max(ColCount(), m_sourceCols);
    m_nextRow = std::max(RowCount(), m_sourceRows);
}

// Needs (col, row) inside the store, since the maps are indexed unchecked. Text set on the cell
// wins; the isEmpty test skips hashing when nothing was ever set.
QString TStringGridStore::CellText(int col, int row) const
{
    const int storedCol = m_colMap[size_t(col)];
    const int storedRow = m_rowMap[size_t(row)];
    if (!m_texts.isEmpty()) {
        const auto found = m_texts.constFind(Key(storedCol, storedRow));
        if (found != m_texts.cend()) {
            return found.value();
        }
    }
    // The source is asked only for stored indices below its counts, so lines added by the store
    // read empty.
    if (m_source && storedCol < m_sourceCols && storedRow < m_sourceRows) {
        return m_source->Text(storedCol, storedRow);
    }
    return {};
}

QString TStringGridStore::Text(int col, int row) const
{
    return Inside(col, row) ? CellText(col, row) : QString();
}

// Same lookup order as CellText, but it asks for lengths so a source can answer without building
// the string.
int TStringGridStore::TextLength(int col, int row) const
{
    if (!Inside(col, row)) {
        return 0;
    }
    const int storedCol = m_colMap[size_t(col)];
    const int storedRow = m_rowMap[size_t(row)];
    if (!m_texts.isEmpty()) {
        const auto found = m_texts.constFind(Key(storedCol, storedRow));
        if (found != m_texts.cend()) {
            return int(found.value().size());
        }
    }
    if (m_source && storedCol < m_sourceCols && storedRow < m_sourceRows) {
        return m_source->TextLength(storedCol, storedRow);
    }
    return 0;
}

// Keyed by stored index, so the text follows its cell through sorts and column removals; a cell
// outside is ignored.
void TStringGridStore::SetText(int col, int row, const QString& text)
{
    if (Inside(col, row)) {
        m_texts.insert(StoredKey(col, row), text);
    }
}

// Reads only the source; a foreground set on the cell's look is not consulted here.
QColor TStringGridStore::SourceFontColor(int col, int row) const
{
    if (!Inside(col, row)) {
        return {};
    }
    const int storedCol = m_colMap[size_t(col)];
    const int storedRow = m_rowMap[size_t(row)];
    if (m_source && storedCol < m_sourceCols && storedRow < m_sourceRows) {
        return m_source->FontColor(storedCol, storedRow);
    }
    return {};
}

// Example on a 5x3 store: (-1,-1,-1,-1) gives (0,0,4,2); (2,1,9,0) gives right 4 by clamping, and
// bottom 2 because 0 is below top 1.
TGridRect TStringGridStore::Span(const TGridRect& range) const
{
    const int left = std::max(range.Left, 0);
    const int top = std::max(range.Top, 0);
    const int right =
        range.Right < 0 || range.Right < left ? ColCount() - 1 : std::min(range.Right, ColCount() - 1);
    const int bottom =
        range.Bottom < 0 || range.Bottom < top ? RowCount() - 1 : std::min(range.Bottom, RowCount() - 1);
    return {left, top, right, bottom};
}

QString TStringGridStore::CopyText(const TGridRect& range, QChar separator) const
{
    const TGridRect span = Span(range);
    QString text;
    // Matrix cells are about seven characters: one allocation for the whole text in the usual case.
    text.reserve(qsizetype(span.Bottom - span.Top + 1) * qsizetype(span.Right - span.Left + 1) * 8);
    for (int row = span.Top; row <= span.Bottom; ++row) {
        for (int col = span.Left; col <= span.Right; ++col) {
            // The separator goes only between cells, and every row, the last too, ends in CR LF: a
            // 2x2 range with tab gives "a\tb\r\nc\td\r\n".
            if (col > span.Left) {
                text += separator;
            }
            // Span keeps every visited index inside the store, so the unchecked CellText is
            // enough.
            text += CellText(col, row);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

const TGridCellLook* TStringGridStore::Look(int col, int row) const
{
    // Returns null both for a cell outside and for a cell with nothing set.
    if (m_looks.isEmpty() || !Inside(col, row)) {
        return nullptr;
    }
    const auto found = m_looks.constFind(StoredKey(col, row));
    return found == m_looks.cend() ? nullptr : &found.value();
}

TGridCellLook& TStringGridStore::EditLook(int col, int row)
{
    // operator[] makes a default look: order 0, invalid colours and an empty family, so a new look
    // overrides nothing until one of its parts is set. The cell must be inside the store.
    return m_looks[StoredKey(col, row)];
}

void TStringGridStore::SetReadOnly(int col, int row, bool readOnly)
{
    if (!Inside(col, row)) {
        return;
    }
    if (readOnly) {
        // The lock is keyed by stored index, so it moves with its row when rows are sorted.
        m_readOnlyCells.insert(StoredKey(col, row));
    } else {
        m_readOnlyCells.remove(StoredKey(col, row));
    }
}

bool TStringGridStore::ReadOnly(int col, int row) const
{
    return Inside(col, row) && m_readOnlyCells.contains(StoredKey(col, row));
}

void TStringGridStore::SetFixedCols(int count)
{
    // ColCount is at least 1, so the upper bound is never below 0.
    m_fixedCols = std::clamp(count, 0, ColCount() - 1);
}

void TStringGridStore::SetFixedRows(int count)
{
    m_fixedRows = std::clamp(count, 0, RowCount() - 1);
}

void TStringGridStore::SetCellAlignment(int col, int row, Qt::Alignment alignment)
{
    if (!Inside(col, row)) {
        return;
    }
    TGridCellLook& look = EditLook(col, row);
    look.Alignment = alignment;
    // Cell, row and column alignments all draw from one counter, so CellAlignment can tell which
    // was set last.
    look.AlignmentOrder = ++m_alignmentOrder;
}

void TStringGridStore::SetColAlignment(int col, Qt::Alignment alignment)
{
    m_colAlignment.insert(col, {alignment, ++m_alignmentOrder});
}

void TStringGridStore::SetRowAlignment(int row, Qt::Alignment alignment)
{
    m_rowAlignment.insert(row, {alignment, ++m_alignmentOrder});
}

Qt::Alignment TStringGridStore::CellAlignment(int col, int row) const
{
    Qt::Alignment result = GridDefaultAlignment;
    quint64 order = 0;
    // AlignmentOrder 0 marks a look that holds only colours or a family. A cell look is keyed by
    // stored cell, but row and column alignments are keyed by shown index.
    if (const TGridCellLook* look = Look(col, row); look && look->AlignmentOrder) {
        result = look->Alignment;
        order = look->AlignmentOrder;
    }
    // Row, then column, replace the result only with a strictly later order. Example: cell 3, row
    // 5, column 4 gives the row's alignment.
    if (const auto found = m_rowAlignment.constFind(row);
        found != m_rowAlignment.cend() && found->Order > order) {
        result = found->Alignment;
        order = found->Order;
    }
    if (const auto found = m_colAlignment.constFind(col);
        found != m_colAlignment.cend() && found->Order > order) {
        result = found->Alignment;
    }
    return result;
}

void TStringGridStore::SetColFamily(int col, const QString& family)
{
    // Only families are bounds-checked; alignments of rows and columns are stored for any index.
    if (col < 0 || col >= ColCount()) {
        return;
    }
    if (family.isEmpty()) {
        m_colFamily.remove(col);
    } else {
        m_colFamily.insert(col, family);
    }
}

QFont TStringGridStore::FontOfCell(int col, int row) const
{
    // A cell's own family beats its column's, and a column family applies to the fixed cells of
    // that column too.
    QFont base = IsFixedCell(col, row) ? m_fixedFont : m_cellFont;
    if (const TGridCellLook* look = Look(col, row); look && !look->Family.isEmpty()) {
        base.setFamily(look->Family);
    } else if (const auto found = m_colFamily.constFind(col); found != m_colFamily.cend()) {
        base.setFamily(found.value());
    }
    return base;
}

bool TStringGridStore::HasOwnFont(int col, int row) const
{
    const TGridCellLook* look = Look(col, row);
    // A fixed cell counts as having its own font even when the fixed font equals the cell font.
    return IsFixedCell(col, row) || (look && !look->Family.isEmpty()) || m_colFamily.contains(col);
}

bool TStringGridStore::CellEditable(int col, int row) const
{
    // Does not look at m_editing, so pasting can fill cells while in-place editing is off.
    return Inside(col, row) && !IsFixedCell(col, row) && !ReadOnly(col, row);
}

void TStringGridStore::PruneStored()
{
    // Sized by the next counters, since every stored index in the maps is below them.
    std::vector<bool> liveCols(size_t(m_nextCol), false);
    std::vector<bool> liveRows(size_t(m_nextRow), false);
    for (int stored : m_colMap) {
        liveCols[size_t(stored)] = true;
    }
    for (int stored : m_rowMap) {
        liveRows[size_t(stored)] = true;
    }
    const auto dead = [&](quint64 key) {
        // The high 32 bits are the stored column and the low 32 bits the stored row, as Key packs
        // them. An entry dies when either one is no longer shown.
        return !liveCols[size_t(key >> 32)] || !liveRows[size_t(key & 0xffffffffu)];
    };
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        it = dead(it.key()) ? m_texts.erase(it) : std::next(it);
    }
    for (auto it = m_looks.begin(); it != m_looks.end();) {
        it = dead(it.key()) ? m_looks.erase(it) : std::next(it);
    }
    for (auto it = m_readOnlyCells.begin(); it != m_readOnlyCells.end();) {
        it = dead(*it) ? m_readOnlyCells.erase(it) : std::next(it);
    }
}

void TStringGridStore::RemoveColumn(int col)
{
    // Also refuses to remove the last column.
    if (col < 0 || col >= ColCount() || ColCount() <= 1) {
        return;
    }
    // Shown columns right of col move one left. PruneStored drops what was kept for the removed
    // stored column.
    m_colMap.erase(m_colMap.begin() + col);
    PruneStored();
    // Example: 3 columns with 2 fixed; removing column 0 gives 1 fixed of 2, and removing column 2
    // gives min(2, 1) = 1.
    if (col < m_fixedCols) {
        --m_fixedCols;
    }
    m_fixedCols = std::min(m_fixedCols, ColCount() - 1);
    // Looks set on columns are kept by shown column: those right of the removed one move left with it.
    CloseColumnGap(m_colAlignment, col);
    CloseColumnGap(m_colFamily, col);
}

void TStringGridStore::SortRows(int first, int col, bool ascending, const TCellCompare& compare)
{
    // Needs at least two rows from first on; a first past the end also fails here.
    if (col < 0 || col >= ColCount() || first < 0 || RowCount() - first < 2) {
        return;
    }
    struct TRowKey
    {
        QString Text;
        int Stored;
    };
    std::vector<TRowKey> rows;
    rows.reserve(size_t(RowCount() - first));
    for (int row = first; row < RowCount(); ++row) {
        // Each key text is read once, before sorting, and paired with its stored row, so the
        // comparator never touches the maps.
        rows.push_back({CellText(col, row), m_rowMap[size_t(row)]});
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const TRowKey& a, const TRowKey& b) {
        const int order = compare ? compare(a.Text, b.Text) : QString::compare(a.Text, b.Text);
        // Descending tests order > 0 instead of negating the ascending test. Equal texts are then
        // false both ways, and stable_sort keeps their order in either direction.
        return ascending ? order < 0 : order > 0;
    });
    for (size_t index = 0; index < rows.size(); ++index) {
        // Only the row map changes: what is keyed by stored row travels with its row, while row
        // alignments stay with the shown place.
        m_rowMap[size_t(first) + index] = rows[index].Stored;
    }
}

bool TStringGridStore::IsRowOrder(int first, const std::vector<int>& order) const
{
    const int count = int(order.size());
    if (first < 0 || count < 1 || first + count > RowCount()) {
        return false;
    }
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int row : order) {
        // Example: first 2, order {3,2,4} passes; {2,2,4} fails on the second 2. count values,
        // each in range and each seen once, make a permutation.
        if (row < first || row >= first + count || seen[size_t(row - first)]) {
            return false;
        }
        seen[size_t(row - first)] = true;
    }
    return true;
}

bool TStringGridStore::OrderRows(int first, const std::vector<int>& order)
{
    if (!IsRowOrder(first, order)) {
        return false;
    }
    const int count = int(order.size());
    // Buffered first because order names positions inside the block being overwritten. Example:
    // map {5,6} with order {1,0} gives {6,5}.
    std::vector<int> stored(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        stored[size_t(index)] = m_rowMap[size_t(order[size_t(index)])];
    }
    std::copy(stored.begin(), stored.end(), m_rowMap.begin() + first);
    return true;
}
