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

namespace {

/// \brief Draws a cell as a grid does: background, one line of text clipped to the cell, the focus frame.
/// Drawing through the style's item-view element lays every text out for eliding, which makes a screen of
/// thousands of cells slow to draw and to scroll; editing still goes through the styled delegate.
class TGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Pixels kept clear on each side of the text.
        constexpr int TextMargin = 3; // as the style leaves beside an item's text
        const QAbstractItemModel* model = index.model();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette::ColorGroup group =
            option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        // A selected cell takes the highlight of its active or inactive group and ignores the
        // model's background. An unselected cell is filled only when the model gives a
        // BackgroundRole, and is otherwise left unfilled.
        if (selected) {
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        } else if (const QVariant background = model->data(index, Qt::BackgroundRole); background.isValid()) {
            painter->fillRect(option.rect, background.value<QBrush>());
        }
        const QString text = model->data(index, Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            // Only what differs from the last cell is set: most cells share font and colour.
            const QVariant fontData = model->data(index, Qt::FontRole);
            // Cells without a font of their own use the option's font.
            const QFont font = fontData.isValid() ? fontData.value<QFont>() : option.font;
            if (painter->font() != font) {
                painter->setFont(font);
            }
            QColor colour =
                option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
            // Selected text always uses HighlightedText so it reads on the highlight. The model's
            // foreground applies only to unselected cells, and without one the palette text colour
            // stays.
            if (!selected) {
                if (const QVariant foreground = model->data(index, Qt::ForegroundRole);
                    foreground.isValid()) {
                    colour = foreground.value<QColor>();
                }
            }
            // Comparing the style as well replaces a pen left non-solid, even when its colour
            // already matches.
            if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine) {
                painter->setPen(colour);
            }
            // The model gives the alignment as int flags; they are combined with TextSingleLine so
            // the text never wraps.
            const Qt::Alignment alignment(model->data(index, Qt::TextAlignmentRole).toInt());
            // drawText clips to the rectangle it is given: text wider than its cell is cut at the cell's
            // edge.
            painter->drawText(option.rect.adjusted(TextMargin, 0, -TextMargin, 0),
                              int(alignment) | Qt::TextSingleLine, text);
        }
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            // save and restore keep the dotted focus pen from becoming the pen that the next
            // cell's comparison sees.
            painter->save();
            QPen pen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            // Shrinking by one pixel on the right and bottom keeps the one-pixel outline inside
            // the cell.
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
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : m_store.RowCount();
}

int TStringAlignGridModel::columnCount(const QModelIndex& parent) const
{
    // The same flat-table rule applies to columns.
    return parent.isValid() ? 0 : m_store.ColCount();
}

QVariant TStringAlignGridModel::data(const QModelIndex& index, int role) const
{
    const int col = index.column();
    const int row = index.row();
    // An invalid index, or a cell outside the store, answers no data for every role.
    if (!index.isValid() || !m_store.Inside(col, row)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and edit share the text, so an editor opens on exactly what was shown.
        return m_store.Text(col, row);
    case Qt::TextAlignmentRole:
        return int(m_store.CellAlignment(col, row).toInt());
    // The foreground is chosen in this order: the cell's own look colour, then a colour from the
    // store's source, then none, which the delegate treats as the palette text colour.
    case Qt::ForegroundRole: {
        const TGridCellLook* look = m_store.Look(col, row);
        if (look && look->Foreground.isValid()) {
            return look->Foreground;
        }
        const QColor colour = m_store.SourceFontColor(col, row);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::BackgroundRole: {
        const TGridCellLook* look = m_store.Look(col, row);
        if (look && look->Background.isValid()) {
            return look->Background;
        }
        // Fixed cells without their own background get the store's fixed colour. Other cells get
        // none, so the delegate leaves them unfilled.
        return m_store.IsFixedCell(col, row) ? QVariant(m_store.FixedColor()) : QVariant();
    }
    case Qt::FontRole:
        return m_store.HasOwnFont(col, row) ? QVariant(m_store.FontOfCell(col, row)) : QVariant();
    default:
        return {};
    }
}

bool TStringAlignGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only EditRole writes to valid cells inside the store are taken.
    if (!index.isValid() || role != Qt::EditRole || !m_store.Inside(index.column(), index.row())) {
        return false;
    }
    const QString text = value.toString();
    // Unchanged text counts as success with no signals, so closing an editor that changed nothing
    // fires neither BeforeCellEdited nor dataChanged.
    if (text == m_store.Text(index.column(), index.row())) {
        return true;
    }
    if (m_grid) {
        // BeforeCellEdited is emitted before the store changes, so receivers can still read the
        // old text.
        emit m_grid->BeforeCellEdited(index.column(), index.row());
    }
    m_store.SetText(index.column(), index.row(), text);
    emit dataChanged(index, index);
    return true;
}

