// SPDX-License-Identifier: MIT
// The shape dialog of a map.
#include "network/ui/fShaping.h"

#include "network/ui/fShapes.h"
#include "network/ui/uDialogParts.h"

#include <QButtonGroup>
#include <QLabel>
#include <QTreeWidget>

// Builds the single-shape panel with its six buttons and hands it to SetSingleValueControl.
TfrmShaping::TfrmShaping(const TSubjects& subjects)
    : TfrmAttributeStyling(subjects, QStringLiteral("Shape"), QStringLiteral("Select Shape..."))
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnBasicShapes"));
    auto* label = new QLabel(QStringLiteral("Basic Shape:"), panel);
    label->setGeometry(0, 4, 200, 16);
    auto* toolBar = new QWidget(panel);
    toolBar->setGeometry(0, 24, 200, 24);
    m_shapes = AddShapeButtons(toolBar);
    SetSingleValueControl(panel);
    // Matches the 16-pixel pictures that ShowValue draws into the category list.
    lvCategories->setIconSize(QSize(16, 16));
}

int TfrmShaping::Execute(const TSubjects& subjects, QString& attribute, TCategoryList& categories,
                         std::uint8_t& shape)
{
    TfrmShaping form(subjects);
    PressShape(form.m_shapes, shape);
    // The lambda copies the pressed button's code into shape when ExecuteStyling calls it.
    return ExecuteStyling(form, attribute, categories, [&]() { shape = PressedShape(form.m_shapes); });
}

TCategoryList TfrmShaping::DefaultValues(const QStringList& values, bool /*numeric*/)
{
    TCategoryList entries;
    for (int index = 0; index < values.size(); ++index) {
        // Each category gets DefaultCategoryShape of its position in values; whether the values
        // are numeric does not matter here.
        entries.push_back({values[index], DefaultCategoryShape(index)});
    }
    return entries;
}

void TfrmShaping::ShowValue(QTreeWidgetItem* item, int value)
{
    // The int is narrowed to std::uint8_t, and ShapePicture draws any code it does not know as a
    // rectangle.
    item->setIcon(0, QIcon(ShapePicture(std::uint8_t(value), 16)));
}

bool TfrmShaping::PickValue(int& value)
{
    std::uint8_t shape = std::uint8_t(value);
    // A local copy is used because TfrmShapes::Execute overwrites its argument even on Cancel;
    // value stays unchanged unless OK was pressed.
    if (TfrmShapes::Execute(shape) != 1) {
        return false;
    }
    value = shape;
    return true;
}
