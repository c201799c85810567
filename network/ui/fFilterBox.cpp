// SPDX-License-Identifier: MIT
// A condition box of the query and cluster panels.
#include "network/ui/fFilterBox.h"

#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The data role that holds a category's colour as an unsigned number; an item without it counts as
// colour 0.
constexpr int ColorRole = Qt::UserRole + 1;

/// \brief Draws a category at the fixed row height and, while colours are on, its swatch at the right edge.
class TCategoryDelegate : public QStyledItemDelegate
{
public:
    TCategoryDelegate(const TfrmFilterBox* box, QObject* parent) : QStyledItemDelegate(parent), m_box(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Every row is exactly ItemHeight high, so sbMaximizeClick can reckon the list's height as
        // count * ItemHeight.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), TfrmFilterBox::ItemHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base draws text and check box first, and the swatch is painted over the right end of
        // the row.
        QStyledItemDelegate::paint(painter, option, index);
        if (!m_box->ColorChooserShown()) {
            return;
        }
        const QRect r = option.rect;
        const QVariant stored = index.data(ColorRole);
        const TColor color = stored.isValid() ? TColor(stored.toUInt()) : 0;
        // The square is as wide as the row is high: for a row from (0,0) to (99,17) it fills
        // (82,1) to (98,16).
        painter->fillRect(
            QRect(QPoint(r.right() + 1 - r.height(), r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)),
            ColorToQColor(color));
    }

private:
    // The box is asked on every paint, so showing colours needs no new delegate.
    const TfrmFilterBox* m_box;
};

/// The four flat buttons, by what their small picture shows.
enum class TButtonPicture
{
    CheckAll,
    UncheckAll,
    Maximize,
    Restore,
};

QIcon ButtonPicture(TButtonPicture kind)
{
    // A 12 x 12 picture drawn with a 1-pixel black pen on a transparent background.
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    switch (kind) {
    case TButtonPicture::CheckAll: // a ticked box
        painter.drawRect(1, 1, 9, 9);
        painter.drawLine(3, 6, 5, 8);
        painter.drawLine(5, 8, 9, 3);
        break;
    case TButtonPicture::UncheckAll: // an empty box
        painter.drawRect(1, 1, 9, 9);
        break;
    case TButtonPicture::Maximize: // an arrow down to a bar
        painter.drawLine(1, 10, 10, 10);
        // The brush fills the triangle that forms the arrow.
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygon({QPoint(2, 3), QPoint(9, 3), QPoint(5, 8)}));
        break;
    case TButtonPicture::Restore: // an arrow up to a bar
        painter.drawLine(1, 1, 10, 1);
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygon({QPoint(2, 8), QPoint(9, 8), QPoint(5, 3)}));
        break;
    }
    return QIcon(picture);
}

QToolButton* FlatButton(const QString& name, const QString& hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // Flat until the pointer is over it, and 18 x 18 pixels.
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setFixedSize(18, 18);
    return button;
}

} // namespace

