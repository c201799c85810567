// SPDX-License-Identifier: MIT
#include "platform/uStringAlignGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace {

constexpr Qt::Alignment DefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

/// A range with negative or reversed far edges reaching to the grid's last column and row.
struct TSpan
{
    int Left;
    int Top;
    int Right;
    int Bottom;
};

TSpan SpanOf(const TGridRect& range, int colCount, int rowCount)
{
    const int left = std::max(range.Left, 0);
    const int top = std::max(range.Top, 0);
    const int right =
        range.Right < 0 || range.Right < left ? colCount - 1 : std::min(range.Right, colCount - 1);
    const int bottom =
        range.Bottom < 0 || range.Bottom < top ? rowCount - 1 : std::min(range.Bottom, rowCount - 1);
    return {left, top, right, bottom};
}

/// \brief Draws a cell as a grid does: background, one line of text clipped to the cell, the focus frame.
/// Drawing through the style's item-view element lays every text out for eliding, which makes a screen of
/// thousands of cells slow to draw and to scroll; editing still goes through the styled delegate.
class TGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        constexpr int TextMargin = 3; // as the style leaves beside an item's text
        const QAbstractItemModel* model = index.model();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette::ColorGroup group =
            option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        if (selected) {
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        } else if (const QVariant background = model->data(index, Qt::BackgroundRole); background.isValid()) {
            painter->fillRect(option.rect, background.value<QBrush>());
        }
        const QString text = model->data(index, Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            // Only what differs from the last cell is set: most cells share font and colour.
            const QVariant fontData = model->data(index, Qt::FontRole);
            const QFont font = fontData.isValid() ? fontData.value<QFont>() : option.font;
            if (painter->font() != font) {
                painter->setFont(font);
            }
            QColor colour =
                option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
            if (!selected) {
                if (const QVariant foreground = model->data(index, Qt::ForegroundRole);
                    foreground.isValid()) {
                    colour = foreground.value<QColor>();
                }
            }
            if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine) {
                painter->setPen(colour);
            }
            const Qt::Alignment alignment(model->data(index, Qt::TextAlignmentRole).toInt());
            // drawText clips to the rectangle it is given: text wider than its cell is cut at the cell's
            // edge.
            painter->drawText(option.rect.adjusted(TextMargin, 0, -TextMargin, 0),
                              int(alignment) | Qt::TextSingleLine, text);
        }
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            painter->save();
            QPen pen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The model

TStringAlignGridModel::TStringAlignGridModel(TStringAlignGrid* grid) : QAbstractTableModel(grid), m_grid(grid)
{
}

int TStringAlignGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->RowCount();
}

int TStringAlignGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->ColCount();
}

QVariant TStringAlignGridModel::data(const QModelIndex& index, int role) const
{
    const int col = index.column();
    const int row = index.row();
    if (!index.isValid() || !m_grid->Inside(col, row)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_grid->CellText(col, row);
    case Qt::TextAlignmentRole:
        return int(m_grid->CellAlignment(col, row).toInt());
    case Qt::ForegroundRole: {
        const TStringAlignGrid::TCellLook* look = m_grid->LookOf(col, row);
        if (look && look->Foreground.isValid()) {
            return look->Foreground;
        }
        const QColor colour = m_grid->SourceFontColor(col, row);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::BackgroundRole: {
        const TStringAlignGrid::TCellLook* look = m_grid->LookOf(col, row);
        if (look && look->Background.isValid()) {
            return look->Background;
        }
        return m_grid->IsFixedCell(col, row) ? QVariant(m_grid->FixedColor()) : QVariant();
    }
    case Qt::FontRole: {
        const TStringAlignGrid::TCellLook* look = m_grid->LookOf(col, row);
        if (m_grid->IsFixedCell(col, row) || (look && !look->Family.isEmpty()) ||
            m_grid->m_colFamily.contains(col)) {
            return m_grid->FontOfCell(col, row);
        }
        return {};
    }
    default:
        return {};
    }
}

bool TStringAlignGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_grid->Inside(index.column(), index.row())) {
        return false;
    }
    const QString text = value.toString();
    if (text == m_grid->Cell(index.column(), index.row())) {
        return true;
    }
    emit m_grid->BeforeCellEdited(index.column(), index.row());
    m_grid->SetCell(index.column(), index.row(), text);
    emit dataChanged(index, index);
    return true;
}

