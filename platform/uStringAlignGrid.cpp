// SPDX-License-Identifier: MIT
#include "platform/uStringAlignGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace {

constexpr Qt::Alignment DefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

quint64 CellKey(int col, int row)
{
    return (quint64(quint32(col)) << 32) | quint32(row);
}

/// Draws fixed cells that are not shown as headers in the fixed colour and font.
class TGridDelegate : public QStyledItemDelegate
{
public:
    explicit TGridDelegate(TStringAlignGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->IsFixedCell(index.column(), index.row())) {
            if (!index.data(Qt::BackgroundRole).isValid()) {
                option->backgroundBrush = m_grid->FixedColor();
            }
            option->font = m_grid->FontOfCell(index.column(), index.row());
        } else if (index.data(Qt::FontRole).isValid()) {
            option->font = m_grid->FontOfCell(index.column(), index.row());
        }
    }

private:
    TStringAlignGrid* m_grid = nullptr;
};

} // namespace

TStringAlignGrid::TStringAlignGrid(QWidget* parent)
    : QTableWidget(parent), m_fixedColor(QToolTip::palette().color(QPalette::ToolTipBase)),
      m_fixedFont(font())
{
    setItemDelegate(new TGridDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setMinimumSectionSize(4);
    horizontalHeader()->setDefaultAlignment(DefaultAlignment);
    verticalHeader()->setDefaultAlignment(DefaultAlignment);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    setColumnCount(1);
    setRowCount(1);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (MirrorsFixedRow()) {
            emit ColumnHeaderClicked(col);
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        if (MirrorsFixedCol()) {
            emit RowHeaderClicked(row);
        }
    });
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (row < m_fixedRows && col >= m_fixedCols) {
            emit ColumnHeaderClicked(col);
        } else if (col < m_fixedCols && row >= m_fixedRows) {
            emit RowHeaderClicked(row);
        }
    });
    ApplyFixedLayout();
}

void TStringAlignGrid::SetColCount(int count)
{
    count = std::max(count, 1);
    setColumnCount(count);
    m_fixedCols = std::min(m_fixedCols, count - 1);
    ApplyFixedLayout();
}

void TStringAlignGrid::SetRowCount(int count)
{
    count = std::max(count, 1);
    setRowCount(count);
    m_fixedRows = std::min(m_fixedRows, count - 1);
    ApplyFixedLayout();
}

void TStringAlignGrid::SetFixedCols(int count)
{
    m_fixedCols = std::clamp(count, 0, ColCount() - 1);
    ApplyFixedLayout();
}

void TStringAlignGrid::SetFixedRows(int count)
{
    m_fixedRows = std::clamp(count, 0, RowCount() - 1);
    ApplyFixedLayout();
}

QString TStringAlignGrid::Cell(int col, int row) const
{
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void TStringAlignGrid::SetCell(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) {
        return;
    }
    EnsureItem(col, row)->setText(text);
    SyncHeaderCell(col, row);
}

QTableWidgetItem* TStringAlignGrid::EnsureItem(int col, int row)
{
    QTableWidgetItem* cell = item(row, col);
    if (cell == nullptr) {
        cell = new QTableWidgetItem();
        cell->setTextAlignment(CellAlignment(col, row));
        setItem(row, col, cell);
    }
    return cell;
}

TGridRect TStringAlignGrid::Selection() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty()) {
        return {};
    }
    TGridRect rect{ranges.first().leftColumn(), ranges.first().topRow(), ranges.first().rightColumn(),
                   ranges.first().bottomRow()};
    for (const QTableWidgetSelectionRange& range : ranges) {
        rect.Left = std::min(rect.Left, range.leftColumn());
        rect.Top = std::min(rect.Top, range.topRow());
        rect.Right = std::max(rect.Right, range.rightColumn());
        rect.Bottom = std::max(rect.Bottom, range.bottomRow());
    }
    return rect;
}

