// SPDX-License-Identifier: MIT
#include "freelists/uDialogButtons.h"

#include <QPushButton>

QPushButton* NewHintButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint)
{
    // The parent widget owns the button and deletes it along with itself, so the caller keeps a
    // pointer it never frees.
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}