QVariant TStringAlignGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A single fixed row or column is drawn by the view's header over the hidden row 0 or column 0.
    const bool horizontal = orientation == Qt::Horizontal;
    const bool mirrored = horizontal ? m_grid->FixedRows() == 1 : m_grid->FixedCols() == 1;
    const int col = horizontal ? section : 0;
    const int row = horizontal ? 0 : section;
    if (!mirrored || !m_grid->Inside(col, row)) {
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (role == Qt::BackgroundRole) {
        const QVariant own = data(index(row, col), role);
        return own.isValid() ? own : QVariant(m_grid->FixedColor());
    }
    return data(index(row, col), role);
}

Qt::ItemFlags TStringAlignGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_grid->Editing() && m_grid->CellEditable(index.column(), index.row())) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// The grid

TStringAlignGrid::TStringAlignGrid(QWidget* parent)
    : QTableView(parent), m_model(new TStringAlignGridModel(this)), m_colMap{0}, m_rowMap{0}, m_nextCol(1),
      m_nextRow(1), m_fixedColor(QToolTip::palette().color(QPalette::ToolTipBase)), m_fixedFont(font())
{
    setModel(m_model);
    setItemDelegate(new TGridDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Scrolling a grid of thousands of columns by pixels keeps the thumb and the wheel smooth.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setMinimumSectionSize(4);
        header->setDefaultAlignment(DefaultAlignment);
        header->setHighlightSections(false);
        header->setSectionResizeMode(QHeaderView::Interactive);
    }
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (m_fixedRows == 1) {
            emit ColumnHeaderClicked(col);
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        if (m_fixedCols == 1) {
            emit RowHeaderClicked(row);
        }
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int row = index.row();
        const int col = index.column();
        if (row < m_fixedRows && col >= m_fixedCols) {
            emit ColumnHeaderClicked(col);
        } else if (col < m_fixedCols && row >= m_fixedRows) {
            emit RowHeaderClicked(row);
        }
    });
    ApplyFixedLayout();
}

void TStringAlignGrid::ResizeMap(std::vector<int>& map, int& nextStored, int count)
{
    if (count < int(map.size())) {
        map.resize(size_t(count));
        PruneStored();
        return;
    }
    while (int(map.size()) < count) {
        map.push_back(nextStored++);
    }
}

void TStringAlignGrid::SetColCount(int count)
{
    count = std::max(count, 1);
    const int old = ColCount();
    if (count > old) {
        m_model->beginInsertColumns(QModelIndex(), old, count - 1);
        ResizeMap(m_colMap, m_nextCol, count);
        m_model->endInsertColumns();
    } else if (count < old) {
        m_model->beginRemoveColumns(QModelIndex(), count, old - 1);
        ResizeMap(m_colMap, m_nextCol, count);
        m_model->endRemoveColumns();
        for (auto it = m_colFamily.begin(); it != m_colFamily.end();) {
            it = it.key() >= count ? m_colFamily.erase(it) : std::next(it);
        }
    }
    m_fixedCols = std::min(m_fixedCols, count - 1);
    ApplyFixedLayout();
}

void TStringAlignGrid::SetRowCount(int count)
{
    count = std::max(count, 1);
    const int old = RowCount();
    if (count > old) {
        m_model->beginInsertRows(QModelIndex(), old, count - 1);
        ResizeMap(m_rowMap, m_nextRow, count);
        m_model->endInsertRows();
    } else if (count < old) {
        m_model->beginRemoveRows(QModelIndex(), count, old - 1);
        ResizeMap(m_rowMap, m_nextRow, count);
        m_model->endRemoveRows();
    }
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

void TStringAlignGrid::SetCellSource(std::shared_ptr<const IGridCellSource> source)
{
    const int cols = source ? std::max(source->ColCount(), 1) : ColCount();
    const int rows = source ? std::max(source->RowCount(), 1) : RowCount();
    // Counts first, so the view learns of new rows and columns as insertions and keeps its section sizes.
    m_source.reset();
    m_sourceCols = 0;
    m_sourceRows = 0;
    SetColCount(cols);
    SetRowCount(rows);
    m_texts.clear();
    m_looks.clear();
    m_readOnlyCells.clear();
    std::iota(m_colMap.begin(), m_colMap.end(), 0);
    std::iota(m_rowMap.begin(), m_rowMap.end(), 0);
    m_source = std::move(source);
    m_sourceCols = m_source ? m_source->ColCount() : 0;
    m_sourceRows = m_source ? m_source->RowCount() : 0;
    m_nextCol = std::max(cols, m_sourceCols);
    m_nextRow = std::max(rows, m_sourceRows);
    emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rows - 1, cols - 1));
    emit m_model->headerDataChanged(Qt::Horizontal, 0, cols - 1);
    emit m_model->headerDataChanged(Qt::Vertical, 0, rows - 1);
}