QVariant TStringAlignGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A single fixed row or column is drawn by the view's header over the hidden row 0 or column 0.
    const bool horizontal = orientation == Qt::Horizontal;
    // For example, with FixedRows 1, horizontal section 4 answers what cell (4, 0) holds. With 0
    // or 2 fixed rows, every horizontal section answers an empty display string, which leaves it
    // blank.
    const bool mirrored = horizontal ? m_store.FixedRows() == 1 : m_store.FixedCols() == 1;
    const int col = horizontal ? section : 0;
    const int row = horizontal ? 0 : section;
    if (!mirrored || !m_store.Inside(col, row)) {
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (role == Qt::BackgroundRole) {
        const QVariant own = data(index(row, col), role);
        // A mirrored section always has a background: the cell's own, or else the fixed colour.
        return own.isValid() ? own : QVariant(m_store.FixedColor());
    }
    return data(index(row, col), role);
}

Qt::ItemFlags TStringAlignGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Every valid cell is enabled and selectable; only the store's in-place test adds editability.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_store.InPlaceEditable(index.column(), index.row())) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// The grid

TStringAlignGrid::TStringAlignGrid(QWidget* parent)
    : QTableView(parent), m_model(new TStringAlignGridModel(this))
{
    // Fixed cells default to the tooltip base colour; fixed and body fonts default to the widget's
    // font.
    EditStore().SetFixedColor(QToolTip::palette().color(QPalette::ToolTipBase));
    EditStore().SetFixedFont(font());
    EditStore().SetCellFont(font());
    setModel(m_model);
    setItemDelegate(new TGridDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts off; SetEditing switches the triggers on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Scrolling a grid of thousands of columns by pixels keeps the thumb and the wheel smooth.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        // Sections may be dragged down to 4 pixels.
        header->setMinimumSectionSize(4);
        header->setDefaultAlignment(GridDefaultAlignment);
        header->setHighlightSections(false);
        header->setSectionResizeMode(QHeaderView::Interactive);
    }
    // Header clicks count only while the header mirrors a single fixed row or column; in every
    // other case that header is hidden.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (FixedRows() == 1) {
            emit ColumnHeaderClicked(col);
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        if (FixedCols() == 1) {
            emit RowHeaderClicked(row);
        }
    });
    // Clicks on body cells inside fixed rows or columns report the same signals, which covers
    // grids with several fixed rows or columns. A corner cell in both a fixed row and a fixed
    // column emits nothing. For example, with FixedRows 2 and FixedCols 1, a click on (3, 1) emits
    // ColumnHeaderClicked(3).
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int row = index.row();
        const int col = index.column();
        if (row < FixedRows() && col >= FixedCols()) {
            emit ColumnHeaderClicked(col);
        } else if (col < FixedCols() && row >= FixedRows()) {
            emit RowHeaderClicked(row);
        }
    });
    ApplyFixedLayout();
}

void TStringAlignGrid::SetColCount(int count)
{
    // A grid keeps at least one column.
    count = std::max(count, 1);
    const int old = ColCount();
    if (count > old) {
        // The store changes between begin and end, as the model protocol requires. For example,
        // growing from 3 to 5 announces columns 3 to 4 as inserted, and shrinking from 5 to 2
        // announces columns 2 to 4 as removed.
        m_model->beginInsertColumns(QModelIndex(), old, count - 1);
        EditStore().SetColCount(count);
        m_model->endInsertColumns();
    } else if (count < old) {
        m_model->beginRemoveColumns(QModelIndex(), count, old - 1);
        EditStore().SetColCount(count);
        m_model->endRemoveColumns();
    }
    // Relaid out after every call, so column 0's hiding and the header data follow the new count.
    ApplyFixedLayout();
}

