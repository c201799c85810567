// SPDX-License-Identifier: MIT
// The shape dialog of a map: one shape for the selected nodes, or a shape per category of an attribute.
#pragma once

#include "network/ui/fAttributeStyling.h"

#include <cstdint>

class QButtonGroup;

/// \brief "Shape": "Basic Shape:" with six shape buttons, or the categories with their shape pictures.
class TfrmShaping : public TfrmAttributeStyling
{
    Q_OBJECT
public:
    explicit TfrmShaping(const TSubjects& subjects);

    /// As the colour dialog, with a shape code as the single value (codes outside 1..5 press Rectangle).
    static int Execute(const TSubjects& subjects, QString& attribute, TCategoryList& categories,
                       std::uint8_t& shape);

    QButtonGroup* Shapes() const { return m_shapes; }

protected:
    TCategoryList DefaultValues(const QStringList& values, bool numeric) override;
    void ShowValue(QTreeWidgetItem* item, int value) override;
    bool PickValue(int& value) override;

private:
    QButtonGroup* m_shapes = nullptr;
};
