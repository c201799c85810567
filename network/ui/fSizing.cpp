// SPDX-License-Identifier: MIT
// The size dialog of a map.
#include "network/ui/fSizing.h"

#include "network/ui/fSize.h"
#include "network/ui/uDialogParts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

TfrmSizing::TfrmSizing(const TSubjects& subjects)
    : TfrmAttributeStyling(subjects, QStringLiteral("Size"), QStringLiteral("Select Size..."))
{
    // Column 0 shows each category's size (see ShowValue), so the category text is placed in
    // column 1.
    m_textColumn = 1;
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnBasicSize"));
    auto* label = new QLabel(QStringLiteral("Size (height) of node symbol in pixels:"), panel);
    label->setWordWrap(true);
    label->setGeometry(0, 4, 225, 32);
    edSize = new QLineEdit(panel);
    edSize->setObjectName(QStringLiteral("edSize"));
    edSize->setGeometry(0, 40, 80, 22);
    InstallNumberKeyFilter(edSize);
    lvCategories->setColumnCount(2);
    lvCategories->setHeaderLabels({QStringLiteral("Size"), QStringLiteral("Category")});
    lvCategories->setHeaderHidden(false);
    // Without stretching, the column widths stay as set below. Column 1 gets the tree's width at
    // construction, less 35 for the size column and 25 more pixels.
    lvCategories->header()->setStretchLastSection(false);
    lvCategories->setColumnWidth(0, 35);
    lvCategories->setColumnWidth(1, lvCategories->width() - 35 - 25);
    SetSingleValueControl(panel);
}

int TfrmSizing::Execute(const TSubjects& subjects, QString& attribute, TCategoryList& categories, int& size)
{
    TfrmSizing form(subjects);
    // The shown value is clamped. A size of 0 appears as MinNodeSize, while a size already in
    // range shows unchanged.
    form.edSize->setText(QString::number(std::clamp(size, MinNodeSize, MaxNodeSize)));
    return ExecuteStyling(form, attribute, categories,
                          [&]() { size = ReadInteger(form.edSize->text()).value_or(FallbackNodeSize); });
}

TCategoryList TfrmSizing::DefaultValues(const QStringList& values, bool numeric)
{
    TCategoryList entries;
    // Unlike the shape dialog, the default sizes depend on whether the attribute's values are
    // numeric.
    for (const TCategorySize& size : DefaultCategorySizes(values, numeric)) {
        entries.push_back({size.Text, size.Size});
    }
    return entries;
}

void TfrmSizing::ShowValue(QTreeWidgetItem* item, int value)
{
    item->setText(0, QString::number(value));
}

bool TfrmSizing::PickValue(int& value)
{
    int size = value;
    // TfrmSize::Execute rewrites its argument even on Cancel, so value is only updated after OK.
    if (TfrmSize::Execute(size) != 1) {
        return false;
    }
    value = size;
    return true;
}

void TfrmSizing::AttributeChosen(bool allNodes)
{
    // Choosing all nodes makes the single size the value in use, so the edit gets the focus.
    if (allNodes) {
        edSize->setFocus();
    }
}

void TfrmSizing::btnOKClick()
{
    // Spaces around the number are ignored, so " 12 " counts as 12.
    const QString text = edSize->text().trimmed();
    const std::optional<int> number = ReadInteger(text);
    const bool inRange = number && *number >= MinNodeSize && *number <= MaxNodeSize;
    if (!inRange) {
        // With an attribute chosen the single size is not used: an empty or out-of-range entry becomes the
        // fallback size, while a text that is no number is still refused.
        const bool attributeChosen = cbAttributes->currentIndex() > 0;
        // Examples with an attribute chosen: "" and "5000" become FallbackNodeSize, while "abc" is
        // refused. With no attribute chosen, each of these is refused.
        const bool fallback = attributeChosen && (text.isEmpty() || number.has_value());
        if (!fallback) {
            RefuseNumber(edSize, MinNodeSize, MaxNodeSize);
            return;
        }
        // Written back into the edit so that Execute's lambda reads the fallback rather than the
        // refused entry.
        edSize->setText(QString::number(FallbackNodeSize));
    }
    accept();
}

void TfrmSizing::showEvent(QShowEvent* event)
{
    // The base handler runs first, so the focus set here wins over any focus the base sets while
    // showing.
    TfrmAttributeStyling::showEvent(event);
    edSize->setFocus();
}
