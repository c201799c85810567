// SPDX-License-Identifier: MIT
#include "core/ui/uGridCellSources.h"

#include "core/uCommonObjects.h"
#include "core/utmat.h"
#include "core/utvec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

/// Memory for a block of cells: large blocks on huge pages (see AllocateLargeCellBlock), so a matrix of
/// millions of cells is copied in milliseconds. Both kinds are freed with std::free.
void* AllocateCells(size_t bytes)
{
    // Blocks of LargeCellBlock bytes or more go to AllocateLargeCellBlock, smaller ones to malloc.
    // An empty matrix asks malloc for one byte, because malloc(0) may return null, and CopyCells
    // would take null as a failed allocation and throw.
    return bytes >= LargeCellBlock ? AllocateLargeCellBlock(bytes) : std::malloc(bytes == 0 ? 1 : bytes);
}

QString LabelOf(const QStringList& labels, int index)
{
    // Labels are one-based: index 1 reads labels[0]. An index below 1 or past the list shows its
    // own number; with three labels, index 5 gives "5".
    return index >= 1 && index <= labels.size() ? labels.at(index - 1) : QString::number(index);
}

std::vector<bool> EnabledFlags(const TSubjects& subjects, int count)
{
    // A negative count yields an empty vector instead of a huge size_t size, and the loop below
    // then never runs.
    std::vector<bool> flags(size_t(std::max(count, 0)));
    for (int row = 0; row < count; ++row) {
        flags[size_t(row)] = subjects.IsEnabled(row);
    }
    return flags;
}

QStringList HeaderLabels(const TSubjects& subjects, int count)
{
    const QStringList labels = subjects.GetLabels();
    QStringList result;
    result.reserve(count);
    for (int index = 1; index <= count; ++index) {
        result << LabelOf(labels, index);
    }
    return result;
}

bool SameColours(const TGridColours& a, const TGridColours& b)
{
    return a.Enabled == b.Enabled && a.Disabled == b.Disabled && a.Diagonal == b.Diagonal;
}

} // namespace

TMatrixCellSource::TMatrixCellSource(const tsmat& matrix, const TSubjects& subjects,
                                     const TGridColours& colours)
    : m_square(true), m_rows(matrix.Rows()), m_cols(matrix.Cols()), m_colours(colours)
{
    // A square matrix takes labels and flags for max(rows, cols) subjects, so the header row and
    // the label column both find an entry for every index even if Rows and Cols differ.
    m_labels = HeaderLabels(subjects, std::max(m_rows, m_cols));
    m_enabled = EnabledFlags(subjects, std::max(m_rows, m_cols));
    CopyCells(matrix);
}

TMatrixCellSource::TMatrixCellSource(const tsmat& matrix, const TSubjects& subjects,
                                     const QStringList& columnNames, const TGridColours& colours)
    : m_square(false), m_rows(matrix.Rows()), m_cols(matrix.Cols()), m_columnNames(columnNames),
      m_colours(colours)
{
    // Only the rows stand for subjects here. The column headers come from columnNames.
    m_labels = HeaderLabels(subjects, m_rows);
    m_enabled = EnabledFlags(subjects, m_rows);
    CopyCells(matrix);
}

TMatrixCellSource::TMatrixCellSource(const tsmat& matrix, const QStringList& rowLabels,
                                     std::vector<bool> rowEnabled, const QStringList& columnNames,
                                     const TGridColours& colours)
    : m_square(false), m_rows(matrix.Rows()), m_cols(matrix.Cols()), m_columnNames(columnNames),
      m_enabled(std::move(rowEnabled)), m_colours(colours)
{
    // Rows beyond rowLabels fall back to their numbers through LabelOf.
    for (int index = 1; index <= m_rows; ++index) {
        m_labels << LabelOf(rowLabels, index);
    }
    // A rowEnabled shorter than the row count is padded with true, and a longer one is cut. This
    // leaves exactly one flag per row, which FontColor indexes unchecked.
    m_enabled.resize(size_t(std::max(m_rows, 0)), true);
    CopyCells(matrix);
}

TMatrixCellSource::~TMatrixCellSource()
{
    // Both kinds of block from AllocateCells are released with std::free.
    std::free(m_cells);
}

