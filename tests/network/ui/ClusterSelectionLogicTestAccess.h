// SPDX-License-Identifier: MIT
// The condition box of the cluster panel as the tests reach it, kept out of the panel's public face.
#pragma once

#include "network/ui/fClusterSelectionLogic.h"

class TfrmFilterBox;

/// \brief The panel's one condition box as the tests reach it; the map tab goes through Init,
/// SelectFirstVariable and Refresh.
struct TClusterSelectionLogicTestAccess
{
    static TfrmFilterBox* Box(const TfrmClusterSelectionLogic& panel) { return panel.Box(); }
};
