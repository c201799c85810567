// SPDX-License-Identifier: MIT
// The string grid of every data table: fixed header row and column as cells, per-cell looks, editing that
// walks down then right, tab-separated copy and paste, sorting. Cells are served on demand by a table model
// from the store it owns: texts set on cells over a cell source reading data the window already holds.
#pragma once

#include "platform/uStringGridStore.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

class TStringAlignGrid;

/// \brief The table model behind a TStringAlignGrid: every cell of the grid, fixed ones included, as one
/// model cell. It owns the store of the cells and of the grid's looks, and answers every role from the store
/// alone; the grid only announces an edit through it.
class TStringAlignGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TStringAlignGridModel(TStringAlignGrid* grid);

    const TStringGridStore& Store() const { return m_store; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    friend class TStringAlignGrid; // the grid changes the store and announces it through the model

    TStringAlignGrid* m_grid = nullptr;
    TStringGridStore m_store;
};

/// \brief A string grid addressed by (column, row), both 0-based. The first FixedRows rows and FixedCols
/// columns are cells like any other (they are copied, saved and read back), shown as the grid's frozen
/// headers and never edited by the user. Column and row counts never fall below 1.
///
/// A cell's text is the one set on it, else the cell source's (when one is set), else empty; its looks are
/// its own, else its row's or column's, else the grid's. Sorting and deleting columns move cells through a
/// map from shown to stored rows and columns, so a source never needs to be copied.
class TStringAlignGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TStringAlignGrid(QWidget* parent = nullptr);

    int ColCount() const { return Store().ColCount(); }
    int RowCount() const { return Store().RowCount(); }
    /// Below 1 gives 1; the fixed count is lowered to leave one scrolling column when it must.
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return Store().FixedCols(); }
    int FixedRows() const { return Store().FixedRows(); }
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    bool IsFixedCell(int col, int row) const { return Store().IsFixedCell(col, row); }

    /// Shows the cells of a source: every text, colour, alignment, font and lock set on single cells is
    /// dropped, sorting is undone, and the grid takes the source's counts (at least 1). Null leaves an empty
    /// grid of the same counts. Fixed counts, fonts and row and column looks stay.
    void SetCellSource(std::shared_ptr<const IGridCellSource> source);
    const IGridCellSource* CellSource() const { return Store().Source(); }
    /// The cells as the grid shows them: what code on other threads reads (while nothing edits the grid).
    const TStringGridStore& Store() const { return m_model->Store(); }

    /// The text of a cell; empty outside the grid.
    QString Cell(int col, int row) const { return Store().Text(col, row); }
    void SetCell(int col, int row, const QString& text);
    /// The length of Cell(col, row), without building the text where the source need not.
    int CellLength(int col, int row) const { return Store().TextLength(col, row); }
    /// Sets a table of texts at once: the grid takes rows.size() rows and as many columns as the first row
    /// has, and cell (c, r) the text rows[r][c] where there is one.
    void SetTable(const QList<QStringList>& rows);
    /// Empties the cells of a range (clamped to the grid) at once.
    void ClearCells(const TGridRect& range);

    /// The selected rectangle, or (-1, -1, -1, -1) when nothing is selected.
    TGridRect Selection() const;
    /// Selects a rectangle (clamped to the grid); (-1, -1, -1, -1) or any negative Left or Top clears it.
    void SetSelection(const TGridRect& rect);
    /// True while the cell editor is open.
    bool EditorMode() const;
    /// The current cell (where the editor opens), or -1 when there is none.
    int CurrentCol() const;
    int CurrentRow() const;
    void SetCurrentCell(int col, int row);
    /// The table widget's spellings of the current cell (row first), for callers written against it.
    int currentColumn() const { return CurrentCol(); }
    int currentRow() const { return CurrentRow(); }
    void setCurrentCell(int row, int col) { SetCurrentCell(col, row); }
    /// Opens the cell editor on a cell, as a double click would; false when the cell may not be edited.
    bool EditCell(int col, int row);
    /// Closes an open cell editor, its text given to the cell first (as Enter would, without moving on):
    /// whatever leaves the editor open behind it (a command, a change of tab) finds the typed text in the
    /// cell. False when no editor was open.
    bool CommitEdit();

    /// The text of a range, one line per row ended by CR LF, cells joined by separator. A Left or Top below
    /// 0 means 0; a Right or Bottom below 0 or below Left/Top means the last column/row.
    QString CopyText(const TGridRect& range, QChar separator) const
    {
        return Store().CopyText(range, separator);
    }
    void CopyToClipboard(const TGridRect& range, QChar separator) const;
    /// Fills the range from text: line i fills row Top + i, its fields the columns from Left on, as far as
    /// the range and the grid reach (the grid never grows); cells that are not editable keep their text.
    void PasteText(const QString& text, const TGridRect& range, QChar separator);
    void PasteFromClipboard(const TGridRect& range, QChar separator);

    /// In-place editing of the non-fixed cells (off by default).
    void SetEditing(bool editing);
    bool Editing() const { return Store().Editing(); }
    /// A single cell can be kept from editing and from pasting.
    void SetCellEditable(int col, int row, bool editable);
    bool CellEditable(int col, int row) const { return Store().CellEditable(col, row); }
    /// After an edit is committed with Enter, the editor moves to the next cell: down the column, then to
    /// the top of the next column, and from the last cell back to the first.
    void SetAutoEditNextCell(bool autoEdit) { m_autoEditNextCell = autoEdit; }

    void SetCellAlignment(int col, int row, Qt::Alignment alignment);
    /// Sets every cell of a column, now and for cells created later.
    void SetColAlignment(int col, Qt::Alignment alignment);
    void SetRowAlignment(int row, Qt::Alignment alignment);
    Qt::Alignment CellAlignment(int col, int row) const { return Store().CellAlignment(col, row); }
    void SetCellColor(int col, int row, const QColor& color);
    /// The background of a cell set on it, else an invalid colour.
    QColor CellColor(int col, int row) const;
    void SetCellFontColor(int col, int row, const QColor& color);
    QColor CellFontColor(int col, int row) const;
    void SetCellFontName(int col, int row, const QString& family);
    /// Sets the font family of every cell of a column, now and for cells created later; a family set on a
    /// single cell comes first. The empty name resets it.
    void SetColFontName(int col, const QString& family);
    /// Font of the non-fixed cells (the widget's own font) and of the fixed cells.
    void SetCellFont(const QFont& font);
    QFont CellFont() const { return font(); }
    void SetFixedFont(const QFont& font);
    QFont FixedFont() const { return Store().FixedFont(); }
    /// Background of the fixed cells (the desktop's tooltip colour by default).
    void SetFixedColor(const QColor& color);
    QColor FixedColor() const { return Store().FixedColor(); }
    /// Font of one cell as drawn: its own family over the grid's font for its kind.
    QFont FontOfCell(int col, int row) const { return Store().FontOfCell(col, row); }
    /// True when the cell's font is another than the grid's font for non-fixed cells.
    bool HasOwnFont(int col, int row) const { return Store().HasOwnFont(col, row); }

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    void SetDefaultColWidth(int width);
    int DefaultColWidth() const;
    void SetDefaultRowHeight(int height);

    /// Removes a column; the last remaining column is never removed.
    void DeleteColumn(int col);
    /// Sorts the non-fixed rows by the texts of one column; equal texts keep their order. Without a
    /// comparison the texts are compared as they are.
    void SortByColumn(int col, bool ascending, const TCellCompare& compare = {});
    /// Puts rows in a new order: row first + i takes what row order[i] shows now. order must be a
    /// permutation of first .. first + order.size() - 1 inside the grid, else nothing happens. Texts and
    /// looks set on cells move with their rows, as a sort moves them.
    void OrderRows(int first, const std::vector<int>& order);

signals:
    /// A click on the fixed row above column col.
    void ColumnHeaderClicked(int col);
    /// A click on the fixed column beside row row.
    void RowHeaderClicked(int row);
    /// The editor is about to open on a cell.
    void BeforeEdit(int col, int row);
    /// The editor is about to give a cell a text other than its own: once per edit that changes the cell,
    /// while the cell still holds its old text. An editor opened and closed again without a change (as the
    /// one that moves on to the next cell after Enter) never announces it.
    void BeforeCellEdited(int col, int row);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Inside(int col, int row) const { return Store().Inside(col, row); }
    TStringGridStore& EditStore() { return m_model->m_store; }
    /// Tells the view that the cells of a range (inside the grid) changed.
    void AnnounceCells(const TGridRect& range);
    void ApplyFixedLayout();
    void Repaint();
    void MoveToNextCell();

    TStringAlignGridModel* m_model = nullptr;
    bool m_autoEditNextCell = false;
};
