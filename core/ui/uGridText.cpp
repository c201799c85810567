// SPDX-License-Identifier: MIT
#include "core/ui/uGridText.h"

#include "core/uCommonObjects.h"
#include "core/uParallel.h"
#include "core/ui/grUtils.h"
#include "platform/uStringAlignGrid.h"
#include "platform/uStringGridStore.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <vector>

TGridText MakeGridText(const TStringGridStore& store, const QByteArray& before)
{
    // Every row ends with CR LF: row blocks encode alone and join to the text of the whole grid.
    constexpr int BlockRows = 32;
    const int rows = store.RowCount();
    // Ceiling division: 70 rows make (70 + 31) / 32 = 3 blocks, the last holding rows 64 to 69. A
    // row count of zero or less makes no blocks.
    const std::size_t blocks = rows <= 0 ? 0 : std::size_t((rows + BlockRows - 1) / BlockRows);
    std::vector<QString> texts(blocks);
    std::vector<QByteArray> bytes(blocks);
    ParallelFor(blocks, [&](std::size_t block) {
        const int top = int(block) * BlockRows;
        // bottom is inclusive, so the last block stops at rows - 1 and not at the next block's
        // top.
        const int bottom = std::min(top + BlockRows, rows) - 1;
        texts[block] = store.CopyText({-1, top, -1, bottom}, GridSeparator);
        // Each block writes only its own slots of texts and bytes, so the parallel workers share
        // no output.
        bytes[block] = texts[block].toUtf8();
    });
    // Both texts run to tens of megabytes: the blocks are copied into place at the same time.
    std::vector<qsizetype> textAt(blocks + 1, 0);
    // Byte offsets start after the head, so byteAt[0] is before.size(); text offsets start at zero
    // because Text has no head. Example: a 4-byte head and blocks of 10 and 12 bytes give the
    // offsets 4, 14 and 26.
    std::vector<qsizetype> byteAt(blocks + 1, before.size());
    for (std::size_t block = 0; block < blocks; ++block) {
        textAt[block + 1] = textAt[block] + texts[block].size();
        byteAt[block + 1] = byteAt[block] + bytes[block].size();
    }
    // Qt::Uninitialized skips zero-filling. This holds up only because the head copy and the
    // second pass together write every position up to the last offset.
    TGridText result{QString(textAt[blocks], Qt::Uninitialized),
                     QByteArray(byteAt[blocks], Qt::Uninitialized)}; // filled whole below
    QChar* textData = result.Text.data();
    char* byteData = result.Bytes.data();
    std::copy_n(before.constData(), before.size(), byteData);
    ParallelFor(blocks, [&](std::size_t block) {
        std::copy_n(texts[block].constData(), texts[block].size(), textData + textAt[block]);
        std::copy_n(bytes[block].constData(), bytes[block].size(), byteData + byteAt[block]);
        // Each block's pieces are dropped once they are copied, so memory falls as the second pass
        // goes on.
        texts[block] = QString();
        bytes[block] = QByteArray();
    });
    return result;
}

QStringList WholeGridLines(TStringAlignGrid* grid)
{
    SelectAllCells(grid, false);
    CopyGridCells(grid, false);
    QString copied = QGuiApplication::clipboard()->text();
    grid->SetSelection({-1, -1, -1, -1});
    // The CR LF after the last row is removed first; otherwise split would add an empty last line.
    if (copied.endsWith(QStringLiteral("\r\n"))) {
        copied.chop(2);
    }
    return copied.split(QStringLiteral("\r\n"));
}

QByteArray WholeGridBytes(TStringAlignGrid* grid, const QByteArray& before)
{
    TGridText made = MakeGridText(grid->Store(), before);
    // What the user had on the clipboard is replaced, as by the copy it stands for.
    QGuiApplication::clipboard()->setText(made.Text);
    // The selection is cleared as WholeGridLines clears it, so both routes leave the grid in the
    // same state.
    grid->SetSelection({-1, -1, -1, -1});
    return std::move(made.Bytes);
}

bool ReadAttributeGridInto(TStringAlignGrid* grid, int firstCol, TSubjects& subjects)
{
    // ColCount() <= firstCol leaves no variable columns, and RowCount() <= 1 means there is only
    // the header row.
    if (!grid || grid->ColCount() <= firstCol || grid->ColCount() <= 1 || grid->RowCount() <= 1) {
        return false;
    }
    int enabledCol = -1;
    for (int col = 0; col < grid->ColCount(); ++col) {
        // Only the first matching header counts; a later column with the same header is read as an
        // ordinary variable.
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
        // Each row becomes one line whose cells follow the order of names.
        lines << cells.join(u'\t');
    }
    subjects.ReplaceData(names, lines);
    if (enabledCol < 0) {
        subjects.EnableAll(true);
    } else {
        TStringMatrix& data = subjects.EditData();
        for (int row = 1; row < grid->RowCount(); ++row) {
            // Grid row 1 is the first data row, so it maps to matrix row 0.
            data.SetRowEnabledText(row - 1, grid->Cell(enabledCol, row));
        }
    }
    return true;
}