TfrmFilterBox::TfrmFilterBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFilterBox"));
    // The height is fixed; only the maximize and restore buttons change it.
    resize(210, NormalHeight);
    setFixedHeight(NormalHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(Panel4);

    auto* layout = new QVBoxLayout(Panel4);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    cbxVariables = new QComboBox(Panel4);
    cbxVariables->setObjectName(QStringLiteral("cbxVariables"));
    cbxVariables->setEditable(false);
    QFont bold = cbxVariables->font();
    bold.setBold(true);
    cbxVariables->setFont(bold);
    layout->addWidget(cbxVariables);

    clbCategories = new QListWidget(Panel4);
    clbCategories->setObjectName(QStringLiteral("clbCategories"));
    clbCategories->setUniformItemSizes(true);
    // The delegate belongs to the list and asks this box whether colours are shown.
    clbCategories->setItemDelegate(new TCategoryDelegate(this, clbCategories));
    // Stretch 1 gives the list every pixel that maximize adds to the box.
    layout->addWidget(clbCategories, 1);

    auto* row = new QHBoxLayout();
    row->setSpacing(1);
    sbCheckAll = FlatButton(QStringLiteral("sbCheckAll"), QStringLiteral("Select All"), Panel4);
    sbCheckAll->setIcon(ButtonPicture(TButtonPicture::CheckAll));
    sbUncheckAll = FlatButton(QStringLiteral("sbUncheckAll"), QStringLiteral("Unselect All"), Panel4);
    sbUncheckAll->setIcon(ButtonPicture(TButtonPicture::UncheckAll));
    shColor = new QFrame(Panel4);
    shColor->setObjectName(QStringLiteral("shColor"));
    shColor->setFixedSize(15, 15);
    shColor->setCursor(Qt::PointingHandCursor);
    shColor->setAutoFillBackground(true);
    shColor->setFrameShape(QFrame::Box);
    // The square starts at colour 0 and stays hidden until ShowColorChooser.
    ShowSquareColor(0);
    shColor->hide();
    // A QFrame has no click signal; the event filter turns a press on the square into
    // shColorClick.
    shColor->installEventFilter(this);
    cbxJoinCondition = new QComboBox(Panel4);
    cbxJoinCondition->setObjectName(QStringLiteral("cbxJoinCondition"));
    cbxJoinCondition->setEditable(false);
    cbxJoinCondition->setFixedWidth(54);
    sbMinimize = FlatButton(QStringLiteral("sbMinimize"), QStringLiteral("Restore"), Panel4);
    sbMinimize->setIcon(ButtonPicture(TButtonPicture::Restore));
    // Restore starts disabled because the box starts at its normal height.
    sbMinimize->setEnabled(false);
    sbMaximize = FlatButton(QStringLiteral("sbMaximize"), QStringLiteral("Maximize"), Panel4);
    sbMaximize->setIcon(ButtonPicture(TButtonPicture::Maximize));
    sbClose = FlatButton(QStringLiteral("sbClose"), QString(), Panel4);
    sbClose->setText(QStringLiteral("\u00D7"));
    row->addWidget(sbCheckAll);
    row->addWidget(sbUncheckAll);
    row->addWidget(shColor);
    row->addStretch(1);
    row->addWidget(cbxJoinCondition);
    row->addStretch(1);
    row->addWidget(sbMinimize);
    row->addWidget(sbMaximize);
    row->addWidget(sbClose);
    layout->addLayout(row);

    // m_updating is set while the code itself changes the lists, so those changes do not reach
    // VariableChosen, JoinChosen or OnBoxChange.
    connect(cbxVariables, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating) {
            VariableChosen(index);
        }
    });
    connect(cbxJoinCondition, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating) {
            JoinChosen(index);
        }
    });
    connect(clbCategories, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_updating && OnBoxChange) {
            OnBoxChange();
        }
    });
    // Not guarded by m_updating: whenever the current row changes while colours are shown, the
    // square shows that row's colour.
    connect(clbCategories, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (m_colorsShown && item != nullptr) {
            ShowSquareColor(ItemColor(item));
        }
    });
    connect(sbCheckAll, &QToolButton::clicked, this, [this]() { SetAllChecks(true); });
    connect(sbUncheckAll, &QToolButton::clicked, this, [this]() { SetAllChecks(false); });
    connect(sbMaximize, &QToolButton::clicked, this, [this]() { sbMaximizeClick(); });
    connect(sbMinimize, &QToolButton::clicked, this, [this]() { sbMinimizeClick(); });
    // The receiver is handed the box itself, so one receiver can serve several boxes.
    connect(sbClose, &QToolButton::clicked, this, [this]() {
        if (OnBoxClose) {
            OnBoxClose(this);
        }
    });
}

void TfrmFilterBox::SetColumnText(const QString& text)
{
    m_columnText = text;
    // Unlike RefreshColumnText, the variables are not reset before the text is merged.
    m_variables.MergeText(text);
    ListVariables();
    m_updating = true;
    // No variable is chosen, and the last index is reset to -1, so the user's first choice of any
    // row counts as a change.
    cbxVariables->setCurrentIndex(-1);
    m_updating = false;
    m_lastVariableIndex = -1;
}

