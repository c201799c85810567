// SPDX-License-Identifier: MIT
// The blank-cell check of a grid and of a grid tab being left.
#pragma once

#include <QString>

class TStringAlignGrid;

/// True when no data cell is blank; otherwise false with col := the leftmost column holding a blank cell
/// (searched column by column, top to bottom). col is -1 with a true result and for a missing grid.
bool CheckNoEmptyCells(TStringAlignGrid* grid, int& col);

/// The blank-cell check made before a grid tab is left. A grid of at most one row and one column (an empty
/// grid) passes. A blank data cell shows the information box `prefix` + " tab contains empty value(s). Check
/// attribute "<header>"." for its leftmost column and fails.
bool CheckGridTabForBlanks(TStringAlignGrid* grid, const QString& prefix);