void TStringAlignGrid::SetRowCount(int count)
{
    // Rows follow the same steps as SetColCount, with at least one row kept.
    count = std::max(count, 1);
    const int old = RowCount();
    if (count > old) {
        m_model->beginInsertRows(QModelIndex(), old, count - 1);
        EditStore().SetRowCount(count);
        m_model->endInsertRows();
    } else if (count < old) {
        m_model->beginRemoveRows(QModelIndex(), count, old - 1);
        EditStore().SetRowCount(count);
        m_model->endRemoveRows();
    }
    ApplyFixedLayout();
}

void TStringAlignGrid::SetFixedCols(int count)
{
    EditStore().SetFixedCols(count);
    ApplyFixedLayout();
}

void TStringAlignGrid::SetFixedRows(int count)
{
    EditStore().SetFixedRows(count);
    ApplyFixedLayout();
}

void TStringAlignGrid::SetCellSource(std::shared_ptr<const IGridCellSource> source)
{
    // A null source keeps the current counts; a source with no rows or columns still gives a 1 by
    // 1 grid.
    const int cols = source ? std::max(source->ColCount(), 1) : ColCount();
    const int rows = source ? std::max(source->RowCount(), 1) : RowCount();
    // Counts first, so the view learns of new rows and columns as insertions and keeps its section sizes.
    EditStore().SetSource(nullptr);
    SetColCount(cols);
    SetRowCount(rows);
    EditStore().SetSource(std::move(source));
    // The whole body and both headers are announced as changed, since every cell may now read from
    // the new source.
    emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rows - 1, cols - 1));
    emit m_model->headerDataChanged(Qt::Horizontal, 0, cols - 1);
    emit m_model->headerDataChanged(Qt::Vertical, 0, rows - 1);
}

void TStringAlignGrid::SetCell(int col, int row, const QString& text)
{
    // Cells outside the grid are ignored. The text goes to the store and is followed by a repaint,
    // with no dataChanged.
    if (!Inside(col, row)) {
        return;
    }
    EditStore().SetText(col, row, text);
    Repaint();
}

void TStringAlignGrid::SetTable(const QList<QStringList>& rows)
{
    const int rowCount = int(rows.size());
    // The first row sets the column count. For example, rows of 3, 5 and 2 strings give 3 columns:
    // the 5-string row loses its last 2, and the third cell of the 2-string row keeps its previous
    // text. An empty list still leaves a 1 by 1 grid.
    const int colCount = rowCount > 0 ? int(rows.front().size()) : 0;
    SetRowCount(rowCount);
    SetColCount(colCount);
    TStringGridStore& store = EditStore();
    for (int row = 0; row < rowCount && row < RowCount(); ++row) {
        const QStringList& cells = rows.at(row);
        for (int col = 0; col < colCount && col < cells.size(); ++col) {
            // Only cells whose text differs are written; the whole grid is announced afterwards.
            if (store.Text(col, row) != cells.at(col)) {
                store.SetText(col, row, cells.at(col));
            }
        }
    }
    AnnounceCells({0, 0, ColCount() - 1, RowCount() - 1});
}

void TStringAlignGrid::ClearCells(const TGridRect& range)
{
    // A range whose top-left lies outside the grid clears nothing.
    if (range.Left < 0 || range.Top < 0 || range.Left >= ColCount() || range.Top >= RowCount()) {
        return;
    }
    // Right and Bottom are clamped between the start and the last cell. For example, (2,1,99,99)
    // on a 10 by 5 grid clears (2,1) to (9,4).
    const TGridRect span{range.Left, range.Top, std::clamp(range.Right, range.Left, ColCount() - 1),
                         std::clamp(range.Bottom, range.Top, RowCount() - 1)};
    TStringGridStore& store = EditStore();
    for (int row = span.Top; row <= span.Bottom; ++row) {
        for (int col = span.Left; col <= span.Right; ++col) {
            store.SetText(col, row, QString());
        }
    }
    AnnounceCells(span);
}