void TfrmFilterBox::RefreshColumnText(const QString& text)
{
    // The same text changes nothing, keeping ticks, colours and the current row.
    if (text == m_columnText) {
        return;
    }
    const QString chosen = GetVariable();
    const int chosenIndex = cbxVariables->currentIndex();
    m_columnText = text;
    // The lists follow the table as it is now: variables and values that left it leave the box, new ones
    // come in. A chosen variable that left stays chosen in its place, for the panel to name and drop.
    m_variables = TBoxVariables();
    m_variables.MergeText(text);
    QStringList names = m_variables.Names();
    const bool chosenInTable = !chosen.isEmpty() && names.contains(chosen, Qt::CaseInsensitive);
    if (!chosen.isEmpty() && !chosenInTable) {
        // The dropped variable keeps its old position, clamped to the end: chosen at 5 with 3
        // names left, it goes in at 3.
        names.insert(std::min(chosenIndex, int(names.size())), chosen);
    }
    m_updating = true;
    cbxVariables->clear();
    cbxVariables->addItems(names);
    // MatchFixedString ignores case, as the contains test above does.
    const int index = chosen.isEmpty() ? -1 : cbxVariables->findText(chosen, Qt::MatchFixedString);
    cbxVariables->setCurrentIndex(index);
    m_updating = false;
    m_lastVariableIndex = index;
    // Only a variable still in the table gets fresh categories; a dropped one keeps its old list,
    // and no change notice is sent either way.
    if (chosenInTable) {
        RefreshCategories();
    }
}

void TfrmFilterBox::RefreshCategories()
{
    // The values the table holds now, each keeping the mark (and colour) the user gave it. A box that had
    // every value ticked ticks the new ones too, so that "all" stays all; otherwise they come unticked.
    struct TKept
    {
        Qt::CheckState State;
        QVariant Color;
    };
    // Kept by category text; with duplicate texts the last row wins.
    QHash<QString, TKept> kept;
    bool allTicked = true;
    for (int row = 0; row < clbCategories->count(); ++row) {
        const QListWidgetItem* item = clbCategories->item(row);
        kept.insert(item->text(), {item->checkState(), item->data(ColorRole)});
        // An empty list counts as all ticked, so every value of it comes in ticked.
        allTicked = allTicked && item->checkState() == Qt::Checked;
    }
    const bool hadCurrent = clbCategories->currentItem() != nullptr;
    const QString current = hadCurrent ? clbCategories->currentItem()->text() : QString();
    ListCategories([&](const QString& value, int index, QListWidgetItem* item) {
        const auto found = kept.constFind(value);
        const bool known = found != kept.cend();
        // With A ticked and B not, a new C comes unticked; with A and B both ticked, C comes
        // ticked.
        item->setCheckState(known ? found->State : allTicked ? Qt::Checked : Qt::Unchecked);
        if (m_colorsShown) {
            // A kept colour stays; a new value, or one without a colour, gets BoxColor of its new
            // position.
            item->setData(ColorRole,
                          known && found->Color.isValid() ? found->Color : QVariant(uint(BoxColor(index))));
        }
    });
    // The current row is found again by its text, and set only if that value is still listed.
    if (hadCurrent) {
        const QList<QListWidgetItem*> found = clbCategories->findItems(current, Qt::MatchExactly);
        if (!found.isEmpty()) {
            clbCategories->setCurrentItem(found.first());
        }
    }
}

void TfrmFilterBox::FocusVariables()
{
    cbxVariables->setFocus();
}

void TfrmFilterBox::ListVariables()
{
    // Guarded so that clearing and refilling the list does not reach VariableChosen.
    m_updating = true;
    cbxVariables->clear();
    cbxVariables->addItems(m_variables.Names());
    m_updating = false;
}

void TfrmFilterBox::SetJoinItems(const QStringList& items)
{
    m_updating = true;
    const int index = cbxJoinCondition->currentIndex();
    cbxJoinCondition->clear();
    cbxJoinCondition->addItems(items);
    // The chosen position stays while it still exists: position 2 with only two items becomes -1.
    cbxJoinCondition->setCurrentIndex(index < items.size() ? index : -1);
    m_updating = false;
}

void TfrmFilterBox::SetCallbacks(TJoinChange joinChange, TBoxClose boxClose, TBoxChange boxChange)
{
    OnJoinChange = std::move(joinChange);
    OnBoxClose = std::move(boxClose);
    OnBoxChange = std::move(boxChange);
}

void TfrmFilterBox::HideCloseButton()
{
    sbClose->hide();
}

void TfrmFilterBox::ShowCloseButton()
{
    sbClose->show();
}

void TfrmFilterBox::ClearJoin()
{
    m_updating = true;
    cbxJoinCondition->setCurrentIndex(-1);
    m_updating = false;
    m_lastJoinIndex = -1;
}

void TfrmFilterBox::ShowColorChooser()
{
    m_colorsShown = true;
    shColor->show();
}

