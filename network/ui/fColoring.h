// SPDX-License-Identifier: MIT
// The colour dialog of a map: one colour for the selected nodes, or a colour per category of an attribute.
#pragma once

#include "network/ui/fAttributeStyling.h"

class QButtonGroup;

/// \brief "Color": a 4 x 4 grid of the sixteen standard colours, or the categories with colour swatches.
class TfrmColoring : public TfrmAttributeStyling
{
    Q_OBJECT
public:
    explicit TfrmColoring(const TSubjects& subjects);

    /// attribute: "All/Selected nodes" on entry and after Cancel, the chosen item after OK. categories: on OK
    /// emptied, then one colour per category when an attribute is chosen. color: in, the colour the grid
    /// marks; out on OK, the marked colour. Returns 1 for OK, 2 for Cancel.
    static int Execute(const TSubjects& subjects, QString& attribute, TCategoryList& categories,
                       TColor& color);

    /// Marks the colour in the grid (none when it is not one of the sixteen).
    void MarkColor(TColor color);
    /// The marked colour, or nothing.
    std::optional<TColor> MarkedColor() const;

protected:
    TCategoryList DefaultValues(const QStringList& values, bool numeric) override;
    void ShowValue(QTreeWidgetItem* item, int value) override;
    bool PickValue(int& value) override;

private:
    /// The tests reach the widgets through it (tests/network/ui/ColoringTestAccess.h).
    friend struct TColoringTestAccess;

    QButtonGroup* ColorGrid() const { return m_grid; }

    QButtonGroup* m_grid = nullptr;
};
