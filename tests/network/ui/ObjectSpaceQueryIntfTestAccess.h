// SPDX-License-Identifier: MIT
// The mode buttons of a query panel the tests click or read, kept out of the panel's public face.
#pragma once

#include "network/ui/fObjectSpaceQueryIntf.h"

class QRadioButton;

/// \brief The Filtering and Selection buttons as the tests reach them; the map tab asks Filtering() instead.
struct TObjectSpaceQueryIntfTestAccess
{
    static QRadioButton* FilteringButton(const TfrmObjectSpaceQueryIntf& panel) { return panel.rbFiltering; }
    static QRadioButton* SelectionButton(const TfrmObjectSpaceQueryIntf& panel) { return panel.rbSelection; }
};
