// SPDX-License-Identifier: MIT
// The table of strings behind every item and respondent attribute table, with an enabled flag per row.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

/// \brief A 0-based table of strings with one name per column and an enabled flag per row.
///
/// Every row holds exactly ColCount() cells. Column names and row flags are kept in step with the columns
/// and rows; new rows start enabled. Indexes outside the table are ignored (reads give empty results).
class TStringMatrix
{
public:
    TStringMatrix() = default;

    int RowCount() const { return int(m_rows.size()); }
    int ColCount() const { return m_colCount; }
    /// Size 0 x 0, column names and row flags emptied.
    void Clear();

    /// The cell, or the empty string when either index is outside the table.
    QString GetCell(int col, int row) const;
    /// Sets the cell; ignored when either index is outside the table.
    void SetCell(int col, int row, const QString& text);

    /// Replaces the list by the row's cells in column order; an empty list for a row outside the table.
    void GetRow(int row, QStringList& list) const;
    QStringList GetRow(int row) const;
    /// Replaces the list by the column's cells in row order; an empty list for a column outside the table.
    void GetCol(int col, QStringList& list) const;
    QStringList GetCol(int col) const;
    /// Sets the row from the list: a shorter list blanks the rest of the row, a longer one first widens the
    /// whole table (new cells empty, new column names empty). Ignored for a row outside the table.
    void SetRow(int row, const QStringList& list);
    /// Sets the column from the list: a shorter list blanks the rest of the column, a longer one first adds
    /// enabled empty rows. Ignored for a column outside the table.
    void SetCol(int col, const QStringList& list);

    /// Adds one enabled row at the bottom, filled from the list as SetRow does when the list is not empty.
    void AddRow(const QStringList& list = {});
    /// Adds the tokens of the text (SplitToList with TokenDelimiters) as one row.
    void AddRowText(const QString& text);
    /// Adds one column at the right with an empty name, filled from the list as SetCol does.
    void AddCol(const QStringList& list = {});
    /// Adds the tokens of the text as one column; the empty text adds a column of empty cells.
    void AddColText(const QString& text);
    /// Adds a column of empty cells with the given name.
    void AddNamedCol(const QString& name);
    /// Removes the row and its flag; ignored outside the table.
    void DeleteRow(int row);
    /// Removes the column and its name; ignored outside the table.
    void DeleteCol(int col);
    /// Sets every cell of the column; ignored outside the table.
    void FillCol(int col, const QString& text);

    /// The first row whose cell equals the text or the text in lower case (the cell is not lower-cased);
    /// -1 when there is none or the column is outside the table.
    int FindInCol(const QString& text, int col) const;
    /// The first row whose cell contains the text; -1 when there is none, the text is empty or the column is
    /// outside the table.
    int FindInColContaining(const QString& text, int col) const;

    /// Copies cells, column names and row flags of the source.
    void Assign(const TStringMatrix& source);

    /// Name of the column, or the empty string outside the table.
    QString ColName(int col) const;
    void SetColName(int col, const QString& name);
    const QStringList& ColNames() const { return m_colNames; }

    /// The row's flag; a row outside the table is a caller's fault and reads as disabled.
    bool IsRowEnabled(int row) const;
    void SetRowEnabled(int row, bool enabled);
    /// Enabled when the text, lower-cased, is "yes" or "y"; disabled for any other text.
    void SetRowEnabledText(int row, const QString& text);
    void SetAllRowsEnabled(bool enabled);
    int EnabledRowCount() const;

private:
    bool IsRow(int row) const { return row >= 0 && row < RowCount(); }
    bool IsCol(int col) const { return col >= 0 && col < m_colCount; }
    /// Widens every row (and the name list) to the given number of columns; never narrows.
    void WidenTo(int colCount);
    /// Appends enabled empty rows until there are the given number of rows.
    void LengthenTo(int rowCount);

    std::vector<QStringList> m_rows; // each row holds exactly m_colCount cells
    int m_colCount = 0;
    QStringList m_colNames;         // one per column
    std::vector<bool> m_rowEnabled; // one per row
};
