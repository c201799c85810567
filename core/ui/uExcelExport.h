// SPDX-License-Identifier: MIT
// Hands a data grid to the desktop's spreadsheet program as a new workbook.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QStringList>

class TStringAlignGrid;

/// \brief Writes every cell of a grid (header row and label column included) to a new .xlsx workbook in the
/// temporary folder, first row bold and A1 selected, and opens it with the desktop's default program. A
/// workbook that was opened is removed when the program ends; one that no program opened stays, named to
/// the user by the launch's failure box whenever the opener gives its verdict, and so does one whose
/// opener has not given it by then.
class TExcelExport
{
public:
    /// Grids wider than this (the label column counted) are not exported.
    static constexpr int MaxColumns = 256;

    /// Exports the grid; a failure to write shows one message box with the error text. True when the
    /// workbook was written and handed to the desktop's opener (whose verdict comes later).
    static bool Execute(TStringAlignGrid* grid);
    /// Writes the grid's cells to fileName. A cell that reads as a plain decimal number becomes a number, as
    /// a spreadsheet makes of pasted text; every other cell (IDs with leading zeros, "na") stays text.
    static TStatus WriteWorkbook(const QString& fileName, const TStringAlignGrid& grid);
    /// Removes the workbooks handed to the spreadsheet program so far (done when the program ends) and
    /// returns their names.
    static QStringList RemoveOpenedWorkbooks();

private:
    static void RemoveWhenProgramEnds(const QString& fileName);
};
