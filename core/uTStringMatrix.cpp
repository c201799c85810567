// SPDX-License-Identifier: MIT
// The table of strings behind every item and respondent attribute table, with an enabled flag per row.
#include "core/uTStringMatrix.h"

#include "core/uAssert.h"
#include "core/uStrings6.h"

#include <algorithm>

void TStringMatrix::Clear()
{
    m_rows.clear();
    m_colCount = 0;
    m_colNames.clear();
    m_rowEnabled.clear();
}

// Arguments come column first, but m_rows is indexed by row and then column.
QString TStringMatrix::GetCell(int col, int row) const
{
    if (!IsRow(row) || !IsCol(col)) {
        return QString();
    }
    return m_rows[row][col];
}

void TStringMatrix::SetCell(int col, int row, const QString& text)
{
    if (!IsRow(row) || !IsCol(col)) {
        return;
    }
    m_rows[row][col] = text;
}

// The list is cleared first, so for a row outside the table the caller gets an empty list, not its
// old contents.
void TStringMatrix::GetRow(int row, QStringList& list) const
{
    list.clear();
    if (IsRow(row)) {
        list = m_rows[row];
    }
}

QStringList TStringMatrix::GetRow(int row) const
{
    QStringList list;
    GetRow(row, list);
    return list;
}

// cells[col] is read without a per-row check; this relies on every row holding exactly m_colCount
// cells.
void TStringMatrix::GetCol(int col, QStringList& list) const
{
    list.clear();
    if (!IsCol(col)) {
        return;
    }
    list.reserve(RowCount());
    for (const QStringList& cells : m_rows) {
        list.append(cells[col]);
    }
}

QStringList TStringMatrix::GetCol(int col) const
{
    QStringList list;
    GetCol(col, list);
    return list;
}

// Only grows: a count at or below the width returns at once. Rows and names grow together so both
// stay at m_colCount.
void TStringMatrix::WidenTo(int colCount)
{
    if (colCount <= m_colCount) {
        return;
    }
    for (QStringList& cells : m_rows) {
        cells.resize(colCount);
    }
    while (m_colNames.size() < colCount) {
        m_colNames.append(QString());
    }
    m_colCount = colCount;
}

// New rows take the current width and an enabled flag, keeping m_rows and m_rowEnabled the same
// length.
void TStringMatrix::LengthenTo(int rowCount)
{
    while (RowCount() < rowCount) {
        QStringList cells;
        cells.resize(m_colCount);
        m_rows.push_back(std::move(cells));
        m_rowEnabled.push_back(true);
    }
}

// On a 3-column table, a 5-entry list first widens every row to 5. A 2-entry list is copied, then
// padded back to 3 with empty cells.
void TStringMatrix::SetRow(int row, const QStringList& list)
{
    if (!IsRow(row)) {
        return;
    }
    WidenTo(int(list.size()));
    QStringList& cells = m_rows[row];
    cells = list;
    cells.resize(m_colCount); // a short list leaves the rest of the row empty
}

// Lengthening first gives each list entry a row. Rows past the list's end are blanked, not left as
// they were.
void TStringMatrix::SetCol(int col, const QStringList& list)
{
    if (!IsCol(col)) {
        return;
    }
    LengthenTo(int(list.size()));
    for (int row = 0; row < RowCount(); ++row) {
        m_rows[row][col] = row < list.size() ? list[row] : QString();
    }
}

// The row is built at the current width before SetRow, so an empty list still adds a full row of
// empty cells.
void TStringMatrix::AddRow(const QStringList& list)
{
    QStringList cells;
    cells.resize(m_colCount);
    m_rows.push_back(std::move(cells));
    m_rowEnabled.push_back(true);
    if (!list.isEmpty()) {
        SetRow(RowCount() - 1, list);
    }
}

void TStringMatrix::AddRowText(const QString& text)
{
    AddRow(SplitToList(text, TokenDelimiters));
}

