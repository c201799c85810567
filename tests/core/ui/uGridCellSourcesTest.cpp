// SPDX-License-Identifier: MIT
#include "core/ui/uGridCellSources.h"

#include "core/uCommonObjects.h"
#include "core/utmat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TMatrixCellSource, TextLengthIsTheLengthOfTheShownTextForEveryKindOfValue)
{
    struct Case
    {
        const char* name;
        float value;
    };
    const Case cases[] = {
        {"proportion", 0.5f},          {"just below ten", 9.9989f},
        {"rounds up to ten", 9.9996f}, {"negative, rounds to minus ten", -9.9996f},
        {"tiny negative", -0.0004f},   {"hundreds", 123.4567f},
        {"large negative", -98765.4f}, {"missing mark", 1e37f},
        {"missing value", 1e38f},      {"not a number", std::numeric_limits<float>::quiet_NaN()},
    };
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(1, int(std::size(cases))));
    for (int col = 1; col <= int(std::size(cases)); ++col) {
        matrix.SetCell(1, col, cases[col - 1].value);
    }
    TSubjects subjects;
    const TMatrixCellSource source(matrix, subjects, QStringList(), {Qt::black, Qt::gray, QColor()});
    for (int col = 1; col <= int(std::size(cases)); ++col) {
        SCOPED_TRACE(cases[col - 1].name);
        EXPECT_EQ(source.TextLength(col, 1), int(source.Text(col, 1).size()))
            << source.Text(col, 1).toStdString();
    }
    EXPECT_EQ(source.Text(2, 1), QStringLiteral(" 9.999"));
    EXPECT_EQ(source.Text(3, 1), QStringLiteral("10.000"));
    EXPECT_EQ(source.Text(4, 1), QStringLiteral("-10.000"));
    EXPECT_EQ(source.Text(8, 1), QStringLiteral("na"));
}
