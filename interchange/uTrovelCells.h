// SPDX-License-Identifier: MIT
// What the Trovel exports of a workbench put in their files: the cells as text, and the counts the files can
// hold.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QStringList>

class TSubjects;

/// Trovel files count rows, columns and levels in 16 bits.
inline constexpr int MaxTrovelCount = 32767;

/// A failure "<count> <what>; at most 32767 fit" for a count the files cannot hold.
TStatus CheckTrovelCount(qsizetype count, const QString& what);

/// The shortest decimal text that reads back as the same single-precision value.
QString TrovelCellText(float value);

/// The rows (display labels), columns (variable names) and cells, row by row, of an items' or respondents'
/// table: numbers as they stand (trimmed), other values as their ordinal among the variable's values. Fails
/// when the rows or columns are too many.
TStatus CollectTrovelAttributeCells(const TSubjects& subjects, QStringList& rows, QStringList& cols,
                                    QStringList& cells);
