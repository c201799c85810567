// SPDX-License-Identifier: MIT
// A display window's grid handed to the spreadsheet program.
#pragma once

#include <QString>

class TStringAlignGrid;

/// Hands the grid, headers included, to the spreadsheet program: the information box noGridMessage without a
/// grid, and "Can't export more than 256 columns to Excel.\r\nColumn count in current <what>:  N." for a grid
/// too wide, both giving false. The grid's selection is kept. True when the export was handed over.
bool ExportGridToExcel(TStringAlignGrid* grid, const QString& noGridMessage, const QString& what);