void TStringAlignGrid::SetSelection(const TGridRect& rect)
{
    clearSelection();
    if (rect.Left < 0 || rect.Top < 0 || rect.Left >= ColCount() || rect.Top >= RowCount()) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    const int right = std::clamp(rect.Right, rect.Left, ColCount() - 1);
    const int bottom = std::clamp(rect.Bottom, rect.Top, RowCount() - 1);
    selectionModel()->setCurrentIndex(model()->index(rect.Top, rect.Left), QItemSelectionModel::NoUpdate);
    setRangeSelected(QTableWidgetSelectionRange(rect.Top, rect.Left, bottom, right), true);
}

bool TStringAlignGrid::EditorMode() const
{
    return state() == QAbstractItemView::EditingState;
}

QString TStringAlignGrid::CopyText(const TGridRect& range, QChar separator) const
{
    const int left = std::max(range.Left, 0);
    const int top = std::max(range.Top, 0);
    const int right =
        range.Right < 0 || range.Right < left ? ColCount() - 1 : std::min(range.Right, ColCount() - 1);
    const int bottom =
        range.Bottom < 0 || range.Bottom < top ? RowCount() - 1 : std::min(range.Bottom, RowCount() - 1);
    QString text;
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            if (col > left) {
                text += separator;
            }
            text += Cell(col, row);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TStringAlignGrid::CopyToClipboard(const TGridRect& range, QChar separator) const
{
    QGuiApplication::clipboard()->setText(CopyText(range, separator));
}

void TStringAlignGrid::PasteText(const QString& text, const TGridRect& range, QChar separator)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = normalised.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the line end after the last row starts no row of its own
    }
    const int left = std::max(range.Left, 0);
    const int top = std::max(range.Top, 0);
    const int right =
        range.Right < 0 || range.Right < left ? ColCount() - 1 : std::min(range.Right, ColCount() - 1);
    const int bottom =
        range.Bottom < 0 || range.Bottom < top ? RowCount() - 1 : std::min(range.Bottom, RowCount() - 1);
    for (int line = 0; line < lines.size() && top + line <= bottom; ++line) {
        const QStringList fields = lines.at(line).split(separator);
        for (int field = 0; field < fields.size() && left + field <= right; ++field) {
            const int col = left + field;
            const int row = top + line;
            if (CellEditable(col, row)) {
                SetCell(col, row, fields.at(field));
            }
        }
    }
}

void TStringAlignGrid::PasteFromClipboard(const TGridRect& range, QChar separator)
{
    PasteText(QGuiApplication::clipboard()->text(), range, separator);
}

void TStringAlignGrid::SetEditing(bool editing)
{
    m_editing = editing;
    setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
}

void TStringAlignGrid::SetCellEditable(int col, int row, bool editable)
{
    if (editable) {
        m_readOnlyCells.remove(CellKey(col, row));
    } else {
        m_readOnlyCells.insert(CellKey(col, row));
    }
}

bool TStringAlignGrid::CellEditable(int col, int row) const
{
    return col >= 0 && row >= 0 && col < ColCount() && row < RowCount() && !IsFixedCell(col, row) &&
           !m_readOnlyCells.contains(CellKey(col, row));
}

void TStringAlignGrid::SetCellAlignment(int col, int row, Qt::Alignment alignment)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) {
        return;
    }
    EnsureItem(col, row)->setTextAlignment(alignment);
    SyncHeaderCell(col, row);
}

void TStringAlignGrid::SetColAlignment(int col, Qt::Alignment alignment)
{
    m_colAlignment.insert(col, alignment);
    for (int row = 0; row < RowCount(); ++row) {
        if (QTableWidgetItem* cell = item(row, col)) {
            cell->setTextAlignment(alignment);
            SyncHeaderCell(col, row);
        }
    }
}

void TStringAlignGrid::SetRowAlignment(int row, Qt::Alignment alignment)
{
    m_rowAlignment.insert(row, alignment);
    for (int col = 0; col < ColCount(); ++col) {
        if (QTableWidgetItem* cell = item(row, col)) {
            cell->setTextAlignment(alignment);
            SyncHeaderCell(col, row);
        }
    }
}

