// SPDX-License-Identifier: MIT
// The controls of a condition box the tests click or read, kept out of the box's public face.
#pragma once

#include "network/ui/fFilterBox.h"

class QComboBox;
class QFrame;
class QListWidget;
class QToolButton;

/// \brief The variable list, the category list, the join list, the buttons and the colour square of a
/// condition box as the tests and benchmarks reach them; the panels that hold boxes go through the box's own
/// methods.
struct TFilterBoxTestAccess
{
    static QComboBox* Variables(const TfrmFilterBox& box) { return box.Variables(); }
    static QListWidget* Categories(const TfrmFilterBox& box) { return box.Categories(); }
    static QComboBox* JoinCondition(const TfrmFilterBox& box) { return box.JoinCondition(); }
    static QToolButton* CheckAllButton(const TfrmFilterBox& box) { return box.CheckAllButton(); }
    static QToolButton* UncheckAllButton(const TfrmFilterBox& box) { return box.UncheckAllButton(); }
    static QToolButton* MaximizeButton(const TfrmFilterBox& box) { return box.MaximizeButton(); }
    static QToolButton* RestoreButton(const TfrmFilterBox& box) { return box.RestoreButton(); }
    static QToolButton* CloseButton(const TfrmFilterBox& box) { return box.CloseButton(); }
    static QFrame* ColorSquare(const TfrmFilterBox& box) { return box.ColorSquare(); }
};
