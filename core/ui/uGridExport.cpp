// SPDX-License-Identifier: MIT
#include "core/ui/uGridExport.h"

#include "core/ui/grUtils.h"
#include "core/ui/uExcelExport.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

bool ExportGridToExcel(TStringAlignGrid* grid, const QString& noGridMessage, const QString& what)
{
    if (grid == nullptr) {
        TDialogs::MessageDlg(noGridMessage, TMsgDlgType::Information);
        return false;
    }
    if (grid->ColCount() > TExcelExport::MaxColumns) {
        TDialogs::MessageDlg(QStringLiteral("Can't export more than 256 columns to Excel.\r\nColumn count in "
                                            "current %1:  %2.")
                                 .arg(what)
                                 .arg(grid->ColCount()),
                             TMsgDlgType::Information);
        return false;
    }
    const TGridRect kept = grid->Selection();
    SelectAllCells(grid, false);
    CopyGridCells(grid, false);
    // The result is held in a local so the selection can be restored before it is returned.
    const bool exported = TExcelExport::Execute(grid);
    grid->SetSelection(kept);
    return exported;
}
