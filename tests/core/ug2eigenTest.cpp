// SPDX-License-Identifier: MIT
// Tests of the eigen decomposition against LAPACK values (numpy eigh) and hand-worked cases.
#include "core/ug2eigen.h"

#include "core/NumericReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

// Copies a 0-based reference block into a 1-based tsmat, narrowing each value to float, so the
// decomposition always sees float inputs.
tsmat MatrixFrom(const TRefBlock& block)
{
    tsmat a;
    a.SetSize(block.rows, block.cols);
    for (int i = 1; i <= block.rows; ++i) {
        for (int j = 1; j <= block.cols; ++j) {
            a.SetCell(i, j, static_cast<float>(block(i - 1, j - 1)));
        }
    }
    return a;
}

/// The scaling's start matrix of n points with integer coordinates, built as the reference script builds it.
TEigenMatrix StartMatrix(int n)
{
    std::vector<std::tuple<int, int, int, int>> pairs; // squared distance, pair order, row, column
    for (int row = 2; row <= n; ++row) {
        for (int col = 1; col < row; ++col) {
            // Each point gets integer coordinates from its index taken modulo 101 and 47; for row
            // 2, column 1 that gives da = 74 - 37 = 37 and db = 11 - 29 = -18, so the squared
            // distance is 1369 + 324 = 1693.
            const int da = (row * 37) % 101 - (col * 37) % 101;
            const int db = (row * 29) % 47 - (col * 29) % 47;
            pairs.emplace_back(da * da + db * db, static_cast<int>(pairs.size()), row, col);
        }
    }
    // Tuples sort by squared distance first, then by their order of creation; that order is
    // unique, so equal distances keep the order they were generated in and row and column never
    // decide.
    std::sort(pairs.begin(), pairs.end());
    std::vector<double> cells(static_cast<std::size_t>(n) * n, 1.0);
    const double npairs = static_cast<double>(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        // The k-th closest pair gets weight (k + 1) / npairs, so the farthest pair gets 1; with n
        // = 3 the three weights are 1/3, 2/3 and 1.
        const double w = static_cast<double>(k + 1) / npairs;
        const int f = std::get<2>(pairs[k]) - 1;
        const int g = std::get<3>(pairs[k]) - 1;
        // Each weight leaves the diagonal as much as it adds to it, so every row keeps the sum n
        // it started with; the matrix stays symmetric and has the all-ones vector as an
        // eigenvector with eigenvalue n.
        cells[f * n + g] -= w;
        cells[g * n + f] -= w;
        cells[f * n + f] += w;
        cells[g * n + g] += w;
    }
    TEigenMatrix a(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            a(i, j) = static_cast<float>(cells[(i - 1) * n + (j - 1)]);
        }
    }
    return a;
}

// Takes the absolute value so that an eigenvector compares equal to its negation; the result is 1
// only when both vectors have unit length.
double AbsDot(const std::vector<double>& v, const TRefBlock& ref, int column)
{
    double dot = 0;
    for (int i = 0; i < ref.rows; ++i) {
        dot += v[i] * ref(i, column);
    }
    return std::abs(dot);
}

} // namespace