void TMatrixCellSource::CopyCells(const tsmat& matrix)
{
    // Negative dimensions are clamped to zero so the byte count and the copy loop stay
    // non-negative. SameCells clamps the new matrix the same way before comparing sizes.
    m_rows = std::max(m_rows, 0);
    m_cols = std::max(m_cols, 0);
    // For example, 1000 rows by 2000 columns gives 1000 * 2000 * 4 = 8,000,000 bytes.
    m_bytes = size_t(m_rows) * size_t(m_cols) * sizeof(float);
    m_cells = static_cast<float*>(AllocateCells(m_bytes));
    if (m_cells == nullptr) {
        throw std::bad_alloc();
    }
    // RowPtr is indexed from 1 here. Row r's m_cols floats land at offset (r-1)*m_cols, the
    // row-major layout Element reads.
    for (int row = 1; row <= m_rows; ++row) {
        std::memcpy(m_cells + size_t(row - 1) * size_t(m_cols), matrix.RowPtr(row),
                    size_t(m_cols) * sizeof(float));
    }
}

bool TMatrixCellSource::SameCells(const tsmat& matrix) const
{
    if (std::max(matrix.Rows(), 0) != m_rows || std::max(matrix.Cols(), 0) != m_cols) {
        return false;
    }
    for (int row = 1; row <= m_rows; ++row) {
        // memcmp compares bit patterns, so a NaN equals the same NaN bits, while 0.0 and -0.0
        // differ.
        if (std::memcmp(m_cells + size_t(row - 1) * size_t(m_cols), matrix.RowPtr(row),
                        size_t(m_cols) * sizeof(float)) != 0) {
            return false;
        }
    }
    return true;
}

bool TMatrixCellSource::Shows(const tsmat& matrix, const TSubjects& subjects,
                              const TGridColours& colours) const
{
    // The count is derived as in the square constructor, so the freshly built label and flag lists
    // line up with the stored ones.
    const int count = std::max(matrix.Rows(), matrix.Cols());
    return m_square && SameColours(m_colours, colours) && SameCells(matrix) &&
           m_labels == HeaderLabels(subjects, count) && m_enabled == EnabledFlags(subjects, count);
}

bool TMatrixCellSource::Shows(const tsmat& matrix, const TSubjects& subjects, const QStringList& columnNames,
                              const TGridColours& colours) const
{
    // The cheaper comparisons run before SameCells, so a changed colour or column name returns
    // false without scanning the cells.
    return !m_square && SameColours(m_colours, colours) && m_columnNames == columnNames &&
           SameCells(matrix) && m_labels == HeaderLabels(subjects, matrix.Rows()) &&
           m_enabled == EnabledFlags(subjects, matrix.Rows());
}

bool TMatrixCellSource::Shows(const tsmat& matrix, const QStringList& rowLabels,
                              const std::vector<bool>& rowEnabled, const QStringList& columnNames,
                              const TGridColours& colours) const
{
    if (m_square || !(SameColours(m_colours, colours)) || m_columnNames != columnNames ||
        !SameCells(matrix)) {
        return false;
    }
    // Each row is checked against what the third constructor would have stored: a LabelOf fallback
    // for missing labels and true for missing flags. Entries of rowEnabled past m_rows are
    // ignored, matching the resize there.
    for (int index = 1; index <= m_rows; ++index) {
        if (m_labels.at(index - 1) != LabelOf(rowLabels, index) ||
            m_enabled[size_t(index - 1)] !=
                (size_t(index - 1) < rowEnabled.size() ? rowEnabled[size_t(index - 1)] : true)) {
            return false;
        }
    }
    return true;
}

QString TMatrixCellSource::Text(int col, int row) const
{
    // Row 0 is the header row and column 0 the label column. Their shared corner cell is empty.
    if (row == 0) {
        if (col == 0) {
            return {};
        }
        // QStringList::value gives an empty string for a missing name, so short name lists leave
        // blank headers.
        return m_square ? m_labels.value(col - 1) : m_columnNames.value(col - 1);
    }
    if (col == 0) {
        return m_labels.value(row - 1);
    }
    // A square matrix reads as element (row c, column r): the shown matrices are symmetric either way.
    return FormatMatrixValue(m_square ? Element(col - 1, row - 1) : Element(row - 1, col - 1));
}

int TMatrixCellSource::TextLength(int col, int row) const
{
    if (row == 0 || col == 0) {
        return int(Text(col, row).size());
    }
    // The element is chosen with the same swap of indices for square matrices as in Text.
    const float value = m_square ? Element(col - 1, row - 1) : Element(row - 1, col - 1);
    // "%6.3f" of a value below 9.999 in size has one integer digit: five characters with the sign at most
    // six, padded to six. Rounding cannot carry into a second digit below 9.9995, so the margin is safe.
    if (std::isfinite(value) && std::fabs(value) < 9.999f) {
        return 6;
    }
    // Larger values, NaN and infinities are actually formatted so that their real length is
    // counted.
    return int(FormatMatrixValue(value).size());
}

