// SPDX-License-Identifier: MIT
// The colour dialog of a map.
#include "network/ui/fColoring.h"

#include "network/ui/uDialogParts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRandomGenerator>
#include <QToolButton>
#include <QTreeWidget>

TfrmColoring::TfrmColoring(const TSubjects& subjects)
    : TfrmAttributeStyling(subjects, QStringLiteral("Color"), QStringLiteral("Select Color..."))
{
    auto* grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("cgColorGrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    // The group is exclusive, so at most one cell is marked; each button's id is its position in
    // StandardColors, which lets MarkedColor map the checked id back to a colour.
    m_grid = new QButtonGroup(grid);
    m_grid->setExclusive(true);
    for (std::size_t index = 0; index < StandardColors.size(); ++index) {
        auto* cell = new QToolButton(grid);
        cell->setCheckable(true);
        cell->setFixedSize(30, 30);
        cell->setToolTip(ColorToText(StandardColors[index]));
        cell->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid gray; }"
                                           "QToolButton:checked { border: 3px solid black; }")
                                .arg(ColorToQColor(StandardColors[index]).name()));
        m_grid->addButton(cell, int(index));
        // Four cells to a row: position 6 goes to row 1, column 2.
        layout->addWidget(cell, int(index / 4), int(index % 4));
    }
    // The stretch in the column and row after the cells keeps the grid packed into the top-left
    // corner.
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(4, 1);
    SetSingleValueControl(grid);
    lvCategories->setIconSize(QSize(16, 16));
}

int TfrmColoring::Execute(const TSubjects& subjects, QString& attribute, TCategoryList& categories,
                          TColor& color)
{
    TfrmColoring form(subjects);
    // The grid is marked before the dialog runs; a colour that is not one of StandardColors leaves
    // no cell marked.
    form.MarkColor(color);
    return ExecuteStyling(form, attribute, categories, [&]() {
        // A colour the grid does not hold stays as it came.
        color = form.MarkedColor().value_or(color);
    });
}

void TfrmColoring::MarkColor(TColor color)
{
    // The first equal entry wins; when none is equal the grid is left as it was.
    for (std::size_t index = 0; index < StandardColors.size(); ++index) {
        if (StandardColors[index] == color) {
            m_grid->button(int(index))->setChecked(true);
            return;
        }
    }
}

std::optional<TColor> TfrmColoring::MarkedColor() const
{
    // checkedId is -1 when no cell is checked.
    const int index = m_grid->checkedId();
    if (index < 0) {
        return std::nullopt;
    }
    return StandardColors[std::size_t(index)];
}

TCategoryList TfrmColoring::DefaultValues(const QStringList& values, bool /*numeric*/)
{
    TCategoryList entries;
    // draw returns a random number from 0 to bound - 1, so default colours can differ from one
    // opening to the next; numeric is not used here.
    const auto draw = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    for (int index = 0; index < values.size(); ++index) {
        // Each value gets a default colour from its position in the list and the random draw.
        entries.push_back({values[index], int(DefaultCategoryColor(index, draw))});
    }
    return entries;
}

void TfrmColoring::ShowValue(QTreeWidgetItem* item, int value)
{
    // The stored int is turned back into a colour to draw the category's swatch.
    item->setIcon(0, QIcon(ColorSwatch(TColor(value))));
}

bool TfrmColoring::PickValue(int& value)
{
    TColor color = TColor(value);
    // A cancelled pick returns false and leaves value as it came.
    if (!PickColor(color)) {
        return false;
    }
    value = int(color);
    return true;
}