TEST(EigenDecompose, MatchesLapackOnReferenceMatrices)
{
    const TRefFile ref(QStringLiteral("core/ug2eigen/reference.txt"));
    for (const char* name : {"sym5", "sym12", "sym30", "start40", "spread8"}) {
        SCOPED_TRACE(name);
        const QString base = QString::fromLatin1(name);
        const TRefBlock& matrix = ref.Block(base + ".matrix");
        const TRefBlock& values = ref.Block(base + ".values");
        const TRefBlock& vectors = ref.Block(base + ".vectors");
        const int n = matrix.rows;
        tsmat a = MatrixFrom(matrix);
        tdvec result;
        result.SetSize(n);
        // With vectors requested, a is overwritten with the eigenvectors, one per column, in the
        // order of the values in result.
        ASSERT_TRUE(EigenDecompose(a, result, true));

        // The tolerances below are relative to the eigenvalue of largest magnitude.
        double scale = 0;
        for (int j = 0; j < n; ++j) {
            scale = std::max(scale, std::abs(values.at(j)));
        }
        for (int j = 1; j <= n; ++j) {
            EXPECT_NEAR(result.GetItem(j), values.at(j - 1), 1e-10 * scale) << "value " << j;
            if (j < n) {
                EXPECT_GE(result.GetItem(j), result.GetItem(j + 1));
            }
            // vectors up to sign, where the value is well separated from its neighbours
            const double below = j < n ? values.at(j - 1) - values.at(j) : scale;
            // At either end of the spectrum the missing neighbour gap is replaced by scale, so
            // only the other side can rule a vector out.
            const double above = j > 1 ? values.at(j - 2) - values.at(j - 1) : scale;
            if (std::min(below, above) > 1e-3 * scale) {
                std::vector<double> v(n);
                for (int i = 1; i <= n; ++i) {
                    v[i - 1] = a.GetCell(i, j);
                }
                EXPECT_NEAR(AbsDot(v, vectors, j - 1), 1.0, 1e-6) << "vector " << j;
            }
        }
        // whatever the spacing: A v = lambda v for every column, within Single rounding
        for (int j = 1; j <= n; ++j) {
            // The residual uses the reference block, not a, because a now holds the eigenvectors
            // rather than the matrix.
            double residual = 0;
            for (int i = 1; i <= n; ++i) {
                double av = 0;
                for (int k = 1; k <= n; ++k) {
                    av += matrix(i - 1, k - 1) * a.GetCell(k, j);
                }
                // The largest component of A v - lambda v over all rows.
                residual = std::max(residual, std::abs(av - result.GetItem(j) * a.GetCell(i, j)));
            }
            EXPECT_LE(residual, 1e-5 * scale) << "column " << j;
        }
    }
}

TEST(EigenDecompose, HandWorkedCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> matrix;
        std::vector<double> values;
        std::vector<std::vector<double>> vectors; // columns, up to sign
    };
    // h is 1/sqrt(2), so (h, h) and (h, -h) are the unit eigenvectors of [[2, 1], [1, 2]] for the
    // values 3 and 1.
    const double h = std::sqrt(0.5);
    // Values are expected in descending order, so the diagonal case lists the vectors as e2, e3,
    // e1; the tied case gives no vectors because any orthonormal pair fits the value 2.
    const std::vector<Case> cases = {
        {"two by two", {{2, 1}, {1, 2}}, {3, 1}, {{h, h}, {h, -h}}},
        {"diagonal", {{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}, {3, 2, 1}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
        {"order one", {{4.5f}}, {4.5}, {{1}}},
        {"tied values of the two-point start", {{2, 0}, {0, 2}}, {2, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.matrix.size());
        tsmat a;
        a.SetSize(n, n);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                a.SetCell(i, j, c.matrix[i - 1][j - 1]);
            }
        }
        tdvec values;
        values.SetSize(n);
        ASSERT_TRUE(EigenDecompose(a, values, true));
        for (int j = 1; j <= n; ++j) {
            EXPECT_NEAR(values.GetItem(j), c.values[j - 1], 1e-12);
        }
        for (std::size_t j = 0; j < c.vectors.size(); ++j) {
            double dot = 0;
            for (int i = 1; i <= n; ++i) {
                dot += a.GetCell(i, static_cast<int>(j) + 1) * c.vectors[j][i - 1];
            }
            EXPECT_NEAR(std::abs(dot), 1.0, 1e-6) << "column " << j + 1;
        }
    }
}

TEST(EigenDecompose, WithoutVectorsGivesTheSameValues)
{
    const TRefFile ref(QStringLiteral("core/ug2eigen/reference.txt"));
    const TRefBlock& matrix = ref.Block(QStringLiteral("sym12.matrix"));
    const TRefBlock& expected = ref.Block(QStringLiteral("sym12.values"));
    tsmat a = MatrixFrom(matrix);
    tdvec values;
    values.SetSize(12);
    // Without vectors only the values are checked, with the same 1e-12 tolerance as the
    // hand-worked cases.
    ASSERT_TRUE(EigenDecompose(a, values, false));
    for (int j = 1; j <= 12; ++j) {
        EXPECT_NEAR(values.GetItem(j), expected.at(j - 1), 1e-12);
    }
}