QString TStringAlignGrid::CellText(int col, int row) const
{
    const int storedCol = m_colMap[size_t(col)];
    const int storedRow = m_rowMap[size_t(row)];
    if (!m_texts.isEmpty()) {
        const auto found = m_texts.constFind(Key(storedCol, storedRow));
        if (found != m_texts.cend()) {
            return found.value();
        }
    }
    if (m_source && storedCol < m_sourceCols && storedRow < m_sourceRows) {
        return m_source->Text(storedCol, storedRow);
    }
    return {};
}

int TStringAlignGrid::CellLength(int col, int row) const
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

QColor TStringAlignGrid::SourceFontColor(int col, int row) const
{
    const int storedCol = m_colMap[size_t(col)];
    const int storedRow = m_rowMap[size_t(row)];
    if (m_source && storedCol < m_sourceCols && storedRow < m_sourceRows) {
        return m_source->FontColor(storedCol, storedRow);
    }
    return {};
}

const TStringAlignGrid::TCellLook* TStringAlignGrid::LookOf(int col, int row) const
{
    if (m_looks.isEmpty()) {
        return nullptr;
    }
    const auto found = m_looks.constFind(StoredKey(col, row));
    return found == m_looks.cend() ? nullptr : &found.value();
}

TStringAlignGrid::TCellLook& TStringAlignGrid::EditLook(int col, int row)
{
    return m_looks[StoredKey(col, row)];
}

QString TStringAlignGrid::Cell(int col, int row) const
{
    return Inside(col, row) ? CellText(col, row) : QString();
}

void TStringAlignGrid::SetCell(int col, int row, const QString& text)
{
    if (!Inside(col, row)) {
        return;
    }
    m_texts.insert(StoredKey(col, row), text);
    Repaint();
}

