// SPDX-License-Identifier: MIT
#include "core/ui/uDisplayShared.h"

#include "core/uCommonObjects.h"
#include "core/ui/grUtils.h"
#include "platform/uDialogs.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>
#include <QTextDocument>

bool CheckGridTabForBlanks(TStringAlignGrid* grid, const QString& prefix)
{
    if (!grid || (grid->RowCount() <= 1 && grid->ColCount() <= 1)) {
        return true;
    }
    int col = -1;
    if (CheckNoEmptyCells(grid, col)) {
        return true;
    }
    TDialogs::MessageDlg(prefix + QStringLiteral(" tab contains empty value(s). Check attribute \"") +
                             grid->Cell(col, 0) + QStringLiteral("\"."),
                         TMsgDlgType::Information);
    return false;
}

bool ReadAttributeGridInto(TStringAlignGrid* grid, int firstCol, TSubjects& subjects)
{
    if (!grid || grid->ColCount() <= firstCol || grid->ColCount() <= 1 || grid->RowCount() <= 1) {
        return false;
    }
    int enabledCol = -1;
    for (int col = 0; col < grid->ColCount(); ++col) {
        if (grid->Cell(col, 0).toLower() == QStringLiteral("enabled")) {
            enabledCol = col;
            break;
        }
    }
    QStringList names;
    for (int col = firstCol; col < grid->ColCount(); ++col) {
        if (col != enabledCol) {
            names << grid->Cell(col, 0);
        }
    }
    QStringList lines;
    for (int row = 1; row < grid->RowCount(); ++row) {
        QStringList cells;
        for (int col = firstCol; col < grid->ColCount(); ++col) {
            if (col != enabledCol) {
                cells << grid->Cell(col, row);
            }
        }
        lines << cells.join(u'\t');
    }
    subjects.ReplaceData(names, lines);
    if (enabledCol < 0) {
        subjects.EnableAll(true);
    } else {
        TStringMatrix& data = subjects.EditData();
        for (int row = 1; row < grid->RowCount(); ++row) {
            data.SetRowEnabledText(row - 1, grid->Cell(enabledCol, row));
        }
    }
    return true;
}

QStringList WholeGridLines(TStringAlignGrid* grid)
{
    SelectAllCells(grid, false);
    CopyGridCells(grid, false);
    QString copied = QGuiApplication::clipboard()->text();
    grid->SetSelection({-1, -1, -1, -1});
    if (copied.endsWith(QStringLiteral("\r\n"))) {
        copied.chop(2);
    }
    return copied.split(QStringLiteral("\r\n"));
}

void ShowPage(TPageControl* tabs, QWidget* sheet, bool visible)
{
    int index = tabs->indexOf(sheet);
    if (index < 0) {
        return;
    }
    if (!visible) {
        tabs->setTabVisible(index, false);
        return;
    }
    if (!tabs->isTabVisible(index)) {
        const QList<int> shown = tabs->VisiblePages();
        const int lastVisible = shown.isEmpty() ? -1 : shown.last();
        const int target = index > lastVisible ? lastVisible + 1 : lastVisible;
        tabs->MovePage(index, target);
        index = target;
        tabs->setTabVisible(index, true);
    }
    if (tabs->currentIndex() != index) {
        tabs->setCurrentIndex(index);
    }
}

void PrintPlainText(const QStringList& lines, QPrinter* printer, const QString& docName)
{
    QTextDocument document(lines.join(u'\n'));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(9);
    document.setDefaultFont(courier);
    printer->setDocName(docName);
    document.print(printer);
}