TEST(EigenDecompose, NonConvergenceIsAFailureThatLaterAllocationsDoNotHide)
{
    // Given a matrix the iteration cannot settle (a value that is not a number)
    tsmat a;
    a.SetSize(3, 3);
    const float cells[3][3] = {{1, 2, 0}, {2, std::nanf(""), 1}, {0, 1, 3}};
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            a.SetCell(i, j, cells[i - 1][j - 1]);
        }
    }
    tdvec values;
    values.SetSize(3);
    // A sentinel value that shows whether the failed call wrote to the output.
    values.SetItem(1, 7);
    // When it is decomposed
    const bool ok = EigenDecompose(a, values, true);
    // Then the result says so, AllocError is set, and the outputs are untouched
    EXPECT_FALSE(ok);
    EXPECT_EQ(AllocError, 1);
    EXPECT_EQ(values.GetItem(1), 7);
    EXPECT_EQ(a.GetCell(1, 2), 2.0f);
    // AllocError is global, so it is reset here and later tests do not see this failure.
    AllocError = 0;

    // and the iteration limit itself is enforced: no iteration allowed leaves a coupled pair unsolved
    TEigenMatrix coupled(2);
    coupled(1, 1) = 2;
    coupled(1, 2) = coupled(2, 1) = 1;
    coupled(2, 2) = 2;
    std::vector<double> d;
    // The fourth argument caps the iterations at zero; the off-diagonal 1 is far above any
    // negligible size, so the pair cannot settle and the call must fail.
    EXPECT_FALSE(EigenDecomposeDense(coupled, d, true, 0));
}

TEST(EigenDecompose, SettlesGradedMatricesWithTinyCouplings)
{
    // Off-diagonals far below the diagonal's precision count as zero at once: no spurious non-convergence.
    TEigenMatrix a(4);
    // The diagonal spans sixteen orders of magnitude, and each coupling is far below the precision
    // of its neighbouring diagonal entries.
    const double diag[4] = {1e8, 1.0, 1e-8, -3.0};
    for (int i = 1; i <= 4; ++i) {
        a(i, i) = diag[i - 1];
    }
    a(2, 1) = a(1, 2) = 1e-12;
    a(3, 2) = a(2, 3) = 1e-20;
    a(4, 3) = a(3, 4) = 1e-300;
    std::vector<double> values;
    ASSERT_TRUE(EigenDecomposeDense(a, values, true));
    // The values vector is read from index 1, so values[1] through values[4] hold the descending
    // eigenvalues 1e8, 1, 1e-8 and -3.
    EXPECT_NEAR(values[1], 1e8, 1e-6);
    EXPECT_NEAR(values[2], 1.0, 1e-15);
    EXPECT_NEAR(values[3], 1e-8, 1e-15);
    EXPECT_NEAR(values[4], -3.0, 1e-15);
}

TEST(LeadingEigenpairs, AgreeWithTheFullDecompositionAndLapackOnALargeStartMatrix)
{
    const TRefFile ref(QStringLiteral("core/ug2eigen/reference.txt"));
    const TRefBlock& refValues = ref.Block(QStringLiteral("start600.values"));
    const TRefBlock& refVectors = ref.Block(QStringLiteral("start600.vectors"));
    const int n = 600;
    const TEigenMatrix a = StartMatrix(n);

    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    // Asks for the three leading pairs; as used below, vectors[j] carries an unused element 0
    // ahead of its n components.
    ASSERT_TRUE(LeadingEigenpairs(a, 3, values, vectors));

    // The dense decomposition works on a copy, because it overwrites its matrix with the
    // eigenvectors.
    TEigenMatrix full = a;
    std::vector<double> fullValues;
    ASSERT_TRUE(EigenDecomposeDense(full, fullValues, true));

    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        // Both methods must match LAPACK to 1e-9 of the largest value, and their vectors must
        // match up to sign.
        EXPECT_NEAR(values[j], refValues.at(j - 1), 1e-9 * refValues.at(0));
        EXPECT_NEAR(fullValues[j], refValues.at(j - 1), 1e-9 * refValues.at(0));
        std::vector<double> lanczos(vectors[j].begin() + 1, vectors[j].end());
        std::vector<double> dense(n);
        for (int i = 1; i <= n; ++i) {
            dense[i - 1] = full(i, j);
        }
        EXPECT_NEAR(AbsDot(lanczos, refVectors, j - 1), 1.0, 1e-9);
        EXPECT_NEAR(AbsDot(dense, refVectors, j - 1), 1.0, 1e-9);
    }
}

TEST(LeadingEigenpairs, DeclinesOrdersTooSmallForTheMethod)
{
    TEigenMatrix a(6);
    for (int i = 1; i <= 6; ++i) {
        a(i, i) = i;
    }
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    // An order of 6 is rejected outright, even though the matrix is a plain diagonal.
    EXPECT_FALSE(LeadingEigenpairs(a, 3, values, vectors));
}
