// SPDX-License-Identifier: MIT
#include "core/ui/uDisplayShared.h"

#include "core/uCommonObjects.h"
#include "core/uParallel.h"
#include "core/uStagedFile.h"
#include "core/uStrings6.h"
#include "core/uTextReader.h"
#include "core/ui/grUtils.h"
#include "core/ui/uExcelExport.h"
#include "platform/uDialogs.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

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

QByteArray WholeGridBytes(TStringAlignGrid* grid, const QByteArray& before)
{
    // Every row ends with CR LF: row blocks encode alone and join to the text of the whole grid.
    constexpr int BlockRows = 32;
    const int rows = grid->RowCount();
    const std::size_t blocks = rows <= 0 ? 0 : std::size_t((rows + BlockRows - 1) / BlockRows);
    std::vector<QString> texts(blocks);
    std::vector<QByteArray> bytes(blocks);
    ParallelFor(blocks, [&](std::size_t block) {
        const int top = int(block) * BlockRows;
        const int bottom = std::min(top + BlockRows, rows) - 1;
        texts[block] = grid->CopyText({-1, top, -1, bottom}, GridSeparator);
        bytes[block] = texts[block].toUtf8();
    });
    // Both texts run to tens of megabytes: the blocks are copied into place at the same time.
    std::vector<qsizetype> textAt(blocks + 1, 0);
    std::vector<qsizetype> byteAt(blocks + 1, before.size());
    for (std::size_t block = 0; block < blocks; ++block) {
        textAt[block + 1] = textAt[block] + texts[block].size();
        byteAt[block + 1] = byteAt[block] + bytes[block].size();
    }
    QString copied(textAt[blocks], Qt::Uninitialized);
    QByteArray result(byteAt[blocks], Qt::Uninitialized); // filled whole below
    QChar* copiedData = copied.data();
    char* resultData = result.data();
    std::copy_n(before.constData(), before.size(), resultData);
    ParallelFor(blocks, [&](std::size_t block) {
        std::copy_n(texts[block].constData(), texts[block].size(), copiedData + textAt[block]);
        std::copy_n(bytes[block].constData(), bytes[block].size(), resultData + byteAt[block]);
        texts[block] = QString();
        bytes[block] = QByteArray();
    });
    // What the user had on the clipboard is replaced, as by the copy it stands for.
    QGuiApplication::clipboard()->setText(copied);
    grid->SetSelection({-1, -1, -1, -1});
    return result;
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

TStatus SaveOrPrintLines(const QStringList& lines, bool toFile, const QString& fileName, QPrinter* printer,
                         const QString& docName)
{
    if (toFile) {
        return fileName.isEmpty() ? TStatus::Failure(QString()) : SaveLinesToFile(fileName, lines);
    }
    if (printer == nullptr) {
        return TStatus::Failure(QString());
    }
    PrintPlainText(lines, printer, docName);
    return TStatus();
}

bool ClearSelectedCells(TStringAlignGrid* grid)
{
    if (!grid->Editing() || grid->EditorMode()) {
        return false;
    }
    const TGridRect selection = grid->Selection();
    if (selection.Left < 0 || selection.Top < 0 || selection.Right < 0 || selection.Bottom < 0) {
        return false;
    }
    for (int row = std::max(selection.Top, grid->FixedRows()); row <= selection.Bottom; ++row) {
        for (int col = selection.Left; col <= selection.Right; ++col) {
            grid->SetCell(col, row, QString());
        }
    }
    return true;
}

bool PasteClipboardIntoSelection(TStringAlignGrid* grid, int firstCol,
                                 const std::function<void()>& beforeChange)
{
    const TGridRect selection = grid->Selection();
    if (selection.Left < firstCol || selection.Top < 1) {
        TDialogs::MessageDlg(QStringLiteral("Select paste area or single cell first."),
                             TMsgDlgType::Information);
        return false;
    }
    int rows = 0;
    int cols = 0;
    ClipboardTableSize(QGuiApplication::clipboard()->text(), rows, cols);
    if (selection.Left + cols > grid->ColCount() || selection.Top + rows > grid->RowCount()) {
        TDialogs::MessageDlg(
            QStringLiteral(
                "The information cannot be pasted because the paste area exceedes size of the grid."),
            TMsgDlgType::Information);
        return false;
    }
    if (beforeChange) {
        beforeChange();
    }
    PasteIntoGrid(grid, cols, rows);
    return true;
}

bool AskNewColumnHeader(QString& header)
{
    header.clear();
    return TDialogs::InputQuery(QStringLiteral("Add Column (new Attribute)"),
                                QStringLiteral("Enter column header (Attribute name):"), header) &&
           !header.isEmpty();
}

void ShowNewColumn(TStringAlignGrid* grid, int col, const QString& header)
{
    for (int row = 0; row < grid->RowCount(); ++row) {
        grid->SetCell(col, row, QString());
    }
    grid->SetCell(col, 0, header);
    if (grid->RowCount() > 1) {
        grid->SetSelection({col, 1, col, 1});
    }
    grid->verticalScrollBar()->setValue(0);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
}

void DeleteColumnsButEnabled(TStringAlignGrid* grid, int first, int last)
{
    for (int col = last; col >= first; --col) {
        if (grid->Cell(col, 0).compare(QStringLiteral("enabled"), Qt::CaseInsensitive) != 0) {
            grid->DeleteColumn(col);
        }
    }
}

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
    const bool exported = TExcelExport::Execute(grid);
    grid->SetSelection(kept);
    return exported;
}

namespace {

/// Watches a grid's viewport for the wheel and the presses of InstallGridMouseRules.
class TGridMouseRules : public QObject
{
public:
    explicit TGridMouseRules(TStringAlignGrid* grid) : QObject(grid), m_grid(grid)
    {
        grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            const TGridRect selection = m_grid->Selection();
            if (selection.Left < 0 || selection.Top < 0) {
                event->accept(); // handled: a grid without a selection does not scroll
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (!m_grid->indexAt(press->position().toPoint()).isValid()) {
                if (press->button() == Qt::RightButton) {
                    return true; // the popup opens on the selection as it is; the view would clear it
                }
                DeselectGridIfNotEditing(m_grid);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TStringAlignGrid* m_grid;
};

} // namespace

void InstallGridMouseRules(TStringAlignGrid* grid)
{
    new TGridMouseRules(grid);
}
