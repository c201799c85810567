// SPDX-License-Identifier: MIT
// A grid's cells read back: as the TAB-separated text the clipboard carries, as the bytes of a matrix file
// made in blocks of rows on all cores, and as the variables of an attribute table.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TStringAlignGrid;
class TStringGridStore;
class TSubjects;

/// The whole text of a grid's cells and its bytes after a head.
struct TGridText
{
    /// Every cell, header row and label column included, TAB-separated, each row ended by CR LF.
    QString Text;
    /// The bytes before, then Text as UTF-8.
    QByteArray Bytes;
};

/// Makes the text of every cell of the store in blocks of rows on all cores. It only reads the store: nothing
/// may change it meanwhile.
TGridText MakeGridText(const TStringGridStore& store, const QByteArray& before = {});

/// The whole grid, header row and label column included, one line per row with TAB-separated cells, taken
/// as a copy of the whole grid: every cell selected and copied to the clipboard, which keeps the text (the
/// user can paste what was saved). The selection is cleared after.
QStringList WholeGridLines(TStringAlignGrid* grid);

/// The bytes before, then the text WholeGridLines takes, each row ended by CR LF, as UTF-8: made from the
/// grid's cells (MakeGridText), without reading the clipboard back. As on the clipboard route, the grid's
/// text is left on the clipboard and the grid without a selection.
QByteArray WholeGridBytes(TStringAlignGrid* grid, const QByteArray& before = {});

/// Reads an attribute grid back into subjects: the variables are the headers of the columns from firstCol
/// on (the first column whose header is "enabled", any case, excluded), each row one TAB-joined line; then
/// the enabled flags (every row enabled without an enabled column). False for a grid without data rows or
/// columns; the blank-cell check is the caller's.
bool ReadAttributeGridInto(TStringAlignGrid* grid, int firstCol, TSubjects& subjects);
