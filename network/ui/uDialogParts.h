// SPDX-License-Identifier: MIT
// Small parts the map's panels and dialogs share: the colour picker, the number key filter, shape pictures,
// colour swatches and the hourglass cursor.
#pragma once

#include "network/DGraphs.h"

#include <QPixmap>

#include <cstdint>

class QLineEdit;

/// Opens the colour dialog (caption "Color") through the dialog service, starting at the colour. True and
/// the colour changed when the user chose one with OK.
bool PickColor(TColor& color);

/// Refuses, with a beep, the characters 32 to 47 and above 57 typed into the edit; digits and control keys
/// pass.
void InstallNumberKeyFilter(QLineEdit* edit);

/// A picture of a node shape (black outline, white fill), side pixels square.
QPixmap ShapePicture(std::uint8_t shape, int side = 16);

/// A category's colour swatch: 16 x 16, white, a black-outlined square from (2, 2) to (14, 14) filled with
/// the colour.
QPixmap ColorSwatch(TColor color);

/// \brief The hourglass cursor while it lives.
class TWaitCursor
{
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

class QButtonGroup;
class QWidget;

/// Adds the six grouped toggle buttons of the node shapes (tbRectangle ... tbEllipse, by shape code) to the
/// parent's layout, Rectangle pressed, and returns their exclusive group.
QButtonGroup* AddShapeButtons(QWidget* parent);
/// Presses the button of the shape; codes outside 1..5 press Rectangle.
void PressShape(QButtonGroup* group, int shape);
/// The shape of the pressed button, read from its name; 0 when none is pressed.
std::uint8_t PressedShape(const QButtonGroup* group);

class QComboBox;
class QDialog;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

/// The "Attribute:" label and a pick-only attribute box at the top left of a map dialog.
QComboBox* AddAttributeBox(QDialog* dialog);
/// "OK" (result 1; the default button unless okDefault is false) and "Cancel" (result 2), top right, stacked,
/// wired to accept and reject; a sunken bevel to their left when bevel is set. OK is left unwired when
/// acceptOnOk is false (the dialog checks its input first).
void AddOkCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, bool bevel, bool acceptOnOk = true);
/// A borderless scroll box filling the parent's layout that stacks boxes from the top, one pixel apart;
/// layout receives the stack's layout (its last entry is the closing stretch).
QScrollArea* AddBoxHolder(QWidget* parent, const QString& name, QVBoxLayout*& layout);