void TfrmFilterBox::SetJoinVisible(bool visible)
{
    cbxJoinCondition->setVisible(visible);
}

void TfrmFilterBox::SelectVariable(int index)
{
    // An empty list or an index out of range changes nothing and sends no notice.
    if (cbxVariables->count() == 0 || index < 0 || index >= cbxVariables->count()) {
        return;
    }
    m_updating = true;
    cbxVariables->setCurrentIndex(index);
    m_updating = false;
    m_lastVariableIndex = index;
    // Unlike a user's choice, this fills the categories and notifies even when the index is
    // already current.
    FillCategories();
    if (OnBoxChange) {
        OnBoxChange();
    }
}

// Chooses the variable without a change notice; a name that matches nothing, ignoring case, leaves
// the box as it was.
void TfrmFilterBox::SelectIDVariable(const QString& keyName)
{
    const int index = cbxVariables->findText(keyName, Qt::MatchFixedString);
    if (index < 0) {
        return;
    }
    m_updating = true;
    cbxVariables->setCurrentIndex(index);
    m_updating = false;
    m_lastVariableIndex = index;
    FillCategories();
}

void TfrmFilterBox::RestoreState(const QString& variable, const QStringList& checked, const QString& join)
{
    m_updating = true;
    int index = variable.isEmpty() ? -1 : cbxVariables->findText(variable, Qt::MatchFixedString);
    if (!variable.isEmpty() && index < 0) {
        // A variable of the data the state was taken from: the next column text tells whether it stays.
        cbxVariables->addItem(variable);
        index = cbxVariables->count() - 1;
    }
    cbxVariables->setCurrentIndex(index);
    m_updating = false;
    m_lastVariableIndex = index;
    // FillCategories ticks every category and colours each by position; the loop then leaves
    // ticked only the texts in checked, compared with case.
    FillCategories();
    m_updating = true;
    for (int row = 0; row < clbCategories->count(); ++row) {
        QListWidgetItem* item = clbCategories->item(row);
        item->setCheckState(checked.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    // findText here compares exactly and with case.
    const int joinIndex = join.isEmpty() ? -1 : cbxJoinCondition->findText(join);
    cbxJoinCondition->setCurrentIndex(joinIndex);
    m_lastJoinIndex = joinIndex;
    // No callback is called during a restore; the caller refreshes.
    m_updating = false;
}

void TfrmFilterBox::VariableChosen(int index)
{
    // A signal for the index already handled is ignored, so a repeated choice does not refill the
    // list or notify.
    if (index == m_lastVariableIndex) {
        return;
    }
    m_lastVariableIndex = index;
    FillCategories();
    if (OnBoxChange) {
        OnBoxChange();
    }
}

void TfrmFilterBox::JoinChosen(int index)
{
    if (index == m_lastJoinIndex) {
        return;
    }
    m_lastJoinIndex = index;
    if (OnJoinChange) {
        // The second argument is true when a join item is chosen and false when none is.
        OnJoinChange(this, !GetJoin().isEmpty());
    }
}

void TfrmFilterBox::ListCategories(const std::function<void(const QString&, int, QListWidgetItem*)>& mark)
{
    QStringList values = m_variables.Values(GetVariable());
    // The values are sorted before listing, so a category's position, and with it its BoxColor,
    // follows the sorted order.
    SortCategories(values);
    // Guarded so that building the list does not send a change notice for each item.
    m_updating = true;
    clbCategories->clear();
    for (int index = 0; index < values.size(); ++index) {
        auto* item = new QListWidgetItem(values[index]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The caller marks each item before it is added to the list.
        mark(values[index], index, item);
        clbCategories->addItem(item);
    }
    m_updating = false;
}

void TfrmFilterBox::FillCategories()
{
    ListCategories([&](const QString&, int index, QListWidgetItem* item) {
        item->setCheckState(Qt::Checked);
        if (m_colorsShown) {
            item->setData(ColorRole, uint(BoxColor(index)));
        }
    });
    if (m_colorsShown && clbCategories->count() > 0) {
        // The first row becomes current so that the square shows its colour and shColorClick has a
        // cluster to work on.
        clbCategories->setCurrentRow(0);
        ShowSquareColor(ItemColor(clbCategories->item(0)));
    }
}

void TfrmFilterBox::SetAllChecks(bool checked)
{
    // The guard turns one itemChanged per row into the single notice below.
    m_updating = true;
    for (int row = 0; row < clbCategories->count(); ++row) {
        clbCategories->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
    if (OnBoxChange) {
        OnBoxChange();
    }
}

QString TfrmFilterBox::GetVariable() const
{
    // Index -1 gives an empty name even when the combo box holds text.
    return cbxVariables->currentIndex() < 0 ? QString() : cbxVariables->currentText();
}

QString TfrmFilterBox::GetJoin() const
{
    return cbxJoinCondition->currentIndex() < 0 ? QString() : cbxJoinCondition->currentText();
}

QStringList TfrmFilterBox::GetCheckedCategories() const
{
    QStringList checked;
    for (int row = 0; row < clbCategories->count(); ++row) {
        const QListWidgetItem* item = clbCategories->item(row);
        if (item->checkState() == Qt::Checked) {
            checked.append(item->text());
        }
    }
    return checked;
}

bool TfrmFilterBox::IsComplete() const
{
    // Complete means a chosen variable and at least one ticked category; the cluster panel builds
    // texts only then.
    if (GetVariable().isEmpty()) {
        return false;
    }
    for (int row = 0; row < clbCategories->count(); ++row) {
        if (clbCategories->item(row)->checkState() == Qt::Checked) {
            return true;
        }
    }
    return false;
}

QStringList TfrmFilterBox::GetCheckedColors() const
{
    QStringList colors;
    for (int row = 0; row < clbCategories->count(); ++row) {
        const QListWidgetItem* item = clbCategories->item(row);
        if (item->checkState() == Qt::Checked) {
            // Colours come in the same order as GetCheckedCategories, so the nth colour belongs to
            // the nth ticked category.
            colors.append(ColorToText(ItemColor(item)));
        }
    }
    return colors;
}

TColor TfrmFilterBox::ItemColor(const QListWidgetItem* item)
{
    const QVariant stored = item->data(ColorRole);
    return stored.isValid() ? TColor(stored.toUInt()) : 0;
}

void TfrmFilterBox::sbMaximizeClick()
{
    const int count = clbCategories->count();
    const int listHeight = clbCategories->height();
    // The box grows by the rows that do not fit plus one pixel per row: 10 rows totalling 160
    // pixels in a list 100 high, in a box 150 high, give 160 - 100 + 150 + 10 = 220.
    if (count * ItemHeight > listHeight) {
        setFixedHeight(count * ItemHeight - listHeight + height() + count);
    }
    // The buttons swap even when every row already fits and the height stays.
    sbMaximize->setEnabled(false);
    sbMinimize->setEnabled(true);
}

void TfrmFilterBox::sbMinimizeClick()
{
    // Restore only shrinks the box; a box at its normal height keeps it.
    if (height() > NormalHeight) {
        setFixedHeight(NormalHeight);
    }
    sbMaximize->setEnabled(true);
    sbMinimize->setEnabled(false);
}

void TfrmFilterBox::shColorClick()
{
    QListWidgetItem* selected = clbCategories->currentItem();
    if (selected == nullptr) {
        TDialogs::MessageDlg(
            QStringLiteral("No cluster selected in the list box. Select a cluster first and try again."),
            TMsgDlgType::Information, TMsgButtons::Ok);
        return;
    }
    // The picker opens on the colour last given in this box, not on the selected cluster's colour.
    TColor color = m_lastColor;
    // A colour equal to the selected cluster's own changes nothing; one just given to another cluster is
    // still applied to this one.
    if (!PickColor(color) || color == ItemColor(selected)) {
        return;
    }
    // Setting the colour emits itemChanged; the guard keeps that from notifying, and one notice
    // follows below.
    m_updating = true;
    selected->setData(ColorRole, uint(color));
    m_updating = false;
    m_lastColor = color;
    ShowSquareColor(color);
    // The viewport is repainted so that the delegate draws the new swatch at once.
    clbCategories->viewport()->update();
    if (OnBoxChange) {
        OnBoxChange();
    }
}

void TfrmFilterBox::ShowSquareColor(TColor color)
{
    QPalette palette = shColor->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    shColor->setPalette(palette);
}

bool TfrmFilterBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == shColor && event->type() == QEvent::MouseButtonPress) {
        shColorClick();
        // The press is consumed after it is handled, so the square passes it no further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
