// SPDX-License-Identifier: MIT
// The cells of a string grid without the widget: texts set on cells over an optional cell source, the maps
// from shown to stored rows and columns, the looks and locks of single cells, and the grid's own looks
// (fixed rows and columns, alignments of rows and columns, fonts, editing) that decide how a cell is drawn.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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

/// \brief Read-only cells of a grid computed from data the caller holds (a matrix, a table, a report), asked
/// for only when a cell is drawn, copied or read. Columns and rows are the grid's, fixed ones included.
///
/// Text and TextLength may be called from several threads at once (the text of a large grid is made in blocks
/// of rows on all cores): they read the data and change nothing, not even a cache.
class IGridCellSource
{
public:
    virtual ~IGridCellSource() = default;
    virtual int ColCount() const = 0;
    virtual int RowCount() const = 0;
    /// The text of a cell inside (ColCount, RowCount).
    virtual QString Text(int col, int row) const = 0;
    /// The length of Text(col, row) in characters; sources that know it without building the text say so.
    virtual int TextLength(int col, int row) const { return int(Text(col, row).size()); }
    /// The font colour of a cell; an invalid colour leaves the grid's own.
    virtual QColor FontColor(int col, int row) const
    {
        Q_UNUSED(col);
        Q_UNUSED(row);
        return {};
    }
};

/// The alignment of a cell, row or column nothing was set for.
inline constexpr Qt::Alignment GridDefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

/// Looks set on one cell; each part applies only when set.
struct TGridCellLook
{
    Qt::Alignment Alignment;
    quint64 AlignmentOrder = 0; // 0: not set; else when it was set, against row and column alignments
    QColor Background;
    QColor Foreground;
    QString Family;
};

/// \brief The cells of a grid addressed by shown (column, row), both 0-based; counts never fall below 1.
///
/// A cell's text is the one set on it, else the source's (when one is set), else empty. Sorting and removing
/// columns only change the maps from shown to stored rows and columns, so a source is never copied and what
/// was set on a cell moves with it.
///
/// The first FixedRows rows and FixedCols columns are fixed cells: drawn in the fixed font and colour, never
/// edited. A cell's alignment is the latest set of its own, its row's and its column's; its font is its own
/// family, else its column's, over the font of its kind.
///
/// The const members read and change nothing: blocks of rows may be read on several threads at once while
/// nothing changes the store.
class TStringGridStore
{
public:
    TStringGridStore();

    int ColCount() const { return int(m_colMap.size()); }
    int RowCount() const { return int(m_rowMap.size()); }
    bool Inside(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < ColCount() && row < RowCount();
    }
    /// Below 1 gives 1; new columns and rows start empty, and what was set on removed ones is dropped (the
    /// font family of a removed column too, not its alignment). The fixed count is lowered to leave one
    /// scrolling column or row when it must.
    void SetColCount(int count);
    void SetRowCount(int count);

    /// Shows the cells of a source in the counts the store has: every text, look and lock set on single cells
    /// is dropped and the maps are undone. Null leaves empty cells.
    void SetSource(std::shared_ptr<const IGridCellSource> source);
    const IGridCellSource* Source() const { return m_source.get(); }

    /// The text of a cell; empty outside.
    QString Text(int col, int row) const;
    /// The length of Text(col, row), without building the text where the source need not.
    int TextLength(int col, int row) const;
    void SetText(int col, int row, const QString& text);
    /// The source's font colour of a cell, else an invalid colour.
    QColor SourceFontColor(int col, int row) const;

    /// The text of a range, one line per row ended by CR LF, cells joined by separator. A Left or Top below
    /// 0 means 0; a Right or Bottom below 0 or below Left/Top means the last column/row.
    QString CopyText(const TGridRect& range, QChar separator) const;
    /// The range as CopyText reads it, inside the store.
    TGridRect Span(const TGridRect& range) const;

    /// The looks set on a cell, or null.
    const TGridCellLook* Look(int col, int row) const;
    /// The looks of a cell inside the store, made when it had none.
    TGridCellLook& EditLook(int col, int row);
    void SetReadOnly(int col, int row, bool readOnly);
    bool ReadOnly(int col, int row) const;

    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    /// Clamped to leave at least one scrolling column or row.
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    bool IsFixedCell(int col, int row) const { return col < m_fixedCols || row < m_fixedRows; }

