// SPDX-License-Identifier: MIT
// Colour picker, number key filter, shape pictures, swatches and the hourglass cursor of the map dialogs.
#include "network/ui/uDialogParts.h"

#include "network/uStylingRules.h"
#include "platform/uDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// \brief Beeps at and swallows the keys a number edit refuses.
class TNumberKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Only single-character key presses are checked. Keys with empty text, such as the arrows,
    // pass untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (text.size() == 1 && IsRefusedNumberKey(text.at(0).unicode())) {
                QApplication::beep();
                // Returning true swallows the key, so the edit never sees it.
                return true;
            }
        }
        // Every other event takes the normal QObject path.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool PickColor(TColor& color)
{
    // The active window is the parent. The option below forces Qt's own colour dialog rather than
    // the platform's.
    QColorDialog dialog(ColorToQColor(color), QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Color"));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    // Any result other than OK returns false and leaves color untouched.
    if (TDialogs::ExecModal(dialog) != mrOk) {
        return false;
    }
    color = QColorToColor(dialog.currentColor());
    return true;
}

void InstallNumberKeyFilter(QLineEdit* edit)
{
    // The filter is parented to the edit, so it is deleted along with it.
    edit->installEventFilter(new TNumberKeyFilter(edit));
}

QPixmap ShapePicture(std::uint8_t shape, int side)
{
    QPixmap picture(side, side);
    // A transparent background keeps only the outline and the white fill visible.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    const int m = 2;            // margin
    const int e = side - 1 - m; // far edge
    // For side 16: m = 2, e = 13, c = 8. The circle fills (2, 2)-(13, 13) and the diamond's points
    // are (8, 2), (13, 8), (8, 13), (2, 8).
    const int c = side / 2;     // centre
    switch (shape) {
    case Circle:
        painter.drawEllipse(QRect(QPoint(m, m), QPoint(e, e)));
        break;
    case Diamond:
        painter.drawPolygon(QPolygon({QPoint(c, m), QPoint(e, c), QPoint(c, e), QPoint(m, c)}));
        break;
    case Triangle:
        painter.drawPolygon(QPolygon({QPoint(c, m), QPoint(e, e), QPoint(m, e)}));
        break;
    case InvTriangle:
        painter.drawPolygon(QPolygon({QPoint(m, m), QPoint(e, m), QPoint(c, e)}));
        break;
    case Ellipse:
        // The ellipse is flattened by side / 6 at the top and bottom: for side 16 it spans (2,
        // 4)-(13, 11).
        painter.drawEllipse(QRect(QPoint(m, m + side / 6), QPoint(e, e - side / 6)));
        break;
    // Covers Rectangle and every code not matched above.
    default:
        painter.drawRect(QRect(QPoint(m, m), QPoint(e, e)));
        break;
    }
    return picture;
}

QPixmap ColorSwatch(TColor color)
{
    QPixmap swatch(16, 16);
    swatch.fill(Qt::white);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.setBrush(ColorToQColor(color));
    painter.drawRect(QRect(2, 2, 11, 11)); // outline on pixels 2..13, as a (2, 2)-(14, 14) rectangle
    return swatch;
}

TWaitCursor::TWaitCursor()
{
    // Qt's override cursors stack: each wait cursor pushes one and its destructor pops one.
    // Copying is deleted so that one push is never popped twice.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

QButtonGroup* AddShapeButtons(QWidget* parent)
{
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each button's group id and icon code equal its index in ShapeButtonNames, which is what
    // PressShape's button(shape) lookup relies on.
    for (std::size_t shape = 0; shape < ShapeButtonNames.size(); ++shape) {
        auto* button = new QToolButton(parent);
        button->setObjectName(QLatin1String(ShapeButtonNames[shape]));
        button->setCheckable(true);
        button->setIcon(QIcon(ShapePicture(std::uint8_t(shape), 16)));
        button->setFixedSize(23, 22);
        // Buttons in an exclusive group cannot be unchecked by clicking, so once one is checked
        // some button always stays pressed.
        group->addButton(button, int(shape));
        layout->addWidget(button);
    }
    // The trailing stretch keeps the buttons packed to the left of the parent.
    layout->addStretch(1);
    // Button 0 starts pressed, so PressedShape has a pressed button to read right after
    // construction.
    group->button(0)->setChecked(true);
    return group;
}

void PressShape(QButtonGroup* group, int shape)
{
    // Codes 1..5 press the button of that id, and anything else presses button 0: 3 presses id 3,
    // while 7 or 0 press id 0.
    group->button(shape >= 1 && shape <= 5 ? shape : 0)->setChecked(true);
}

std::uint8_t PressedShape(const QButtonGroup* group)
{
    const QAbstractButton* pressed = group->checkedButton();
    // The code is read from the button's object name rather than its group id.
    return pressed == nullptr ? std::uint8_t(0) : ShapeFromButtonName(pressed->objectName());
}

QComboBox* AddAttributeBox(QDialog* dialog)
{
    auto* label = new QLabel(QStringLiteral("Attribute:"), dialog);
    label->setGeometry(8, 8, 225, 16);
    auto* box = new QComboBox(dialog);
    box->setObjectName(QStringLiteral("cbAttributes"));
    box->setEditable(false);
    box->setGeometry(8, 24, 225, 22);
    return box;
}

void AddOkCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, bool bevel, bool acceptOnOk)
{
    // The bevel uses the dialog's height at the time of the call, so the dialog must already be
    // sized. It sits at x = 240, just left of the buttons at x = 249.
    if (bevel) {
        auto* line = new QFrame(dialog);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(240, 8, 2, dialog->height() - 16);
    }
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setGeometry(249, 8, 75, 25);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    cancel->setGeometry(249, 40, 75, 25);
    // When acceptOnOk is false, the caller must connect OK itself, or the button does nothing.
    if (acceptOnOk) {
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    }
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QScrollArea* AddBoxHolder(QWidget* parent, const QString& name, QVBoxLayout*& layout)
{
    auto* holder = new QScrollArea(parent);
    holder->setObjectName(name);
    holder->setFrameShape(QFrame::NoFrame);
    // Resizable contents follow the scroll area's width, and with no horizontal bar only vertical
    // scrolling is possible.
    holder->setWidgetResizable(true);
    holder->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contents = new QWidget(holder);
    layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // New boxes must be inserted before this final stretch (at layout->count() - 1) so that they
    // stack from the top.
    layout->addStretch(1);
    holder->setWidget(contents);
    return holder;
}