QColor TMatrixCellSource::FontColor(int col, int row) const
{
    // m_enabled is indexed one-based. For a square matrix it covers max(rows, cols) subjects, so
    // both a column index and a row index fit.
    const auto enabled = [this](int index) { return index >= 1 && m_enabled[size_t(index - 1)]; };
    const auto colourOf = [this](bool on) { return on ? m_colours.Enabled : m_colours.Disabled; };
    if (row == 0 && col == 0) {
        return m_colours.Enabled;
    }
    if (row == 0) {
        return m_square ? colourOf(enabled(col)) : m_colours.Enabled;
    }
    if (col == 0) {
        return colourOf(enabled(row));
    }
    if (!m_square) {
        return colourOf(enabled(row));
    }
    // The diagonal colour applies only when valid. Otherwise diagonal cells fall through to the
    // rule for other cells.
    if (col == row && m_colours.Diagonal.isValid()) {
        return m_colours.Diagonal;
    }
    // A square matrix's data cell shows enabled only when both its row subject and its column
    // subject are enabled.
    return colourOf(enabled(col) && enabled(row));
}

TAttributeCellSource::TAttributeCellSource(const TStringMatrix& data, const TSubjects& subjects,
                                           const QStringList& columnNames, bool labelColumn,
                                           const TGridColours& colours)
    : m_data(data), m_columnNames(columnNames), m_first(labelColumn ? 1 : 0), m_colours(colours)
{
    // Without a label column m_first is 0, so no col is below m_first and the empty m_labels and
    // m_labelEnabled are never read.
    if (labelColumn) {
        m_labels = HeaderLabels(subjects, data.RowCount());
        m_labelEnabled = EnabledFlags(subjects, data.RowCount());
    }
}

QString TAttributeCellSource::Text(int col, int row) const
{
    if (row == 0) {
        // After any label column, the headers run through the data column names and end with the
        // enabled column's name.
        return col < m_first ? QString() : m_columnNames.value(col - m_first);
    }
    if (col < m_first) {
        return m_labels.value(row - 1);
    }
    const int dataCol = col - m_first;
    // The column just past the data is the enabled column. With a label column and 3 data columns,
    // grid column 4 gives dataCol 3, which shows "yes" or "no".
    if (dataCol >= m_data.ColCount()) {
        return m_data.IsRowEnabled(row - 1) ? QStringLiteral("yes") : QStringLiteral("no");
    }
    const QString text = m_data.GetCell(dataCol, row - 1);
    return text.isEmpty() ? QStringLiteral("na") : text;
}

QColor TAttributeCellSource::FontColor(int col, int row) const
{
    if (row == 0) {
        return m_colours.Enabled;
    }
    // The label column follows the subject's flag, while the other cells follow the table row's
    // own flag, so the two can differ within one row.
    const bool enabled = col < m_first ? m_labelEnabled[size_t(row - 1)] : m_data.IsRowEnabled(row - 1);
    return enabled ? m_colours.Enabled : m_colours.Disabled;
}

TReportCellSource::TReportCellSource(const TStringMatrix& report, const TSubjects& subjects,
                                     const TGridColours& colours)
    : m_report(report), m_rowLook(size_t(report.RowCount()), 0), m_colours(colours)
{
    for (int row = 0; row < report.RowCount(); ++row) {
        const QString key = report.GetCell(0, row);
        if (key.isEmpty()) {
            continue;
        }
        const int subject = subjects.IndexOfID(key);
        // A key that names no subject counts as enabled only when it equals its upper-case form:
        // "TOTAL" is enabled, "Total" is greyed.
        const bool enabled = subject >= 0 ? subjects.IsEnabled(subject) : key == key.toUpper();
        m_rowLook[size_t(row)] = enabled ? 1 : 2;
    }
}

QString TReportCellSource::Text(int col, int row) const
{
    if (row == 0) {
        // Report row r is shown on grid row r+1, below this header row.
        return m_report.ColName(col);
    }
    if (m_rowLook[size_t(row - 1)] == 0) {
        return {};
    }
    const QString text = m_report.GetCell(col, row - 1);
    // The first column keeps an empty text as it is. Other columns show "na" for it.
    return text.isEmpty() && col > 0 ? QStringLiteral("na") : text;
}

QColor TReportCellSource::FontColor(int col, int row) const
{
    Q_UNUSED(col);
    if (row == 0) {
        // The header row returns an invalid QColor, as does a separator row below.
        return {};
    }
    switch (m_rowLook[size_t(row - 1)]) {
    case 1:
        return m_colours.Enabled;
    case 2:
        return m_colours.Disabled;
    default:
        return {};
    }
}
