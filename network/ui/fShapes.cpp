// SPDX-License-Identifier: MIT
// The shape picker of a category.
#include "network/ui/fShapes.h"

#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

// Builds a fixed 217 x 116 dialog: the label, a toolbar holding the shape buttons from
// AddShapeButtons, and OK as the default button.
TfrmShapes::TfrmShapes() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Shape"));
    setFixedSize(217, 116);
    auto* label = new QLabel(QStringLiteral("Basic Shapes:"), this);
    label->setGeometry(8, 8, 200, 16);
    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("tbShapes"));
    toolBar->setGeometry(8, 28, 200, 24);
    m_shapes = AddShapeButtons(toolBar);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setGeometry(48, 82, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(133, 82, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmShapes::Execute(std::uint8_t& shape)
{
    TfrmShapes form;
    // Codes outside 1..5 press button 0, so a code of 9 shows Rectangle.
    PressShape(form.m_shapes, shape);
    const int result = TDialogs::ExecModal(form);
    // Written back whatever the result, so a Cancel still overwrites shape (9 in, Cancel, 0 out);
    // callers must check the result first.
    shape = PressedShape(form.m_shapes);
    return result;
}