void TStringAlignGrid::AnnounceCells(const TGridRect& range)
{
    // Only the display and edit roles are named, so views need not fetch looks again.
    emit m_model->dataChanged(m_model->index(range.Top, range.Left),
                              m_model->index(range.Bottom, range.Right), {Qt::DisplayRole, Qt::EditRole});
    Repaint(); // the headers mirror the fixed row and column
}

void TStringAlignGrid::Repaint()
{
    // Cells are read when drawn: a repaint is all a change of looks needs, however many cells change at once.
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

// Returns the bounding box of every selection range. For example, ranges (1,1)-(2,2) and
// (4,0)-(5,1) give (1,0)-(5,2). With no selection it returns a default-constructed rectangle.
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
    // A start outside the grid clears both the selection and the current cell.
    if (rect.Left < 0 || rect.Top < 0 || rect.Left >= ColCount() || rect.Top >= RowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
        return;
    }
    const int right = std::clamp(rect.Right, rect.Left, ColCount() - 1);
    const int bottom = std::clamp(rect.Bottom, rect.Top, RowCount() - 1);
    // The current cell moves first with NoUpdate, so the select that follows alone decides the
    // selection; the end is clamped as in ClearCells.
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
    // -1 when there is no current cell; CurrentRow follows the same rule.
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int TStringAlignGrid::CurrentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TStringAlignGrid::SetCurrentCell(int col, int row)
{
    if (Inside(col, row)) {
        // ClearAndSelect leaves this one cell selected.
        selectionModel()->setCurrentIndex(m_model->index(row, col), QItemSelectionModel::ClearAndSelect);
    }
}

bool TStringAlignGrid::EditCell(int col, int row)
{
    if (!Inside(col, row)) {
        return false;
    }
    SetCurrentCell(col, row);
    // AllEditTriggers opens the editor even while the edit triggers are off, provided edit accepts
    // the cell; the result says whether an editor opened.
    return edit(m_model->index(row, col), QAbstractItemView::AllEditTriggers, nullptr);
}

bool TStringAlignGrid::CommitEdit()
{
    // False when no editor is open or none is found at the current cell.
    if (!EditorMode()) {
        return false;
    }
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) {
        return false;
    }
    // commitData writes the editor's text through setData. NoHint then closes the editor without
    // moving to the next cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TStringAlignGrid::CopyToClipboard(const TGridRect& range, QChar separator) const
{
    QGuiApplication::clipboard()->setText(CopyText(range, separator));
}

void TStringAlignGrid::PasteText(const QString& text, const TGridRect& range, QChar separator)
{
    QString normalised = text;
    // \r\n and lone \r both become \n before the text is split.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = normalised.split(u'\n');
    // For example, "a\tb\r\nc\td\r\n" with a tab separator gives the lines "a\tb" and "c\td",
    // which fill a 2 by 2 block from the span's top-left.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the line end after the last row starts no row of its own
    }
    const TGridRect span = Store().Span(range);
    TStringGridStore& store = EditStore();
    // Lines past the span's bottom and fields past its right edge are dropped, and cells that
    // CellEditable refuses keep their text.
    for (int line = 0; line < lines.size() && span.Top + line <= span.Bottom; ++line) {
        const QStringList fields = lines.at(line).split(separator);
        for (int field = 0; field < fields.size() && span.Left + field <= span.Right; ++field) {
            const int col = span.Left + field;
            const int row = span.Top + line;
            if (CellEditable(col, row)) {
                store.SetText(col, row, fields.at(field));
            }
        }
    }
    // The whole span is announced, even when the text filled less of it.
    AnnounceCells(span);
}

void TStringAlignGrid::PasteFromClipboard(const TGridRect& range, QChar separator)
{
    PasteText(QGuiApplication::clipboard()->text(), range, separator);
}