    /// Sets the alignment of a cell inside the store.
    void SetCellAlignment(int col, int row, Qt::Alignment alignment);
    /// Sets the alignment of every cell of a shown column or row, now and for cells created later.
    void SetColAlignment(int col, Qt::Alignment alignment);
    void SetRowAlignment(int row, Qt::Alignment alignment);
    /// The latest set of the cell's own, its row's and its column's alignment, else GridDefaultAlignment.
    Qt::Alignment CellAlignment(int col, int row) const;

    /// Sets the font family of every cell of a shown column inside the store; the empty name resets it.
    void SetColFamily(int col, const QString& family);
    /// Font of the non-fixed cells and of the fixed cells.
    void SetCellFont(const QFont& font) { m_cellFont = font; }
    const QFont& CellFont() const { return m_cellFont; }
    void SetFixedFont(const QFont& font) { m_fixedFont = font; }
    const QFont& FixedFont() const { return m_fixedFont; }
    /// Background of the fixed cells.
    void SetFixedColor(const QColor& color) { m_fixedColor = color; }
    const QColor& FixedColor() const { return m_fixedColor; }
    /// Font of one cell as drawn: its own family, else its column's, over the font for its kind.
    QFont FontOfCell(int col, int row) const;
    /// True when the cell's font is another than the font of the non-fixed cells.
    bool HasOwnFont(int col, int row) const;

    /// In-place editing of the non-fixed cells (off by default).
    void SetEditing(bool editing) { m_editing = editing; }
    bool Editing() const { return m_editing; }
    /// True for a cell inside the store that is neither fixed nor read-only, whether editing is on or not
    /// (pasting needs only this).
    bool CellEditable(int col, int row) const;
    /// True when the user may open the editor on the cell: editing is on and the cell is editable.
    bool InPlaceEditable(int col, int row) const { return m_editing && CellEditable(col, row); }

    /// Removes a column inside the store; the last remaining column is never removed. What is set on columns
    /// right of it (alignment, font family) moves left with them, and a fixed column removed lowers the fixed
    /// count.
    void RemoveColumn(int col);
    /// Sorts the rows from first on by the texts of one column (inside the store); equal texts keep their
    /// order. Without a comparison the texts are compared as they are.
    void SortRows(int first, int col, bool ascending, const TCellCompare& compare);
    /// True when order is a permutation of first .. first + order.size() - 1 inside the store.
    bool IsRowOrder(int first, const std::vector<int>& order) const;
    /// Puts rows in a new order: row first + i takes what row order[i] shows now. False, with nothing
    /// changed, unless IsRowOrder(first, order).
    bool OrderRows(int first, const std::vector<int>& order);

private:
    static quint64 Key(int storedCol, int storedRow)
    {
        return (quint64(quint32(storedCol)) << 32) | quint32(storedRow);
    }
    quint64 StoredKey(int col, int row) const { return Key(m_colMap[size_t(col)], m_rowMap[size_t(row)]); }
    /// The text of a cell inside the store.
    QString CellText(int col, int row) const;
    /// Drops what was stored for rows or columns that are no longer shown.
    void PruneStored();
    void ResizeMap(std::vector<int>& map, int& nextStored, int count);

    struct TLineAlignment
    {
        Qt::Alignment Alignment;
        quint64 Order = 0;
    };

    std::shared_ptr<const IGridCellSource> m_source;
    int m_sourceCols = 0;
    int m_sourceRows = 0;
    /// Shown column/row -> stored column/row; stored indices at or above the source's counts are the store's
    /// own. m_next* is the first stored index never handed out, so a new column or row starts empty.
    std::vector<int> m_colMap;
    std::vector<int> m_rowMap;
    int m_nextCol = 0;
    int m_nextRow = 0;
    QHash<quint64, QString> m_texts;
    QHash<quint64, TGridCellLook> m_looks;
    QSet<quint64> m_readOnlyCells;

    // The looks of rows and columns are kept by shown index: they stay with the place, not with the data a
    // sort brings there.
    QHash<int, TLineAlignment> m_colAlignment; // by shown column
    QHash<int, TLineAlignment> m_rowAlignment; // by shown row
    QHash<int, QString> m_colFamily;           // by shown column
    quint64 m_alignmentOrder = 0; // the last order handed to an alignment of a cell, row or column
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    bool m_editing = false;
    QColor m_fixedColor;
    QFont m_fixedFont;
    QFont m_cellFont;
};
