// SPDX-License-Identifier: MIT
// The enabling dialog of a map.
#include "network/ui/fEnabling.h"

#include "core/uCommonObjects.h"
#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

// Only a reference to subjects is kept: they must outlive the dialog, because each change of
// attribute reads distinct values from them.
TfrmEnabling::TfrmEnabling(const TSubjects& subjects) : QDialog(nullptr), m_subjects(subjects)
{
    setWindowTitle(QStringLiteral("Enable/Disable"));
    setFixedSize(332, 224);
    cbAttributes = AddAttributeBox(this);

    // The radio panel and the category list share the same area; AttributeIndexChanged shows the
    // list only for an attribute.
    pnRadioBtns = new QFrame(this);
    pnRadioBtns->setObjectName(QStringLiteral("pnRadioBtns"));
    pnRadioBtns->setGeometry(8, 52, 225, 134);
    lbSelectState = new QLabel(QStringLiteral("Select state for All/Selected nodes:"), pnRadioBtns);
    lbSelectState->setObjectName(QStringLiteral("lbSelectState"));
    lbSelectState->setWordWrap(true);
    lbSelectState->setGeometry(0, 4, 225, 32);
    rbEnabled = new QRadioButton(QStringLiteral("Enabled"), pnRadioBtns);
    rbEnabled->setObjectName(QStringLiteral("rbEnabled"));
    rbEnabled->setGeometry(8, 40, 200, 20);
    rbEnabled->setChecked(true);
    rbDisabled = new QRadioButton(QStringLiteral("Disabled"), pnRadioBtns);
    rbDisabled->setObjectName(QStringLiteral("rbDisabled"));
    rbDisabled->setGeometry(8, 62, 200, 20);

    lbCategories = new QLabel(QStringLiteral("Categories:"), this);
    lbCategories->setObjectName(QStringLiteral("lbCategories"));
    lbCategories->setGeometry(8, 52, 225, 16);
    // The list and its label cover the radio panel when an attribute is chosen.
    lbCategories->setAutoFillBackground(true);
    lvCategories = new QTreeWidget(this);
    lvCategories->setObjectName(QStringLiteral("lvCategories"));
    lvCategories->setGeometry(8, 68, 225, 118);
    lvCategories->setRootIsDecorated(false);
    lvCategories->setHeaderLabels({QStringLiteral("Node Enable state")});
    lvCategories->header()->setStretchLastSection(true);
    // The list cannot be edited; ticks change only through the check boxes and the two buttons
    // below.
    lvCategories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnEnableAll = new QPushButton(QStringLiteral("Enable All"), this);
    btnEnableAll->setObjectName(QStringLiteral("btnEnableAll"));
    // Not auto-default, so a focused Enable All or Disable All does not become the button that
    // Enter presses.
    btnEnableAll->setAutoDefault(false);
    btnEnableAll->setGeometry(8, 192, 100, 25);
    btnDisableAll = new QPushButton(QStringLiteral("Disable All"), this);
    btnDisableAll->setObjectName(QStringLiteral("btnDisableAll"));
    btnDisableAll->setAutoDefault(false);
    btnDisableAll->setGeometry(116, 192, 100, 25);

    AddOkCancel(this, btnOK, btnCancel, true);

    // The two node items come first; AttributeIndexChanged tells them from attributes by index 0
    // and 1.
    cbAttributes->addItem(AllSelectedNodes);
    cbAttributes->addItem(AllExceptSelectedNodes);
    cbAttributes->addItems(StylingAttributes(subjects));
    cbAttributes->setCurrentIndex(0);
    // Called by hand because the first added item already made index 0 current before the signal
    // is connected below.
    AttributeIndexChanged();

    connect(cbAttributes, &QComboBox::currentIndexChanged, this, [this]() { AttributeIndexChanged(); });
    connect(btnEnableAll, &QPushButton::clicked, this, [this]() { SetAllTicks(true); });
    connect(btnDisableAll, &QPushButton::clicked, this, [this]() { SetAllTicks(false); });
}

int TfrmEnabling::Execute(const TSubjects& subjects, QString& attribute, TCategoryList& categories,
                          bool& enabled)
{
    TfrmEnabling form(subjects);
    // Set before the dialog runs, so after Cancel the caller gets "All/Selected nodes".
    attribute = AllSelectedNodes;
    (enabled ? form.rbEnabled : form.rbDisabled)->setChecked(true);
    const int result = TDialogs::ExecModal(form);
    // On Cancel enabled and categories stay as they came.
    if (result != mrOk) {
        return result;
    }
    attribute = form.ChosenAttribute();
    enabled = form.rbEnabled->isChecked();
    categories.clear();
    // Only an attribute yields categories; for the two node items the list stays empty.
    if (attribute != AllSelectedNodes && attribute != AllExceptSelectedNodes) {
        categories = form.CategoryStates();
    }
    return result;
}

void TfrmEnabling::AttributeIndexChanged()
{
    // Index 0 and 1 are the node items; -1, after a name that matched nothing, counts as a node
    // item too.
    const bool allItem = cbAttributes->currentIndex() <= 1;
    for (QWidget* control :
         std::initializer_list<QWidget*>{lvCategories, lbCategories, btnEnableAll, btnDisableAll}) {
        control->setVisible(!allItem);
    }
    if (allItem) {
        // For example "Select state for All/Selected nodes:".
        lbSelectState->setText(QStringLiteral("Select state for ") + cbAttributes->currentText() +
                               QLatin1Char(':'));
        return;
    }
    // A wait cursor is shown while the distinct values are read from the table.
    const TWaitCursor wait;
    lvCategories->clear();
    QList<QTreeWidgetItem*> items;
    for (const QString& value : m_subjects.GetDistinctValues(cbAttributes->currentText())) {
        auto* item = new QTreeWidgetItem(QStringList{value});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every category starts ticked, so an untouched list enables all of them.
        item->setCheckState(0, Qt::Checked);
        items.append(item);
    }
    // The items are added in one batch.
    lvCategories->addTopLevelItems(items);
    // Raised above the radio panel, which shares their place.
    lvCategories->raise();
    lbCategories->raise();
}

void TfrmEnabling::SetAllTicks(bool ticked)
{
    for (int row = 0; row < lvCategories->topLevelItemCount(); ++row) {
        lvCategories->topLevelItem(row)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmEnabling::ChooseAttribute(const QString& name)
{
    // The match ignores case; no match sets index -1 and shows the radio buttons.
    cbAttributes->setCurrentIndex(cbAttributes->findText(name, Qt::MatchFixedString));
}

QString TfrmEnabling::ChosenAttribute() const
{
    return cbAttributes->currentIndex() < 0 ? QString() : cbAttributes->currentText();
}

TCategoryList TfrmEnabling::CategoryStates() const
{
    TCategoryList states;
    for (int row = 0; row < lvCategories->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lvCategories->topLevelItem(row);
        // 1 for ticked, 0 for any other state, in list order.
        states.push_back({item->text(0), item->checkState(0) == Qt::Checked ? 1 : 0});
    }
    return states;
}
