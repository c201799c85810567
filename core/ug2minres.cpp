// SPDX-License-Identifier: MIT
// One-factor minimum-residual fit of a symmetric matrix: the loadings and eigenvalue of the consensus
// analysis.
#include "core/ug2minres.h"

#include <cmath>

namespace {

/// Sizes below this count as zero: the update is skipped, and a denominator becomes DenominatorFallback.
constexpr double VanishingValue = 1e-7;
// The substitute for a near-zero denominator: dividing by 0.001 keeps the step finite but can make
// that loading up to 1000 times its numerator.
constexpr double DenominatorFallback = 0.001;

// Sizes are compared through abs, so 5e-8 and -5e-8 both become 0.001, while exactly 1e-7 passes
// through unchanged.
inline double Guarded(double denominator)
{
    return std::abs(denominator) < VanishingValue ? DenominatorFallback : denominator;
}

/// out[i] := sum over j != i of cell(i, j) * x[j], for i = 1..n.
void OffDiagonalProduct(int n, const float* cells, std::size_t stride, const std::vector<double>& x,
                        std::vector<double>& out)
{
    // Indexing is 1-based: row i starts at cells + i * stride, so row 0 and column 0 are never
    // read. x and out need n + 1 elements. The two inner loops skip j == i, so the diagonal never
    // contributes.
    for (int i = 1; i <= n; ++i) {
        const float* row = cells + static_cast<std::size_t>(i) * stride;
        double sum = 0;
        for (int j = 1; j < i; ++j) {
            sum += row[j] * x[j];
        }
        for (int j = i + 1; j <= n; ++j) {
            sum += row[j] * x[j];
        }
        out[i] = sum;
    }
}

} // namespace

void tminres::FitCells(int n, const float* cells, std::size_t stride, std::vector<double>& loadings,
                       double& eigenvalue)
{
    // Every vector has n + 1 entries so that index 0 stays unused and the loops can run over 1..n.
    loadings.assign(n + 1, 0.0);
    std::vector<double> x(n + 1, 0.0);
    std::vector<double> y(n + 1, 0.0);
    std::vector<double> product(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        const float* row = cells + static_cast<std::size_t>(i) * stride;
        double largest = -1e37;
        for (int j = 1; j <= n; ++j) {
            if (j != i && row[j] > largest) {
                largest = row[j];
            }
        }
        loadings[i] = largest;
    }
    // Both norms start at 1, so the first scale factor s is 1 and y starts as the row maxima
    // unchanged.
    double q = 1;
    eigenvalue = 1;
    Iterations = 0;
    Converged = false;
    for (;;) {
        ++Iterations;
        // Once either norm is 1e-7 or less, the update is skipped and x and the loadings stay
        // fixed. The loop then ends only through the tests below.
        if (eigenvalue > VanishingValue && q > VanishingValue) {
            // s = (q / eigenvalue)^(1/4) gives y a sum of squares of sqrt(q * eigenvalue). For
            // example, q = 16 and eigenvalue = 1 give s = 2 and p = 4, so the two half-steps are
            // balanced in norm.
            const double s = std::sqrt(std::sqrt(q / eigenvalue));
            double p = 0;
            for (int i = 1; i <= n; ++i) {
                y[i] = s * loadings[i];
                p += y[i] * y[i];
            }
            OffDiagonalProduct(n, cells, stride, y, product);
            q = 0;
            for (int i = 1; i <= n; ++i) {
                // p - y[i]^2 is the sum of y[j]^2 over j != i, which is the denominator of the
                // update formula without recomputing it for each i.
                x[i] = product[i] / Guarded(p - y[i] * y[i]);
                q += x[i] * x[i];
            }
            OffDiagonalProduct(n, cells, stride, x, product);
            eigenvalue = 0;
            for (int i = 1; i <= n; ++i) {
                loadings[i] = product[i] / Guarded(q - x[i] * x[i]);
                eigenvalue += loadings[i] * loadings[i];
            }
        }
        // The sign-flip test comes first. When x and the loadings are negatives of each other, the
        // loop stops with Converged left false, even if both vectors are near zero.
        bool opposite = true;
        bool same = true;
        for (int i = 1; i <= n; ++i) {
            opposite = opposite && std::abs(x[i] + loadings[i]) < Tolerance;
            same = same && std::abs(x[i] - loadings[i]) < Tolerance;
        }
        if (opposite) {
            break;
        }
        if (same) {
            Converged = true;
            break;
        }
        // The limits are checked only after both closeness tests. With the default StopEigenvalue
        // of 2.0, a weak factor ends the fit early.
        if (Iterations >= MaxIterations || eigenvalue <= StopEigenvalue) {
            break;
        }
    }
}

bool tminres::Fit(const tsmat& R, tdvec& Loadings, double& Eigenvalue)
{
    const int n = R.Rows();
    if (!Loadings.SetSize(n)) {
        return false;
    }
    std::vector<double> loadings;
    // With n = 0 there are no cells to read. A one-element vector keeps the copy loop below empty
    // and still gives defined results.
    if (n > 0) {
        FitCells(n, R.DataRef(), R.Stride(), loadings, Eigenvalue);
    } else {
        Iterations = 0;
        Eigenvalue = 0;
        loadings.assign(1, 0.0);
    }
    for (int i = 1; i <= n; ++i) {
        Loadings.SetItem(i, loadings[i]);
    }
    return true;
}
