// SPDX-License-Identifier: MIT
// The cells of a string grid without the widget: texts set on cells over an optional cell source, the maps
// from shown to stored rows and columns, and the looks and locks of single cells.
#pragma once

#include <QColor>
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
    /// Below 1 gives 1; new columns and rows start empty, and what was set on removed ones is dropped.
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

    /// Removes a column inside the store; the last remaining column is never removed.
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
};