Qt::Alignment TStringAlignGrid::CellAlignment(int col, int row) const
{
    if (const QTableWidgetItem* cell = item(row, col)) {
        return Qt::Alignment(cell->textAlignment());
    }
    if (m_rowAlignment.contains(row)) {
        return m_rowAlignment.value(row);
    }
    return m_colAlignment.value(col, DefaultAlignment);
}

void TStringAlignGrid::SetCellColor(int col, int row, const QColor& color)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) {
        return;
    }
    EnsureItem(col, row)->setBackground(color);
    SyncHeaderCell(col, row);
}

void TStringAlignGrid::SetCellFontColor(int col, int row, const QColor& color)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) {
        return;
    }
    EnsureItem(col, row)->setForeground(color);
    SyncHeaderCell(col, row);
}

QColor TStringAlignGrid::CellFontColor(int col, int row) const
{
    const QTableWidgetItem* cell = item(row, col);
    if (cell && cell->data(Qt::ForegroundRole).isValid()) {
        return cell->foreground().color();
    }
    return palette().color(QPalette::Text);
}

void TStringAlignGrid::SetCellFontName(int col, int row, const QString& family)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) {
        return;
    }
    QFont cellFont = IsFixedCell(col, row) ? m_fixedFont : font();
    cellFont.setFamily(family);
    EnsureItem(col, row)->setFont(cellFont);
    SyncHeaderCell(col, row);
}

QFont TStringAlignGrid::FontOfCell(int col, int row) const
{
    QFont base = IsFixedCell(col, row) ? m_fixedFont : font();
    const QTableWidgetItem* cell = item(row, col);
    if (cell && cell->data(Qt::FontRole).isValid()) {
        base.setFamily(cell->font().family());
    }
    return base;
}

void TStringAlignGrid::SetCellFont(const QFont& cellFont)
{
    setFont(cellFont);
    viewport()->update();
}

void TStringAlignGrid::SetFixedFont(const QFont& fixedFont)
{
    m_fixedFont = fixedFont;
    horizontalHeader()->setFont(fixedFont);
    verticalHeader()->setFont(fixedFont);
    SyncAllHeaders();
    viewport()->update();
}

void TStringAlignGrid::SetFixedColor(const QColor& color)
{
    m_fixedColor = color;
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        QPalette headerPalette = header->palette();
        headerPalette.setColor(QPalette::Button, color);
        headerPalette.setColor(QPalette::Window, color);
        header->setPalette(headerPalette);
    }
    viewport()->update();
}

int TStringAlignGrid::ColWidth(int col) const
{
    if (col == 0 && MirrorsFixedCol()) {
        return verticalHeader()->width();
    }
    return columnWidth(col);
}

void TStringAlignGrid::SetColWidth(int col, int width)
{
    if (col == 0 && MirrorsFixedCol()) {
        verticalHeader()->setFixedWidth(width);
    }
    setColumnWidth(col, width);
}

void TStringAlignGrid::SetDefaultColWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
}

void TStringAlignGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
}

void TStringAlignGrid::DeleteColumn(int col)
{
    if (col < 0 || col >= ColCount() || ColCount() <= 1) {
        return;
    }
    removeColumn(col);
    if (col < m_fixedCols) {
        --m_fixedCols;
    }
    m_fixedCols = std::min(m_fixedCols, ColCount() - 1);
    QHash<int, Qt::Alignment> shifted;
    for (auto it = m_colAlignment.cbegin(); it != m_colAlignment.cend(); ++it) {
        if (it.key() != col) {
            shifted.insert(it.key() > col ? it.key() - 1 : it.key(), it.value());
        }
    }
    m_colAlignment = shifted;
    QSet<quint64> readOnly;
    for (quint64 key : std::as_const(m_readOnlyCells)) {
        const int keyCol = int(key >> 32);
        const int keyRow = int(key & 0xffffffffu);
        if (keyCol != col) {
            readOnly.insert(CellKey(keyCol > col ? keyCol - 1 : keyCol, keyRow));
        }
    }
    m_readOnlyCells = readOnly;
    ApplyFixedLayout();
}