void TStringAlignGrid::Repaint()
{
    // Cells are read when drawn: a repaint is all a change needs, however many cells change at once.
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void TStringAlignGrid::PruneStored()
{
    std::vector<bool> liveCols(size_t(m_nextCol), false);
    std::vector<bool> liveRows(size_t(m_nextRow), false);
    for (int stored : m_colMap) {
        liveCols[size_t(stored)] = true;
    }
    for (int stored : m_rowMap) {
        liveRows[size_t(stored)] = true;
    }
    const auto dead = [&](quint64 key) {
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

TGridRect TStringAlignGrid::Selection() const
{
    const QItemSelection ranges = selectionModel()->selection();
    if (ranges.isEmpty()) {
        return {};
    }
    TGridRect rect{ranges.first().left(), ranges.first().top(), ranges.first().right(),
                   ranges.first().bottom()};
    for (const QItemSelectionRange& range : ranges) {
        rect.Left = std::min(rect.Left, range.left());
        rect.Top = std::min(rect.Top, range.top());
        rect.Right = std::max(rect.Right, range.right());
        rect.Bottom = std::max(rect.Bottom, range.bottom());
    }
    return rect;
}

void TStringAlignGrid::SetSelection(const TGridRect& rect)
{
    if (rect.Left < 0 || rect.Top < 0 || rect.Left >= ColCount() || rect.Top >= RowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
        return;
    }
    const int right = std::clamp(rect.Right, rect.Left, ColCount() - 1);
    const int bottom = std::clamp(rect.Bottom, rect.Top, RowCount() - 1);
    selectionModel()->setCurrentIndex(m_model->index(rect.Top, rect.Left), QItemSelectionModel::NoUpdate);
    selectionModel()->select(
        QItemSelection(m_model->index(rect.Top, rect.Left), m_model->index(bottom, right)),
        QItemSelectionModel::ClearAndSelect);
}

bool TStringAlignGrid::EditorMode() const
{
    return state() == QAbstractItemView::EditingState;
}

int TStringAlignGrid::CurrentCol() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int TStringAlignGrid::CurrentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TStringAlignGrid::SetCurrentCell(int col, int row)
{
    if (Inside(col, row)) {
        selectionModel()->setCurrentIndex(m_model->index(row, col), QItemSelectionModel::ClearAndSelect);
    }
}

bool TStringAlignGrid::EditCell(int col, int row)
{
    if (!Inside(col, row)) {
        return false;
    }
    SetCurrentCell(col, row);
    return edit(m_model->index(row, col), QAbstractItemView::AllEditTriggers, nullptr);
}

QString TStringAlignGrid::CopyText(const TGridRect& range, QChar separator) const
{
    const TSpan span = SpanOf(range, ColCount(), RowCount());
    QString text;
    // Matrix cells are about seven characters: one allocation for the whole text in the usual case.
    text.reserve(qsizetype(span.Bottom - span.Top + 1) * qsizetype(span.Right - span.Left + 1) * 8);
    for (int row = span.Top; row <= span.Bottom; ++row) {
        for (int col = span.Left; col <= span.Right; ++col) {
            if (col > span.Left) {
                text += separator;
            }
            text += CellText(col, row);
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
    const TSpan span = SpanOf(range, ColCount(), RowCount());
    for (int line = 0; line < lines.size() && span.Top + line <= span.Bottom; ++line) {
        const QStringList fields = lines.at(line).split(separator);
        for (int field = 0; field < fields.size() && span.Left + field <= span.Right; ++field) {
            const int col = span.Left + field;
            const int row = span.Top + line;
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
    if (!Inside(col, row)) {
        return;
    }
    if (editable) {
        m_readOnlyCells.remove(StoredKey(col, row));
    } else {
        m_readOnlyCells.insert(StoredKey(col, row));
    }
}

bool TStringAlignGrid::CellEditable(int col, int row) const
{
    return Inside(col, row) && !IsFixedCell(col, row) && !m_readOnlyCells.contains(StoredKey(col, row));
}

void TStringAlignGrid::SetCellAlignment(int col, int row, Qt::Alignment alignment)
{
    if (!Inside(col, row)) {
        return;
    }
    TCellLook& look = EditLook(col, row);
    look.Alignment = alignment;
    look.AlignmentOrder = ++m_alignmentOrder;
    Repaint();
}

void TStringAlignGrid::SetColAlignment(int col, Qt::Alignment alignment)
{
    m_colAlignment.insert(col, {alignment, ++m_alignmentOrder});
    Repaint();
}

void TStringAlignGrid::SetRowAlignment(int row, Qt::Alignment alignment)
{
    m_rowAlignment.insert(row, {alignment, ++m_alignmentOrder});
    Repaint();
}

Qt::Alignment TStringAlignGrid::CellAlignment(int col, int row) const
{
    // The latest of the cell's own, its row's and its column's alignment holds.
    Qt::Alignment result = DefaultAlignment;
    quint64 order = 0;
    if (const TCellLook* look = Inside(col, row) ? LookOf(col, row) : nullptr; look && look->AlignmentOrder) {
        result = look->Alignment;
        order = look->AlignmentOrder;
    }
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

void TStringAlignGrid::SetCellColor(int col, int row, const QColor& color)
{
    if (Inside(col, row)) {
        EditLook(col, row).Background = color;
        Repaint();
    }
}

QColor TStringAlignGrid::CellColor(int col, int row) const
{
    const TCellLook* look = Inside(col, row) ? LookOf(col, row) : nullptr;
    return look ? look->Background : QColor();
}

void TStringAlignGrid::SetCellFontColor(int col, int row, const QColor& color)
{
    if (Inside(col, row)) {
        EditLook(col, row).Foreground = color;
        Repaint();
    }
}

QColor TStringAlignGrid::CellFontColor(int col, int row) const
{
    if (!Inside(col, row)) {
        return palette().color(QPalette::Text);
    }
    if (const TCellLook* look = LookOf(col, row); look && look->Foreground.isValid()) {
        return look->Foreground;
    }
    const QColor colour = SourceFontColor(col, row);
    return colour.isValid() ? colour : palette().color(QPalette::Text);
}

void TStringAlignGrid::SetCellFontName(int col, int row, const QString& family)
{
    if (Inside(col, row)) {
        EditLook(col, row).Family = family;
        Repaint();
    }
}

void TStringAlignGrid::SetColFontName(int col, const QString& family)
{
    if (col < 0 || col >= ColCount()) {
        return;
    }
    if (family.isEmpty()) {
        m_colFamily.remove(col);
    } else {
        m_colFamily.insert(col, family);
    }
    Repaint();
}

QFont TStringAlignGrid::FontOfCell(int col, int row) const
{
    QFont base = IsFixedCell(col, row) ? m_fixedFont : font();
    if (const TCellLook* look = Inside(col, row) ? LookOf(col, row) : nullptr;
        look && !look->Family.isEmpty()) {
        base.setFamily(look->Family);
    } else if (const auto found = m_colFamily.constFind(col); found != m_colFamily.cend()) {
        base.setFamily(found.value());
    }
    return base;
}

void TStringAlignGrid::SetCellFont(const QFont& cellFont)
{
    setFont(cellFont);
    Repaint();
}

void TStringAlignGrid::SetFixedFont(const QFont& fixedFont)
{
    m_fixedFont = fixedFont;
    horizontalHeader()->setFont(fixedFont);
    verticalHeader()->setFont(fixedFont);
    Repaint();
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
    Repaint();
}

int TStringAlignGrid::ColWidth(int col) const
{
    if (col == 0 && m_fixedCols == 1) {
        return verticalHeader()->width();
    }
    return columnWidth(col);
}

void TStringAlignGrid::SetColWidth(int col, int width)
{
    if (col == 0 && m_fixedCols == 1) {
        verticalHeader()->setFixedWidth(width);
    }
    setColumnWidth(col, width);
}

void TStringAlignGrid::SetDefaultColWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
}

int TStringAlignGrid::DefaultColWidth() const
{
    return horizontalHeader()->defaultSectionSize();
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
    m_model->beginRemoveColumns(QModelIndex(), col, col);
    m_colMap.erase(m_colMap.begin() + col);
    PruneStored();
    m_model->endRemoveColumns();
    if (col < m_fixedCols) {
        --m_fixedCols;
    }
    m_fixedCols = std::min(m_fixedCols, ColCount() - 1);
    QHash<int, TLineAlignment> shifted;
    for (auto it = m_colAlignment.cbegin(); it != m_colAlignment.cend(); ++it) {
        if (it.key() != col) {
            shifted.insert(it.key() > col ? it.key() - 1 : it.key(), it.value());
        }
    }
    m_colAlignment = shifted;
    QHash<int, QString> shiftedFamily;
    for (auto it = m_colFamily.cbegin(); it != m_colFamily.cend(); ++it) {
        if (it.key() != col) {
            shiftedFamily.insert(it.key() > col ? it.key() - 1 : it.key(), it.value());
        }
    }
    m_colFamily = shiftedFamily;
    ApplyFixedLayout();
}

void TStringAlignGrid::SortByColumn(int col, bool ascending, const TCellCompare& compare)
{
    if (col < 0 || col >= ColCount() || RowCount() - m_fixedRows < 2) {
        return;
    }
    struct TRowKey
    {
        QString Text;
        int Stored;
    };
    std::vector<TRowKey> rows;
    rows.reserve(size_t(RowCount() - m_fixedRows));
    for (int row = m_fixedRows; row < RowCount(); ++row) {
        rows.push_back({CellText(col, row), m_rowMap[size_t(row)]});
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const TRowKey& a, const TRowKey& b) {
        const int order = compare ? compare(a.Text, b.Text) : QString::compare(a.Text, b.Text);
        return ascending ? order < 0 : order > 0;
    });
    emit m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (size_t index = 0; index < rows.size(); ++index) {
        m_rowMap[size_t(m_fixedRows) + index] = rows[index].Stored;
    }
    emit m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Repaint();
}

void TStringAlignGrid::OrderRows(int first, const std::vector<int>& order)
{
    const int count = int(order.size());
    if (first < 0 || count < 1 || first + count > RowCount()) {
        return;
    }
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int row : order) {
        if (row < first || row >= first + count || seen[size_t(row - first)]) {
            return;
        }
        seen[size_t(row - first)] = true;
    }
    std::vector<int> stored(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        stored[size_t(index)] = m_rowMap[size_t(order[size_t(index)])];
    }
    emit m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::copy(stored.begin(), stored.end(), m_rowMap.begin() + first);
    emit m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Repaint();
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
    return QTableView::edit(index, trigger, event);
}

void TStringAlignGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_autoEditNextCell) {
        MoveToNextCell();
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
    }
}

void TStringAlignGrid::MoveToNextCell()
{
    int col = CurrentCol();
    int row = CurrentRow() + 1;
    if (row >= RowCount()) {
        row = m_fixedRows;
        ++col;
        if (col >= ColCount()) {
            col = m_fixedCols;
        }
    }
    SetCurrentCell(col, row);
}

void TStringAlignGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !EditorMode() && m_editing && currentIndex().isValid()) {
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, event);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TStringAlignGrid::ApplyFixedLayout()
{
    const bool mirrorRow = m_fixedRows == 1;
    const bool mirrorCol = m_fixedCols == 1;
    horizontalHeader()->setVisible(mirrorRow);
    verticalHeader()->setVisible(mirrorCol);
    setRowHidden(0, mirrorRow);
    setColumnHidden(0, mirrorCol);
    if (!mirrorCol) {
        verticalHeader()->setMinimumWidth(0);
        verticalHeader()->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    emit m_model->headerDataChanged(Qt::Horizontal, 0, ColCount() - 1);
    emit m_model->headerDataChanged(Qt::Vertical, 0, RowCount() - 1);
    Repaint();
}
