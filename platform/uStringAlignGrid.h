// SPDX-License-Identifier: MIT
// The string grid of every data table: fixed header row and column as cells, per-cell looks, editing that
// walks down then right, tab-separated copy and paste, sorting.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QTableWidget>

#include <functional>

/// \brief A rectangle of cells by column (Left, Right) and row (Top, Bottom); (-1, -1, -1, -1) is "no
/// selection".
struct TGridRect
{
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;
    bool operator==(const TGridRect& other) const = default;
};

/// Compares two cell texts: negative, zero or positive.
using TCellCompare = std::function<int(const QString& left, const QString& right)>;

/// \brief A string grid addressed by (column, row), both 0-based. The first FixedRows rows and FixedCols
/// columns are cells like any other (they are copied, saved and read back), shown as the grid's frozen
/// headers and never edited by the user. Column and row counts never fall below 1.
class TStringAlignGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TStringAlignGrid(QWidget* parent = nullptr);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    /// Below 1 gives 1; the fixed count is lowered to leave one scrolling column when it must.
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    bool IsFixedCell(int col, int row) const { return col < m_fixedCols || row < m_fixedRows; }

    /// The text of a cell; empty outside the grid.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);

    /// The selected rectangle, or (-1, -1, -1, -1) when nothing is selected.
    TGridRect Selection() const;
    /// Selects a rectangle (clamped to the grid); (-1, -1, -1, -1) or any negative Left or Top clears it.
    void SetSelection(const TGridRect& rect);
    /// True while the cell editor is open.
    bool EditorMode() const;

    /// The text of a range, one line per row ended by CR LF, cells joined by separator. A Left or Top below
    /// 0 means 0; a Right or Bottom below 0 or below Left/Top means the last column/row.
    QString CopyText(const TGridRect& range, QChar separator) const;
    void CopyToClipboard(const TGridRect& range, QChar separator) const;
    /// Fills the range from text: line i fills row Top + i, its fields the columns from Left on, as far as
    /// the range and the grid reach (the grid never grows); cells that are not editable keep their text.
    void PasteText(const QString& text, const TGridRect& range, QChar separator);
    void PasteFromClipboard(const TGridRect& range, QChar separator);

    /// In-place editing of the non-fixed cells (off by default).
    void SetEditing(bool editing);
    bool Editing() const { return m_editing; }
    /// A single cell can be kept from editing and from pasting.
    void SetCellEditable(int col, int row, bool editable);
    bool CellEditable(int col, int row) const;
    /// After an edit is committed with Enter, the editor moves to the next cell: down the column, then to
    /// the top of the next column, and from the last cell back to the first.
    void SetAutoEditNextCell(bool autoEdit) { m_autoEditNextCell = autoEdit; }

    void SetCellAlignment(int col, int row, Qt::Alignment alignment);
    /// Sets every cell of a column, now and for cells created later.
    void SetColAlignment(int col, Qt::Alignment alignment);
    void SetRowAlignment(int row, Qt::Alignment alignment);
    Qt::Alignment CellAlignment(int col, int row) const;
    void SetCellColor(int col, int row, const QColor& color);
    void SetCellFontColor(int col, int row, const QColor& color);
    QColor CellFontColor(int col, int row) const;
    void SetCellFontName(int col, int row, const QString& family);
    /// Font of the non-fixed cells and of the fixed cells.
    void SetCellFont(const QFont& font);
    QFont CellFont() const { return font(); }
    void SetFixedFont(const QFont& font);
    QFont FixedFont() const { return m_fixedFont; }
    /// Background of the fixed cells (the desktop's tooltip colour by default).
    void SetFixedColor(const QColor& color);
    QColor FixedColor() const { return m_fixedColor; }
    /// Font of one cell as drawn: its own family over the grid's font for its kind.
    QFont FontOfCell(int col, int row) const;

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);

    /// Removes a column; the last remaining column is never removed.
    void DeleteColumn(int col);
    /// Sorts the non-fixed rows by the texts of one column; equal texts keep their order. Without a
    /// comparison the texts are compared as they are.
    void SortByColumn(int col, bool ascending, const TCellCompare& compare = {});

signals:
    /// A click on the fixed row above column col.
    void ColumnHeaderClicked(int col);
    /// A click on the fixed column beside row row.
    void RowHeaderClicked(int row);
    /// The editor is about to open on a cell.
    void BeforeEdit(int col, int row);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTableWidgetItem* EnsureItem(int col, int row);
    void ApplyFixedLayout();
    void SyncHeaderCell(int col, int row);
    void SyncAllHeaders();
    bool MirrorsFixedRow() const { return m_fixedRows == 1; }
    bool MirrorsFixedCol() const { return m_fixedCols == 1; }
    void MoveToNextCell();

    int m_fixedCols = 0;
    int m_fixedRows = 0;
    bool m_editing = false;
    bool m_autoEditNextCell = false;
    QColor m_fixedColor;
    QFont m_fixedFont;
    QHash<int, Qt::Alignment> m_colAlignment;
    QHash<int, Qt::Alignment> m_rowAlignment;
    QSet<quint64> m_readOnlyCells;
};
