// SPDX-License-Identifier: MIT
#include "interchange/uTrovelCells.h"

#include "core/uCommonObjects.h"

#include <charconv>
#include <cmath>

TStatus CheckTrovelCount(qsizetype count, const QString& what)
{
    // 32767 passes and 32768 fails.
    if (count > MaxTrovelCount) {
        return TStatus::Failure(
            QStringLiteral("%1 %2; at most %3 fit").arg(count).arg(what).arg(MaxTrovelCount));
    }
    return {};
}

QString TrovelCellText(float value)
{
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back as the same float, e.g.
    // 0.1f gives "0.1"; 32 bytes hold any float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

TStatus CollectTrovelAttributeCells(const TSubjects& subjects, QStringList& rows, QStringList& cols,
                                    QStringList& cells)
{
    // Rows and columns are filled before the checks, so a failure leaves them set and cells
    // unchanged.
    rows = GetDisplayLabels(subjects);
    cols = subjects.GetVariableNames();
    const TStringMatrix& table = subjects.Data();
    if (const TStatus counted = CheckTrovelCount(table.RowCount(), QStringLiteral("rows")); !counted) {
        return counted;
    }
    if (const TStatus counted = CheckTrovelCount(cols.size(), QStringLiteral("columns")); !counted) {
        return counted;
    }
    cells.reserve(qsizetype(table.RowCount()) * cols.size());
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int col = 0; col < cols.size(); ++col) {
            // GetCell takes the column first, then the row.
            const QString value = table.GetCell(col, row);
            bool number = false;
            const double parsed = value.trimmed().toDouble(&number);
            // A value that parses to a non-finite number is treated as text and replaced by its
            // ordinal.
            if (number && std::isfinite(parsed)) {
                cells << value.trimmed();
            } else {
                cells << QString::number(GetValueOrdinal(subjects, cols[col], value));
            }
        }
    }
    return {};
}
