// SPDX-License-Identifier: MIT
// The small dialog that picks one node shape.
#pragma once

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QPushButton;
struct TShapesTestAccess;

/// \brief "Shape" (217 x 116): "Basic Shapes:" over the six shape buttons, OK and Cancel.
class TfrmShapes : public QDialog
{
    Q_OBJECT
public:
    TfrmShapes();

    /// Presses the shape's button (Rectangle for codes outside 1..5); afterwards shape holds the code of the
    /// pressed button. Returns 1 for OK, 2 for Cancel; callers take the code only on OK.
    static int Execute(std::uint8_t& shape);

    QButtonGroup* Shapes() const { return m_shapes; }

private:
    QButtonGroup* m_shapes = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    friend struct TShapesTestAccess;
};
