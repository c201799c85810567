// SPDX-License-Identifier: MIT
#include "interchange/ui/fDlgDNML.h"

#include "platform/uDialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// The designed client area and places, kept wherever the texts fit in them.
constexpr int ClientWidth = 282;
constexpr int ClientHeight = 69;
constexpr int LabelLeft = 8;
constexpr int LabelTop = 8;
constexpr int ButtonsTop = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 13;    // 104 - 16 - 75
constexpr int BottomMargin = 12; // 69 - 32 - 25
constexpr int SideMargin = 16;   // the buttons' left place; the label keeps 8

} // namespace

TFormDialogExportDyNetML::TFormDialogExportDyNetML() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("FormDialogExportDyNetML"));
    setWindowTitle(QStringLiteral("Export to DyNetML"));
    // A dialog border without the border icons (no close, minimise or help button).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LabelMessage =
        new QLabel(QStringLiteral("This file already exists, do you wish to overwrite this file?"), this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    ButtonOverwrite = new QPushButton(QStringLiteral("&Overwrite"), this);
    ButtonOverwrite->setObjectName(QStringLiteral("ButtonOverwrite"));
    ButtonInsert = new QPushButton(QStringLiteral("&Insert"), this);
    ButtonInsert->setObjectName(QStringLiteral("ButtonInsert"));
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Enter answers Cancel unless the user moved to another button: the safe answer is the default one.
    ButtonOverwrite->setAutoDefault(false);
    ButtonInsert->setAutoDefault(false);
    ButtonCancel->setDefault(true);
    setTabOrder(ButtonOverwrite, ButtonInsert);
    setTabOrder(ButtonInsert, ButtonCancel);

    connect(ButtonOverwrite, &QPushButton::clicked, this, [this]() { done(mrYes); });
    connect(ButtonInsert, &QPushButton::clicked, this, [this]() { done(mrNo); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this]() { done(mrCancel); });
    LayOut();
    ButtonCancel->setFocus();
}

void TFormDialogExportDyNetML::LayOut()
{
    const QSize label = LabelMessage->sizeHint();
    int buttonWidth = ButtonWidth;
    int buttonHeight = ButtonHeight;
    for (const QPushButton* button : {ButtonOverwrite, ButtonInsert, ButtonCancel}) {
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    }
    const int row = 3 * buttonWidth + 2 * ButtonGap;
    const int width = std::max({ClientWidth, 2 * LabelLeft + label.width(), 2 * SideMargin + row});
    const int buttonsTop = std::max(ButtonsTop, LabelTop + label.height() + LabelTop);
    const int height = std::max(ClientHeight, buttonsTop + buttonHeight + BottomMargin);

    LabelMessage->setGeometry(LabelLeft, LabelTop, width - 2 * LabelLeft, label.height());
    // At the designed size the row keeps its places (16, 104, 192); a wider dialog centres it.
    const int left = width == ClientWidth && buttonWidth == ButtonWidth ? SideMargin : (width - row) / 2;
    int x = left;
    for (QPushButton* button : {ButtonOverwrite, ButtonInsert, ButtonCancel}) {
        button->setGeometry(x, buttonsTop, buttonWidth, buttonHeight);
        x += buttonWidth + ButtonGap;
    }
    setFixedSize(width, height);
}

void TFormDialogExportDyNetML::CentreOver(const QWidget* over)
{
    QRect area;
    if (over != nullptr) {
        area = over->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        // A window's position is its frame's; the frame's own size is not known before the first show, and
        // its few pixels of border do not move the centre visibly.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TFormDialogExportDyNetML::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ButtonCancel->setFocus();
}

TDyNetExistingFileChoice TFormDialogExportDyNetML::ChoiceOf(int modalResult)
{
    switch (modalResult) {
    case mrYes:
        return TDyNetExistingFileChoice::Overwrite;
    case mrNo:
        return TDyNetExistingFileChoice::Insert;
    default:
        return TDyNetExistingFileChoice::Cancel;
    }
}

TDyNetExistingFileChoice TFormDialogExportDyNetML::Execute(const QWidget* over)
{
    TFormDialogExportDyNetML dialog;
    dialog.CentreOver(over);
    return ChoiceOf(TDialogs::ExecModal(dialog));
}
