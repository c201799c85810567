// SPDX-License-Identifier: MIT
// The common form of the colour, shape and size dialogs of a map.
#include "network/ui/fAttributeStyling.h"

#include "core/uCommonObjects.h"
#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int ValueRole = Qt::UserRole;
constexpr int TextRole = Qt::UserRole + 1;

} // namespace

TfrmAttributeStyling::TfrmAttributeStyling(const TSubjects& subjects, const QString& caption,
                                           const QString& selectCaption)
    : QDialog(nullptr), m_subjects(subjects)
{
    setWindowTitle(caption);
    // The fixed size matches the client area the children are laid out in; every child below is
    // placed by absolute coordinates.
    setFixedSize(332, 224);
    cbAttributes = AddAttributeBox(this);
    lbCategories = new QLabel(QStringLiteral("Categories:"), this);
    lbCategories->setObjectName(QStringLiteral("lbCategories"));
    lbCategories->setGeometry(8, 52, 225, 16);
    lvCategories = new QTreeWidget(this);
    lvCategories->setObjectName(QStringLiteral("lvCategories"));
    lvCategories->setGeometry(8, 68, 225, 118);
    lvCategories->setRootIsDecorated(false);
    lvCategories->setHeaderHidden(true);
    lvCategories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    btnSelect = new QPushButton(selectCaption, this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setAutoDefault(false);
    btnSelect->setGeometry(8, 192, 110, 25);
    AddOkCancel(this, btnOK, btnCancel, true, false);

    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this]() { SelectCategoryValue(); });
    // SelectCategoryValue works on the selected row, not on the row passed in, so a double-click
    // opens the picker only while a row is selected.
    connect(lvCategories, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr && !lvCategories->selectedItems().isEmpty()) {
            SelectCategoryValue();
        }
    });
}

void TfrmAttributeStyling::SetSingleValueControl(QWidget* control)
{
    m_singleValue = control;
    control->setParent(this);
    // This is the same rectangle the category list occupies, so only one of the two is shown at a
    // time; AttributeIndexChanged swaps their visibility.
    control->setGeometry(8, 52, 225, 140);
    // Index 0 is always the single-value entry, which is why an index of 0 or less means
    // "All/Selected nodes" mode.
    cbAttributes->addItem(AllSelectedNodes);
    cbAttributes->addItems(StylingAttributes(m_subjects));
    cbAttributes->setCurrentIndex(0);
    // It is run once by hand and connected only afterwards, so filling the box does not trigger
    // list rebuilds along the way.
    AttributeIndexChanged();
    connect(cbAttributes, &QComboBox::currentIndexChanged, this, [this]() { AttributeIndexChanged(); });
}

void TfrmAttributeStyling::AttributeIndexChanged()
{
    // Index −1 (no item chosen) also counts as all nodes and shows the single-value control.
    const bool allNodes = cbAttributes->currentIndex() <= 0;
    lvCategories->setVisible(!allNodes);
    lbCategories->setVisible(!allNodes);
    btnSelect->setVisible(!allNodes);
    m_singleValue->setVisible(allNodes);
    if (!allNodes) {
        const TWaitCursor wait;
        // Each change of attribute rebuilds the list from the member's defaults, so values picked
        // earlier are lost.
        lvCategories->clear();
        const QString name = cbAttributes->currentText();
        const bool numeric = m_subjects.Variables().KindOf(name) == vkNumeric;
        const TCategoryList values = DefaultValues(m_subjects.GetDistinctValues(name), numeric);
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(values.size()));
        for (const auto& entry : values) {
            auto* item = new QTreeWidgetItem();
            item->setText(m_textColumn, entry.first);
            // The raw category text goes into column 0 under TextRole, whatever column shows it,
            // so CategoryValues can read it even when m_textColumn is 1.
            item->setData(0, TextRole, entry.first);
            SetValue(item, entry.second);
            items.append(item);
        }
        lvCategories->addTopLevelItems(items);
    }
    AttributeChosen(allNodes);
}

void TfrmAttributeStyling::SelectCategoryValue()
{
    QTreeWidgetItem* item =
        lvCategories->selectedItems().isEmpty() ? nullptr : lvCategories->selectedItems().first();
    if (item == nullptr) {
        TDialogs::MessageDlg(QStringLiteral("Please select category first."), TMsgDlgType::Information,
                             TMsgButtons::Ok);
        lvCategories->setFocus();
        return;
    }
    // The picker opens at the stored value; the row changes only when PickValue reports OK, so
    // cancelling leaves the row as it was.
    int value = item->data(0, ValueRole).toInt();
    if (PickValue(value)) {
        SetValue(item, value);
    }
}

void TfrmAttributeStyling::SetValue(QTreeWidgetItem* item, int value)
{
    item->setData(0, ValueRole, value);
    ShowValue(item, value);
}

void TfrmAttributeStyling::btnOKClick()
{
    accept();
}

QString TfrmAttributeStyling::ChosenAttribute() const
{
    return cbAttributes->currentIndex() < 0 ? QString() : cbAttributes->currentText();
}

TCategoryList TfrmAttributeStyling::CategoryValues() const
{
    TCategoryList values;
    for (int row = 0; row < lvCategories->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lvCategories->topLevelItem(row);
        values.push_back({item->data(0, TextRole).toString(), item->data(0, ValueRole).toInt()});
    }
    return values;
}

void TfrmAttributeStyling::ChooseAttribute(const QString& name)
{
    // The match ignores case. An unknown name gives index −1, which shows the single-value control
    // and makes ChosenAttribute return an empty string.
    cbAttributes->setCurrentIndex(cbAttributes->findText(name, Qt::MatchFixedString));
}

int ExecuteStyling(TfrmAttributeStyling& form, QString& attribute, TCategoryList& categories,
                   const std::function<void()>& readSingle)
{
    // It is preset so that a cancelled dialog still reports the single-value choice and leaves
    // categories unchanged.
    attribute = AllSelectedNodes;
    const int result = TDialogs::ExecModal(form);
    if (result != mrOk) {
        return result;
    }
    attribute = form.ChosenAttribute();
    // The single value is read on every OK, even when an attribute was chosen.
    readSingle();
    categories.clear();
    // In single-value mode categories stays empty; otherwise it holds one pair per row, in list
    // order.
    if (attribute != AllSelectedNodes) {
        categories = form.CategoryValues();
    }
    return result;
}