void TStringAlignGrid::SetEditing(bool editing)
{
    EditStore().SetEditing(editing);
    // Double click, the platform edit key and any typed key open an editor; Enter is handled in
    // keyPressEvent.
    setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
}

void TStringAlignGrid::SetCellEditable(int col, int row, bool editable)
{
    if (!Inside(col, row)) {
        return;
    }
    // The store keeps the opposite flag: read-only.
    EditStore().SetReadOnly(col, row, !editable);
}

void TStringAlignGrid::SetCellAlignment(int col, int row, Qt::Alignment alignment)
{
    if (!Inside(col, row)) {
        return;
    }
    EditStore().SetCellAlignment(col, row, alignment);
    // Cell alignment is checked against the grid; the column and row versions pass their index to
    // the store unchecked.
    Repaint();
}

void TStringAlignGrid::SetColAlignment(int col, Qt::Alignment alignment)
{
    EditStore().SetColAlignment(col, alignment);
    Repaint();
}

void TStringAlignGrid::SetRowAlignment(int row, Qt::Alignment alignment)
{
    EditStore().SetRowAlignment(row, alignment);
    Repaint();
}

void TStringAlignGrid::SetCellColor(int col, int row, const QColor& color)
{
    if (Inside(col, row)) {
        // The colour goes into the cell's look, which data reads first for BackgroundRole.
        EditStore().EditLook(col, row).Background = color;
        Repaint();
    }
}

QColor TStringAlignGrid::CellColor(int col, int row) const
{
    const TGridCellLook* look = Store().Look(col, row);
    // An invalid colour means the cell has no look of its own.
    return look ? look->Background : QColor();
}

void TStringAlignGrid::SetCellFontColor(int col, int row, const QColor& color)
{
    if (Inside(col, row)) {
        EditStore().EditLook(col, row).Foreground = color;
        Repaint();
    }
}

QColor TStringAlignGrid::CellFontColor(int col, int row) const
{
    // Follows the same order as data's ForegroundRole, with the palette text colour as the last
    // step; cells outside the grid get that colour at once.
    if (!Inside(col, row)) {
        return palette().color(QPalette::Text);
    }
    if (const TGridCellLook* look = Store().Look(col, row); look && look->Foreground.isValid()) {
        return look->Foreground;
    }
    const QColor colour = Store().SourceFontColor(col, row);
    return colour.isValid() ? colour : palette().color(QPalette::Text);
}

void TStringAlignGrid::SetCellFontName(int col, int row, const QString& family)
{
    if (Inside(col, row)) {
        EditStore().EditLook(col, row).Family = family;
        Repaint();
    }
}

void TStringAlignGrid::SetColFontName(int col, const QString& family)
{
    // A column outside the grid is ignored.
    if (col < 0 || col >= ColCount()) {
        return;
    }
    EditStore().SetColFamily(col, family);
    Repaint();
}

void TStringAlignGrid::SetCellFont(const QFont& cellFont)
{
    setFont(cellFont); // the font change puts the resolved font in the store
    Repaint();
}

void TStringAlignGrid::SetFixedFont(const QFont& fixedFont)
{
    EditStore().SetFixedFont(fixedFont);
    // The headers draw a mirrored fixed row or column, so they take the fixed font too.
    horizontalHeader()->setFont(fixedFont);
    verticalHeader()->setFont(fixedFont);
    Repaint();
}

void TStringAlignGrid::SetFixedColor(const QColor& color)
{
    EditStore().SetFixedColor(color);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        // The headers stand in for a single fixed row or column, so they get the fixed colour
        // through their palette's Button and Window roles.
        QPalette headerPalette = header->palette();
        headerPalette.setColor(QPalette::Button, color);
        headerPalette.setColor(QPalette::Window, color);
        header->setPalette(headerPalette);
    }
    Repaint();
}

int TStringAlignGrid::ColWidth(int col) const
{
    // With a single fixed column, column 0 is hidden and the vertical header shows it, so its
    // width is the header's.
    if (col == 0 && FixedCols() == 1) {
        return verticalHeader()->width();
    }
    return columnWidth(col);
}