void TStringAlignGrid::SortByColumn(int col, bool ascending, const TCellCompare& compare)
{
    if (col < 0 || col >= ColCount() || RowCount() - m_fixedRows < 2) {
        return;
    }
    std::vector<std::vector<QTableWidgetItem*>> rows;
    for (int row = m_fixedRows; row < RowCount(); ++row) {
        std::vector<QTableWidgetItem*> cells;
        for (int column = 0; column < ColCount(); ++column) {
            cells.push_back(takeItem(row, column));
        }
        rows.push_back(std::move(cells));
    }
    const auto textOf = [col](const std::vector<QTableWidgetItem*>& cells) {
        return cells[size_t(col)] ? cells[size_t(col)]->text() : QString();
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const int order = compare ? compare(textOf(a), textOf(b)) : QString::compare(textOf(a), textOf(b));
        return ascending ? order < 0 : order > 0;
    });
    for (size_t index = 0; index < rows.size(); ++index) {
        for (int column = 0; column < ColCount(); ++column) {
            if (rows[index][size_t(column)]) {
                setItem(m_fixedRows + int(index), column, rows[index][size_t(column)]);
            }
        }
    }
    SyncAllHeaders();
}

bool TStringAlignGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid() || !m_editing || !CellEditable(index.column(), index.row())) {
        return false;
    }
    const bool opens = state() != QAbstractItemView::EditingState &&
                       (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger));
    if (opens) {
        emit BeforeEdit(index.column(), index.row());
    }
    return QTableWidget::edit(index, trigger, event);
}

void TStringAlignGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_autoEditNextCell) {
        MoveToNextCell();
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
    }
}

void TStringAlignGrid::MoveToNextCell()
{
    const int firstRow = m_fixedRows;
    const int firstCol = m_fixedCols;
    int col = currentColumn();
    int row = currentRow() + 1;
    if (row >= RowCount()) {
        row = firstRow;
        ++col;
        if (col >= ColCount()) {
            col = firstCol;
        }
    }
    setCurrentCell(row, col);
}

void TStringAlignGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !EditorMode() && m_editing && currentIndex().isValid()) {
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, event);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TStringAlignGrid::ApplyFixedLayout()
{
    horizontalHeader()->setVisible(MirrorsFixedRow());
    verticalHeader()->setVisible(MirrorsFixedCol());
    if (RowCount() > 0) {
        setRowHidden(0, MirrorsFixedRow());
    }
    if (ColCount() > 0) {
        setColumnHidden(0, MirrorsFixedCol());
    }
    if (!MirrorsFixedCol()) {
        verticalHeader()->setMinimumWidth(0);
        verticalHeader()->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    SyncAllHeaders();
    viewport()->update();
}

void TStringAlignGrid::SyncHeaderCell(int col, int row)
{
    const bool mirrorRow = row == 0 && MirrorsFixedRow();
    const bool mirrorCol = col == 0 && MirrorsFixedCol();
    if (!mirrorRow && !mirrorCol) {
        return;
    }
    const QTableWidgetItem* cell = item(row, col);
    const auto makeHeader = [&]() {
        auto* header = new QTableWidgetItem(cell ? cell->text() : QString());
        header->setTextAlignment(CellAlignment(col, row));
        header->setFont(FontOfCell(col, row));
        if (cell && cell->data(Qt::ForegroundRole).isValid()) {
            header->setForeground(cell->foreground());
        }
        if (cell && cell->data(Qt::BackgroundRole).isValid()) {
            header->setBackground(cell->background());
        }
        return header;
    };
    // The corner cell belongs to no header when both the fixed row and the fixed column are headers.
    if (mirrorRow && !(col == 0 && MirrorsFixedCol())) {
        setHorizontalHeaderItem(col, makeHeader());
    }
    if (mirrorCol && !(row == 0 && MirrorsFixedRow())) {
        setVerticalHeaderItem(row, makeHeader());
    }
}

void TStringAlignGrid::SyncAllHeaders()
{
    if (MirrorsFixedRow()) {
        for (int col = 0; col < ColCount(); ++col) {
            SyncHeaderCell(col, 0);
        }
    }
    if (MirrorsFixedCol()) {
        for (int row = 0; row < RowCount(); ++row) {
            SyncHeaderCell(0, row);
        }
    }
}
