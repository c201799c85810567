// SPDX-License-Identifier: MIT
// The rules of the mouse on the grids of the display windows.
#pragma once

class TStringAlignGrid;

/// The mouse on a grid of a display window: the wheel does not scroll the grid while it has no selection,
/// and a press of another button than the right one outside every cell ends the selection unless the cell
/// editor is open. The right button is left to the popup menu.
void InstallGridMouseRules(TStringAlignGrid* grid);