void TStringAlignGrid::SetColWidth(int col, int width)
{
    if (col == 0 && FixedCols() == 1) {
        // The header is fixed to this width; ApplyFixedLayout lifts the limit once the column
        // stops being mirrored. The hidden column keeps the width as well.
        verticalHeader()->setFixedWidth(width);
    }
    setColumnWidth(col, width);
}

void TStringAlignGrid::SetDefaultColWidth(int width)
{
    // The default applies to sections that have no size of their own; rows use the same rule.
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
    // The last remaining column is never deleted.
    if (col < 0 || col >= ColCount() || ColCount() <= 1) {
        return;
    }
    m_model->beginRemoveColumns(QModelIndex(), col, col);
    EditStore().RemoveColumn(col);
    m_model->endRemoveColumns();
    ApplyFixedLayout();
}

void TStringAlignGrid::SortByColumn(int col, bool ascending, const TCellCompare& compare)
{
    // Fewer than two non-fixed rows leave nothing to order.
    if (col < 0 || col >= ColCount() || RowCount() - FixedRows() < 2) {
        return;
    }
    emit m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The sort starts at FixedRows, so the fixed rows stay on top.
    EditStore().SortRows(FixedRows(), col, ascending, compare);
    // The layout signals bracket the store's change so views fetch the reordered rows.
    emit m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Repaint();
}

void TStringAlignGrid::OrderRows(int first, const std::vector<int>& order)
{
    // An order that the store does not accept for first leaves the grid untouched.
    if (!Store().IsRowOrder(first, order)) {
        return;
    }
    emit m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    EditStore().OrderRows(first, order);
    emit m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Repaint();
}

bool TStringAlignGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Cells that are not in-place editable are refused for every trigger, AllEditTriggers
    // included.
    if (!index.isValid() || !Store().InPlaceEditable(index.column(), index.row())) {
        return false;
    }
    // BeforeEdit is emitted only when an editor will open: none is open yet, and the trigger is
    // either forced or enabled. For example, under NoEditTriggers a double click emits nothing,
    // while EditCell does.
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
    // SubmitModelCache is the hint given when Enter ends an edit. With auto-advance on, the next
    // cell opens at once. CommitEdit's NoHint does not advance.
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_autoEditNextCell) {
        MoveToNextCell();
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
    }
}

void TStringAlignGrid::MoveToNextCell()
{
    int col = CurrentCol();
    int row = CurrentRow() + 1;
    // Moves down, and past the last row goes to the first non-fixed row of the next column,
    // wrapping to the first non-fixed column. For example, on 5 rows by 3 columns with one fixed
    // row and one fixed column, (2,4) goes to (1,1).
    if (row >= RowCount()) {
        row = FixedRows();
        ++col;
        if (col >= ColCount()) {
            col = FixedCols();
        }
    }
    SetCurrentCell(col, row);
}

void TStringAlignGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Non-fixed cells are drawn in the widget's font, wherever it comes from (a parent, the application).
        EditStore().SetCellFont(font());
    }
    QTableView::changeEvent(event);
}

void TStringAlignGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter opens an editor on the current cell only while editing is on and no editor is open;
    // otherwise the table handles the key.
    if (enter && !EditorMode() && Editing() && currentIndex().isValid()) {
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, event);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TStringAlignGrid::ApplyFixedLayout()
{
    // Exactly one fixed row or column is hidden in the body and shown by its header. With none, or
    // with two or more, the headers are hidden and fixed cells are drawn as body cells in the
    // fixed colour.
    const bool mirrorRow = FixedRows() == 1;
    const bool mirrorCol = FixedCols() == 1;
    horizontalHeader()->setVisible(mirrorRow);
    verticalHeader()->setVisible(mirrorCol);
    setRowHidden(0, mirrorRow);
    setColumnHidden(0, mirrorCol);
    // Undoes the fixed width that SetColWidth gave the vertical header.
    if (!mirrorCol) {
        verticalHeader()->setMinimumWidth(0);
        verticalHeader()->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // The headers fetch their mirrored data again over the current counts.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, ColCount() - 1);
    emit m_model->headerDataChanged(Qt::Vertical, 0, RowCount() - 1);
    Repaint();
}
