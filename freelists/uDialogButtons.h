// SPDX-License-Identifier: MIT
// The push buttons of the free-list dialogs.
#pragma once

#include <QString>

class QPushButton;
class QWidget;

/// A named button with its caption and hint. It never becomes the default button by taking the focus:
/// Enter in a list or tree must not press it.
QPushButton* NewHintButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint);
