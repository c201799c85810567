// SPDX-License-Identifier: MIT
// Cells of the display windows' grids served straight from the matrices and attribute tables they show.
#pragma once

#include "core/uTStringMatrix.h"
#include "platform/uStringGridStore.h"

#include <QColor>
#include <QStringList>

#include <memory>
#include <vector>

class TSubjects;
class tsmat;

/// The text colours of a grid's cells by the enabled state of their subjects.
struct TGridColours
{
    QColor Enabled;
    QColor Disabled;
    /// The diagonal of a square matrix; invalid: as the other cells.
    QColor Diagonal;
};

/// \brief A numeric matrix shown with a header row and a label column: cell (c, r) of a square matrix is the
/// element at (row c, column r), of a rectangular one the element at (row r, column c), as "%6.3f" or "na".
/// The labels are the subjects' (their numbers when they have none), greyed for disabled subjects; a data
/// cell is greyed unless its subjects are enabled.
///
/// The elements are copied once into one block of the used cells (huge pages where the system has them, so
/// a matrix of millions of cells is copied in milliseconds); formatting happens only for the cells asked for.
class TMatrixCellSource : public IGridCellSource, public std::enable_shared_from_this<TMatrixCellSource>
{
public:
    /// A square matrix over subjects on both sides.
    TMatrixCellSource(const tsmat& matrix, const TSubjects& subjects, const TGridColours& colours);
    /// Rows over subjects, columns named by columnNames (missing names give empty headers).
    TMatrixCellSource(const tsmat& matrix, const TSubjects& subjects, const QStringList& columnNames,
                      const TGridColours& colours);
    /// Rows headed by rowLabels (their own subjects, enabled or not), columns named by columnNames.
    TMatrixCellSource(const tsmat& matrix, const QStringList& rowLabels, std::vector<bool> rowEnabled,
                      const QStringList& columnNames, const TGridColours& colours);
    ~TMatrixCellSource() override;
    TMatrixCellSource(const TMatrixCellSource&) = delete;

    /// True when the source made by the constructor of the same arguments would serve the same cells: a grid
    /// showing this one is refreshed by showing it again, without copying the matrix.
    bool Shows(const tsmat& matrix, const TSubjects& subjects, const TGridColours& colours) const;
    bool Shows(const tsmat& matrix, const TSubjects& subjects, const QStringList& columnNames,
               const TGridColours& colours) const;
    bool Shows(const tsmat& matrix, const QStringList& rowLabels, const std::vector<bool>& rowEnabled,
               const QStringList& columnNames, const TGridColours& colours) const;
    TMatrixCellSource& operator=(const TMatrixCellSource&) = delete;

    int ColCount() const override { return m_cols + 1; }
    int RowCount() const override { return m_rows + 1; }
    QString Text(int col, int row) const override;
    int TextLength(int col, int row) const override;
    QColor FontColor(int col, int row) const override;

private:
    void CopyCells(const tsmat& matrix);
    bool SameCells(const tsmat& matrix) const;
    float Element(int row, int col) const { return m_cells[size_t(row) * size_t(m_cols) + size_t(col)]; }

    bool m_square = true;
    int m_rows = 0;
    int m_cols = 0;
    float* m_cells = nullptr;
    size_t m_bytes = 0;
    QStringList m_labels;
    QStringList m_columnNames;
    std::vector<bool> m_enabled;
    TGridColours m_colours;
};

/// \brief An attribute table shown with its header row of variable names, an optional label column and a
/// last column "yes" or "no" for the enabled flag of each row; an empty value shows "na" and a disabled row
/// is greyed throughout.
class TAttributeCellSource : public IGridCellSource
{
public:
    /// columnNames are the headers of the data columns and of the enabled column, in this order.
    TAttributeCellSource(const TStringMatrix& data, const TSubjects& subjects, const QStringList& columnNames,
                         bool labelColumn, const TGridColours& colours);

    int ColCount() const override { return m_first + m_data.ColCount() + 1; }
    int RowCount() const override { return m_data.RowCount() + 1; }
    QString Text(int col, int row) const override;
    QColor FontColor(int col, int row) const override;

private:
    TStringMatrix m_data;
    QStringList m_labels;
    QStringList m_columnNames;
    std::vector<bool> m_labelEnabled;
    int m_first = 1; // the first data column of the grid
    TGridColours m_colours;
};

/// \brief A frequency report shown with its header row of column names: the report's cells, "na" for an
/// empty one, and rows whose first cell is empty (the separators of a category report) empty throughout.
/// A row is greyed when its first cell names a disabled subject, or names no subject and is not all in
/// upper case (category rows are); the header row keeps the grid's colour.
class TReportCellSource : public IGridCellSource
{
public:
    TReportCellSource(const TStringMatrix& report, const TSubjects& subjects, const TGridColours& colours);

    int ColCount() const override { return m_report.ColCount(); }
    int RowCount() const override { return m_report.RowCount() + 1; }
    QString Text(int col, int row) const override;
    QColor FontColor(int col, int row) const override;

private:
    TStringMatrix m_report;
    /// Per report row: 0 separator, 1 shown in the enabled colour, 2 greyed.
    std::vector<unsigned char> m_rowLook;
    TGridColours m_colours;
};