// The width and the names grow before SetCol, so the new index passes IsCol. A list longer than
// the table adds rows through SetCol.
void TStringMatrix::AddCol(const QStringList& list)
{
    for (QStringList& cells : m_rows) {
        cells.append(QString());
    }
    m_colNames.append(QString());
    ++m_colCount;
    if (!list.isEmpty()) {
        SetCol(m_colCount - 1, list);
    }
}

void TStringMatrix::AddColText(const QString& text)
{
    AddCol(SplitToList(text, TokenDelimiters));
}

void TStringMatrix::AddNamedCol(const QString& name)
{
    AddCol();
    m_colNames.back() = name;
}

// The flag at the same index is erased too, keeping the flags in step with the rows.
void TStringMatrix::DeleteRow(int row)
{
    if (!IsRow(row)) {
        return;
    }
    m_rows.erase(m_rows.begin() + row);
    m_rowEnabled.erase(m_rowEnabled.begin() + row);
}

void TStringMatrix::DeleteCol(int col)
{
    if (!IsCol(col)) {
        return;
    }
    for (QStringList& cells : m_rows) {
        cells.removeAt(col);
    }
    m_colNames.removeAt(col);
    --m_colCount;
}

void TStringMatrix::FillCol(int col, const QString& text)
{
    if (!IsCol(col)) {
        return;
    }
    for (QStringList& cells : m_rows) {
        cells[col] = text;
    }
}

// Only the text is lower-cased. With the text "Yes", a cell "Yes" or "yes" matches, but "YES" does
// not.
int TStringMatrix::FindInCol(const QString& text, int col) const
{
    if (!IsCol(col)) {
        return -1;
    }
    const QString lower = text.toLower();
    for (int row = 0; row < RowCount(); ++row) {
        const QString& cell = m_rows[row][col];
        if (cell == text || cell == lower) {
            return row;
        }
    }
    return -1;
}

// Empty text is refused because every cell contains it, so row 0 would always match.
int TStringMatrix::FindInColContaining(const QString& text, int col) const
{
    if (!IsCol(col) || text.isEmpty()) {
        return -1;
    }
    for (int row = 0; row < RowCount(); ++row) {
        if (m_rows[row][col].contains(text)) {
            return row;
        }
    }
    return -1;
}

// Self-assignment returns at once. Otherwise all four members are copied together, so the copy
// keeps the width and flag rules.
void TStringMatrix::Assign(const TStringMatrix& source)
{
    if (&source == this) {
        return;
    }
    m_rows = source.m_rows;
    m_colCount = source.m_colCount;
    m_colNames = source.m_colNames;
    m_rowEnabled = source.m_rowEnabled;
}

QString TStringMatrix::ColName(int col) const
{
    return IsCol(col) ? m_colNames[col] : QString();
}

void TStringMatrix::SetColName(int col, const QString& name)
{
    if (IsCol(col)) {
        m_colNames[col] = name;
    }
}

bool TStringMatrix::IsRowEnabled(int row) const
{
    if (!OLM_ASSERT(IsRow(row))) {
        return false;
    }
    return m_rowEnabled[row];
}

void TStringMatrix::SetRowEnabled(int row, bool enabled)
{
    if (!OLM_ASSERT(IsRow(row))) {
        return;
    }
    m_rowEnabled[row] = enabled;
}

// "Y" and "YES" enable the row because the text is lower-cased first. "true", "1" or empty text
// disable it.
void TStringMatrix::SetRowEnabledText(int row, const QString& text)
{
    const QString lower = text.toLower();
    SetRowEnabled(row, lower == QLatin1String("yes") || lower == QLatin1String("y"));
}

void TStringMatrix::SetAllRowsEnabled(bool enabled)
{
    std::fill(m_rowEnabled.begin(), m_rowEnabled.end(), enabled);
}

// Disabled rows still count in RowCount but not here.
int TStringMatrix::EnabledRowCount() const
{
    return int(std::count(m_rowEnabled.begin(), m_rowEnabled.end(), true));
}
