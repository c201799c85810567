// SPDX-License-Identifier: MIT
#include "core/uIndividualMatrixFile.h"

#include "core/uPilesorts.h"
#include "core/utmat.h"
#include "core/utvec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

/// A matrix value as FormatMatrixValue writes it ("%6.3f", "na" when missing), whole numbers (the cells of
/// an individual proximity matrix) without going through the formatter.
void AppendMatrixValue(QByteArray& text, float cell)
{
    // Only whole values below 100000 in magnitude that are not negative zero take this path.
    // Anything else, including every value that fails the equality test, goes through
    // FormatMatrixValue, so both paths write the same text.
    const double value = cell;
    if (value == std::trunc(value) && std::fabs(value) < 100000.0 && !(value == 0 && std::signbit(value))) {
        const bool negative = value < 0;
        // The magnitude is under 100000, so it fits in unsigned and has at most five digits, which
        // is why eight reversed slots are enough.
        auto digits = static_cast<unsigned>(std::fabs(value));
        char reversed[8];
        int count = 0;
        do {
            reversed[count++] = char('0' + digits % 10);
            digits /= 10;
        } while (digits != 0);
        // This pads to the six-character width of "%6.3f": digits, then ".000", then a sign. For
        // example, 7 gives width 5 and one blank (" 7.000"), and -12 gives width 7 and no blank
        // ("-12.000").
        for (int width = count + 4 + (negative ? 1 : 0); width < 6; ++width) {
            text += ' ';
        }
        if (negative) {
            text += '-';
        }
        while (count > 0) {
            text += reversed[--count];
        }
        text += ".000";
        return;
    }
    text += FormatMatrixValue(value).toLatin1();
}

/// A cell of an individual proximity matrix that is a count from 0 to 9 (nearly all are), else -1.
int SmallCount(float cell)
{
    if (!(cell >= 0.0f && cell <= 9.0f)) {
        return -1; // a missing value too: it has no count to convert to
    }
    const int count = int(cell);
    // Only exact whole values count. For 2.5 the cast gives 2, but float(2) != 2.5, so the result
    // is -1. Negative zero is excluded, so the formatter decides how it is written.
    return float(count) == cell && !(count == 0 && std::signbit(cell)) ? count : -1;
}

} // namespace

// The header row starts with a tab so the labels stand over the cell columns, after the column of
// row labels.
TIndividualFileParts::TIndividualFileParts(const QString& title, const QStringList& itemLabels)
    : Title(title.toUtf8()), HeaderRow((QStringLiteral("\t") + itemLabels.join(u'\t')).toUtf8())
{
    Labels.reserve(itemLabels.size());
    for (const QString& label : itemLabels) {
        Labels.push_back(label.toUtf8());
    }
}

// Only slashes, backslashes, "..", characters below 32 and DEL are rejected; every other character
// passes. "a..b" is rejected too, because it contains "..".
bool IsSafeFileNamePart(const QString& part)
{
    if (part.isEmpty() || part.contains(u'/') || part.contains(u'\\') ||
        part.contains(QStringLiteral(".."))) {
        return false;
    }
    for (const QChar c : part) {
        if (c.unicode() < 32 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

void MakeIndividualMatrixFile(const TIndividualFileParts& parts, const QString& respondentID,
                              const tsmat& matrix, QByteArray& text)
{
    const int order = matrix.Rows();
    text.resize(0); // keeps the memory of the last file
    // This reserves about seven bytes per cell plus 64 per line for order + 10 lines. For order 20
    // that is 30 * 204 = 6120 bytes.
    text.reserve(qsizetype(order + 10) * (qsizetype(order) * 7 + 64));
    const auto line = [&text](const QByteArray& part) {
        text += part;
        text += "\r\n";
    };
    line("*title");
    line(parts.Title);
    line(QStringLiteral("Respondent %1. Individual Proximity Matrix").arg(respondentID).toUtf8());
    line("*matrix dimensions");
    line("rows " + QByteArray::number(order));
    line("columns " + QByteArray::number(order));
    line("*matrix data");
    line(parts.HeaderRow);
    // A small count is written whole with its separator, seven bytes.
    static constexpr char SmallCounts[10][8] = {"\t 0.000", "\t 1.000", "\t 2.000", "\t 3.000", "\t 4.000",
                                                "\t 5.000", "\t 6.000", "\t 7.000", "\t 8.000", "\t 9.000"};
    // tsmat rows are taken 1-based here, while the label index is 0-based.
    for (int row = 1; row <= order; ++row) {
        text += parts.Label(row - 1);
        const float* cells = matrix.RowPtr(row);
        // When every cell of a row is a count from 0 to 9, the row is written by copying
        // seven-byte entries. A single other cell sends the whole row through AppendMatrixValue,
        // which writes the same bytes for counts. For example, cells 0, 1, 2 append "\t 0.000\t
        // 1.000\t 2.000".
        if (std::all_of(cells, cells + order, [](float cell) { return SmallCount(cell) >= 0; })) {
            const qsizetype at = text.size();
            // The buffer grows first so that memcpy writes into its own storage. The all_of check
            // guarantees that SmallCount yields an index from 0 to 9.
            text.resize(at + qsizetype(order) * 7);
            char* out = text.data() + at;
            for (int col = 0; col < order; ++col, out += 7) {
                std::memcpy(out, SmallCounts[SmallCount(cells[col])], 7);
            }
        } else {
            for (int col = 0; col < order; ++col) {
                text += '\t';
                AppendMatrixValue(text, cells[col]);
            }
        }
        text += "\r\n";
    }
    // After the last row's CR LF, these two more give the two empty lines at the end.
    text += "\r\n\r\n";
}

bool MakeIndividualMatrixFile(const TIndividualFileParts& parts, const TRespPiles& block, QByteArray& text)
{
    tsmat matrix;
    // When the block has no matrix, text is left as it was.
    if (!block.GetProximityMatrix(matrix)) {
        return false;
    }
    MakeIndividualMatrixFile(parts, block.ID, matrix, text);
    return true;
}
