// SPDX-License-Identifier: MIT
// Eigenvalues and eigenvectors of real symmetric matrices: Householder reduction with implicit-shift QL,
// and a Lanczos path for the few leading pairs of large matrices.
#include "core/ug2eigen.h"

#include "core/uParallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

// Storage is 1-based: a stride of order + 1 leaves row 0 and column 0 unused, and every cell
// starts at 0. A negative order is clamped to 0, which leaves one unused cell.
void TEigenMatrix::Resize(int order)
{
    m_order = std::max(order, 0);
    m_stride = static_cast<std::size_t>(m_order) + 1;
    m_cells.assign(m_stride * m_stride, 0.0);
}

void TEigenMatrix::Transpose()
{
    for (int i = 1; i <= m_order; ++i) {
        for (int j = 1; j < i; ++j) {
            std::swap((*this)(i, j), (*this)(j, i));
        }
    }
}

// Gives |a| with the sign of b, where b = 0 counts as negative: SignOf(3, 0) is -3.
double SignOf(double a, double b)
{
    return b > 0 ? std::abs(a) : -std::abs(a);
}

// Reduces the symmetric matrix in a to tridiagonal form, reading its lower triangle. d gets the
// diagonal, and e[i] gets the element coupling i and i - 1. Rows are reduced from n down to 2, and
// row i's reflector vector u is kept in row i, left of the diagonal. With wantVectors the
// reflectors are then multiplied out, so a ends holding the orthogonal transform.
void HouseholderTridiagonal(TEigenMatrix& a, std::vector<double>& d, std::vector<double>& e, bool wantVectors)
{
    const int n = a.Order();
    d.assign(n + 1, 0.0);
    e.assign(n + 1, 0.0);
    for (int i = n; i >= 2; --i) {
        const int l = i - 1;
        double h = 0;
        // With l = 1 the single element left of the diagonal is already tridiagonal, so h stays 0
        // and no reflector is made.
        if (l > 1) {
            double* rowI = a.Row(i);
            // Dividing the row by the sum of its absolute values before squaring keeps h from
            // overflowing or underflowing; e[i] is scaled back just below.
            double scale = 0;
            for (int k = 1; k <= l; ++k) {
                scale += std::abs(rowI[k]);
            }
            // A row that is already zero needs no reflector. h stays 0, and the resulting d[i] = 0
            // tells the accumulation to skip row i.
            if (scale == 0) {
                e[i] = rowI[l];
            } else {
                for (int k = 1; k <= l; ++k) {
                    rowI[k] /= scale;
                    h += rowI[k] * rowI[k];
                }
                double f = rowI[l];
                // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling.
                // Example: f = 3 and h = 25 give g = -5, u_l = 8 and h = 25 + 15 = 40, which is
                // half of |u|^2 = 16 + 64.
                double g = -SignOf(std::sqrt(h), f);
                e[i] = scale * g;
                h -= f * g;
                rowI[l] = f - g;
                f = 0;
                // e[j] := (sum_{k<=j} a[j][k] u[k] + sum_{k>j} a[k][j] u[k]) / h, the lower triangle read row
                // by row (each a[j][k], k < j, serves both sums) instead of down its columns.
                for (int j = 1; j <= l; ++j) {
                    e[j] = 0;
                }
                for (int j = 1; j <= l; ++j) {
                    const double* rowJ = a.Row(j);
                    const double uj = rowI[j];
                    double sum = 0;
                    for (int k = 1; k < j; ++k) {
                        sum += rowJ[k] * rowI[k];
                        e[k] += rowJ[k] * uj;
                    }
                    e[j] += sum + rowJ[j] * uj;
                }
                for (int j = 1; j <= l; ++j) {
                    if (wantVectors) {
                        // u / h is kept in column i above the diagonal, while u itself stays in
                        // row i; the accumulation needs both.
                        a(j, i) = rowI[j] / h;
                    }
                    e[j] /= h;
                    f += e[j] * rowI[j];
                }
                // f now holds u . p, where p = A u / h; hh = u . p / (2h) is the factor of q = p -
                // hh u, computed next into e.
                const double hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = rowI[j];
                    e[j] = g = e[j] - hh * f;
                    double* rowJ = a.Row(j);
                    // Applies A - q u^T - u q^T to the lower triangle (k <= j) of the block still
                    // to be reduced.
                    for (int k = 1; k <= j; ++k) {
                        rowJ[k] -= (f * e[k] + g * rowI[k]);
                    }
                }
            }
        } else {
            e[i] = a(i, l);
        }
        // d[i] holds h for now, marking whether row i has a reflector; it is replaced by the
        // diagonal element below.
        d[i] = h;
    }
    if (n >= 1) {
        d[1] = 0;
        e[1] = 0;
    }
    if (!wantVectors) {
        for (int i = 1; i <= n; ++i) {
            d[i] = a(i, i);
        }
        return;
    }
    // Accumulate the transforms. Row-wise form of: g = sum_k a[i][k] a[k][j]; a[k][j] -= g a[k][i].
    std::vector<double> gs(n + 1);
    // Applies the reflectors from the top row down; each step works on the l x l block already
    // built, using u from row i and u / h from column i.
    for (int i = 1; i <= n; ++i) {
        const int l = i - 1;
        if (d[i] != 0) {
            const double* rowI = a.Row(i);
            std::fill(gs.begin(), gs.end(), 0.0);
            for (int k = 1; k <= l; ++k) {
                const double aik = rowI[k];
                const double* rowK = a.Row(k);
                for (int j = 1; j <= l; ++j) {
                    gs[j] += aik * rowK[j];
                }
            }
            for (int k = 1; k <= l; ++k) {
                const double aki = a(k, i);
                double* rowK = a.Row(k);
                for (int j = 1; j <= l; ++j) {
                    rowK[j] -= gs[j] * aki;
                }
            }
        }
        // The diagonal is read before its cell is overwritten; row and column i then become those
        // of the identity.
        d[i] = a(i, i);
        a(i, i) = 1;
        for (int j = 1; j <= l; ++j) {
            a(j, i) = 0;
            a(i, j) = 0;
        }
    }
}

// Computes the eigenvalues of the tridiagonal matrix in d and e (the layout HouseholderTridiagonal
// leaves) by QL sweeps with implicit shifts; d ends holding them, unsorted. With wantVectors every
// rotation is also applied to a, so the columns of a end as eigenvectors. Returns false when an
// eigenvalue needs more than maxIterations sweeps or comes out non-finite.
bool TridiagonalQL(TEigenMatrix& a, std::vector<double>& d, std::vector<double>& e, bool wantVectors,
                   int maxIterations)
{
    const int n = static_cast<int>(d.size()) - 1;
    if (n <= 0) {
        return true;
    }
    // Shifts e down so that e[i] couples i and i + 1; e[n] = 0 stops the split search at m = n.
    for (int i = 2; i <= n; ++i) {
        e[i - 1] = e[i];
    }
    e[n] = 0;
    // Rotations act on two columns of a; with the transpose they act on two contiguous rows instead.
    if (wantVectors) {
        a.Transpose();
    }
    constexpr double epsilon = std::numeric_limits<double>::epsilon();
    bool converged = true;
    // The loop stops at the first eigenvalue that does not converge; a is still transposed back,
    // so its layout is the same on failure.
    for (int l = 1; l <= n && converged; ++l) {
        int iterations = 0;
        int m;
        do {
            // Finds the first off-diagonal element at or after l that is negligible next to its
            // two diagonal neighbours.
            for (m = l; m < n; ++m) {
                const double dd = std::abs(d[m]) + std::abs(d[m + 1]);
                if (std::abs(e[m]) <= epsilon * dd) {
                    break;
                }
            }
            // e[l] is negligible, so d[l] splits off as an eigenvalue and the loop moves to the
            // next l.
            if (m == l) {
                break;
            }
            // iterations restarts for each l, so maxIterations bounds the sweeps per eigenvalue,
            // not the total.
            if (iterations == maxIterations) {
                converged = false;
                break;
            }
            ++iterations;
            // The shift comes from the 2 x 2 block at l; g becomes d[m] minus that shift and
            // starts the rotation chase from m - 1 up to l.
            double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            double r = std::hypot(g, 1.0);
            g = d[m] - d[l] + e[l] / (g + SignOf(r, g));
            double s = 1;
            double c = 1;
            double p = 0;
            for (int i = m - 1; i >= l; --i) {
                double f = s * e[i];
                const double b = c * e[i];
                // Dividing by the larger of f and g keeps the square under the root from
                // overflowing.
                if (std::abs(f) >= std::abs(g)) {
                    c = g / f;
                    r = std::sqrt(c * c + 1.0);
                    e[i + 1] = f * r;
                    s = 1.0 / r;
                    c *= s;
                } else {
                    s = f / g;
                    r = std::sqrt(s * s + 1.0);
                    e[i + 1] = g * r;
                    c = 1.0 / r;
                    s *= c;
                }
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0 * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                if (wantVectors) {
                    double* vi = a.Row(i);
                    double* vi1 = a.Row(i + 1);
                    for (int k = 1; k <= n; ++k) {
                        f = vi1[k];
                        vi1[k] = s * vi[k] + c * f;
                        vi[k] = c * vi[k] - s * f;
                    }
                }
            }
            d[l] -= p;
            e[l] = g;
            e[m] = 0;
        } while (m != l);
    }
    if (wantVectors) {
        a.Transpose();
    }
    if (!converged) {
        return false;
    }
    for (int i = 1; i <= n; ++i) {
        if (!std::isfinite(d[i])) {
            return false;
        }
    }
    return true;
}

namespace {

/// The containers' Shell sort (gap halving from n div 2, ascending) followed by the reversal of order "d", so
/// that equal values end in the same order as a `tdvec` sorted with an index companion would leave them.
void SortDescendingWithIndex(std::vector<double>& values, std::vector<int>& index, int n)
{
    // A gap insertion sort with a strict <, so equal values at a gap are not swapped. Example:
    // values 2, 5, 2 with indices 1, 2, 3 sort to 2(1), 2(3), 5(2), and the reversal gives 5(2),
    // 2(3), 2(1).
    for (int gap = n / 2; gap != 0; gap /= 2) {
        for (int i = 1; i <= n - gap; ++i) {
            for (int j = i; j >= 1 && values[j + gap] < values[j]; j -= gap) {
                std::swap(values[j], values[j + gap]);
                std::swap(index[j], index[j + gap]);
            }
        }
    }
    std::reverse(values.begin() + 1, values.begin() + n + 1);
    std::reverse(index.begin() + 1, index.begin() + n + 1);
}

} // namespace

// Sorts values[1..n] from largest to smallest; with wantVectors, column j of a is then the unit
// eigenvector of values[j]. On failure, values and a stay as the sweeps left them.
bool EigenDecomposeDense(TEigenMatrix& a, std::vector<double>& values, bool wantVectors, int maxIterations)
{
    const int n = a.Order();
    std::vector<double> e;
    HouseholderTridiagonal(a, values, e, wantVectors);
    if (!TridiagonalQL(a, values, e, wantVectors, maxIterations)) {
        return false;
    }
    // After the sort, index[j] names the original column of the j-th largest value.
    std::vector<int> index(n + 1);
    for (int i = 0; i <= n; ++i) {
        index[i] = i;
    }
    SortDescendingWithIndex(values, index, n);
    if (wantVectors) {
        // Each row goes through a buffer, because writing row[j] in place could overwrite a cell
        // still to be read.
        std::vector<double> buffer(n + 1);
        for (int i = 1; i <= n; ++i) {
            double* row = a.Row(i);
            for (int j = 1; j <= n; ++j) {
                buffer[j] = row[index[j]];
            }
            std::copy(buffer.begin() + 1, buffer.end(), row + 1);
        }
    }
    return true;
}

// Copies the lower triangle of A, mirrored, into doubles. On success, Values gets the eigenvalues
// from largest to smallest; with WantVectors, A is overwritten by the eigenvectors as columns,
// rounded to float. On failure, AllocError is set to 1 and neither Values nor A is touched.
bool EigenDecompose(tsmat& A, tdvec& Values, bool WantVectors)
{
    const int n = A.Order();
    TEigenMatrix work(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= i; ++j) {
            work(i, j) = A.GetCell(i, j);
            work(j, i) = work(i, j);
        }
    }
    std::vector<double> values;
    if (!EigenDecomposeDense(work, values, WantVectors)) {
        AllocError = 1;
        return false;
    }
    for (int i = 1; i <= n; ++i) {
        Values.SetItem(i, values[i]);
    }
    if (WantVectors) {
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                A.SetCell(i, j, static_cast<float>(work(i, j)));
            }
        }
    }
    return true;
}

bool LeadingEigenpairs(const TEigenMatrix& a, int count, std::vector<double>& values,
                       std::vector<std::vector<double>>& vectors, int maxSteps)
{
    const int n = a.Order();
    // Row(i + 1) + 1 points at the first used cell, which adapts 1-based storage to 0-based x and
    // y.
    const auto multiply = [&a, n](const double* x, double* y) {
        for (int i = 0; i < n; ++i) {
            const double* row = a.Row(i + 1) + 1;
            double sum = 0;
            for (int k = 0; k < n; ++k) {
                sum += row[k] * x[k];
            }
            y[i] = sum;
        }
    };
    return LeadingEigenpairs(n, multiply, count, values, vectors, maxSteps);
}

// Lanczos with full reorthogonalisation for the count largest eigenpairs. On success
// values[1..count] holds them in descending order, and vectors[r] is the unit vector of values[r],
// 1-based with n + 1 cells. Returns false for count < 1, for n < 4 count + 8 (count 2 needs n >=
// 16), when QL fails, when a Ritz vector has no finite length, or when the steps run out.
bool LeadingEigenpairs(int n, const std::function<void(const double* x, double* y)>& multiply, int count,
                       std::vector<double>& values, std::vector<std::vector<double>>& vectors, int maxSteps)
{
    if (count < 1 || n < 4 * count + 8) {
        return false;
    }
    // Accept a Ritz pair once ||A y - theta y|| <= this share of the largest |theta|; with the gaps of the
    // scaling's start matrices the vectors are then exact to about 1e-9.
    constexpr double residualTolerance = 1e-10;
    const int steps = std::min(n, maxSteps);

    std::vector<std::vector<double>> basis; // Lanczos vectors q_0.., each 0-based of n
    basis.reserve(steps + 1);
    std::vector<double> alpha, beta;

    // A fixed start with components along every direction: a simple multiplicative hash of the index.
    std::vector<double> q(n);
    double norm = 0;
    // hash / 2^32 lies in [0, 1), so each component starts in [0.5, 1.5): never zero, and the same
    // on every call.
    for (int i = 0; i < n; ++i) {
        const std::uint32_t hash = static_cast<std::uint32_t>(i + 1) * 2654435761u;
        q[i] = 1.0 + (static_cast<double>(hash) / 4294967296.0 - 0.5);
        norm += q[i] * q[i];
    }
    norm = std::sqrt(norm);
    for (double& x : q) {
        x /= norm;
    }
    basis.push_back(q);

    std::vector<double> w(n);
    std::vector<double> coefficients;
    constexpr std::size_t vectorsPerChunk = 8;
    constexpr std::size_t rowsPerChunk = 512;
    std::vector<double> ritzValues;
    TEigenMatrix ritzVectors;
    // The first check comes after 2 count + 10 steps (16 for count 3), then every 20 steps.
    int nextCheck = 2 * count + 10;
    for (int j = 0; j < steps; ++j) {
        const std::vector<double>& qj = basis[j];
        multiply(qj.data(), w.data());
        double aj = 0;
        for (int i = 0; i < n; ++i) {
            aj += qj[i] * w[i];
        }
        alpha.push_back(aj);
        // Full reorthogonalisation by classical Gram-Schmidt, twice ("twice is enough", Giraud et al.):
        // every coefficient is one dot product and every cell of w one sum over the basis, each in a fixed
        // order, so the threads share the work without changing a digit.
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass subtracts the projection of w on every basis vector, q_j and q_(j-1)
            // included, which also does the three-term recurrence's work; the second pass removes
            // what rounding left.
            coefficients.resize(basis.size());
            ParallelFor(ChunksOf(basis.size(), vectorsPerChunk), [&](std::size_t chunk) {
                const std::size_t last = std::min(basis.size(), (chunk + 1) * vectorsPerChunk);
                for (std::size_t t = chunk * vectorsPerChunk; t < last; ++t) {
                    const double* qt = basis[t].data();
                    double c = 0;
                    for (int i = 0; i < n; ++i) {
                        c += qt[i] * w[i];
                    }
                    coefficients[t] = c;
                }
            });
            // Each thread owns a range of rows of w and runs over the basis vectors in the same
            // order.
            ParallelFor(ChunksOf(static_cast<std::size_t>(n), rowsPerChunk), [&](std::size_t chunk) {
                const std::size_t first = chunk * rowsPerChunk;
                const std::size_t last = std::min(static_cast<std::size_t>(n), first + rowsPerChunk);
                for (std::size_t t = 0; t < basis.size(); ++t) {
                    const double c = coefficients[t];
                    const double* qt = basis[t].data();
                    for (std::size_t i = first; i < last; ++i) {
                        w[i] -= c * qt[i];
                    }
                }
            });
        }
        double bj = 0;
        for (int i = 0; i < n; ++i) {
            bj += w[i] * w[i];
        }
        bj = std::sqrt(bj);

        const int m = j + 1;
        const bool last = (m == steps);
        // A negligible residual means the Krylov space is invariant and no further vector exists;
        // the negated test also takes a NaN norm as exhausted.
        const bool exhausted = !(bj > 1e-12 * std::max(std::abs(aj), 1.0));
        if (m >= nextCheck || last || exhausted) {
            nextCheck = m + 20;
            // Eigenpairs of the tridiagonal T_m with the same QL sweep as the dense path.
            std::vector<double> d(m + 1), e(m + 1);
            // alpha forms the diagonal, and beta the off-diagonal in e[i] coupling i and i - 1, as
            // TridiagonalQL expects; e[1] = 0.
            for (int i = 1; i <= m; ++i) {
                d[i] = alpha[i - 1];
                e[i] = i >= 2 ? beta[i - 2] : 0.0;
            }
            // Starting from the identity, the sweeps leave the eigenvectors of T_m in the columns.
            ritzVectors.Resize(m);
            for (int i = 1; i <= m; ++i) {
                ritzVectors(i, i) = 1;
            }
            if (!TridiagonalQL(ritzVectors, d, e, true)) {
                return false;
            }
            std::vector<int> index(m + 1);
            for (int i = 0; i <= m; ++i) {
                index[i] = i;
            }
            // Only d is reordered; index[r] finds the column of ritzVectors belonging to the r-th
            // largest value.
            SortDescendingWithIndex(d, index, m);
            if (m >= count) {
                const double scale = std::max(std::abs(d[1]), std::abs(d[m]));
                bool converged = true;
                for (int r = 1; r <= count; ++r) {
                    // A Ritz pair's residual is beta_m times the last component of its eigenvector
                    // of T_m; bj is beta_m before it is stored.
                    const double residual = std::abs(bj * ritzVectors(m, index[r]));
                    if (!(residual <= residualTolerance * scale)) {
                        converged = false;
                    }
                }
                // An exhausted space makes the Ritz pairs exact, so they are taken whatever the
                // residuals say.
                if (converged || (exhausted && m >= count)) {
                    values.assign(count + 1, 0.0);
                    vectors.assign(count + 1, std::vector<double>());
                    for (int r = 1; r <= count; ++r) {
                        values[r] = d[r];
                        std::vector<double> y(n + 1, 0.0);
                        for (int t = 1; t <= m; ++t) {
                            const double s = ritzVectors(t, index[r]);
                            const std::vector<double>& qt = basis[t - 1];
                            for (int i = 0; i < n; ++i) {
                                y[i + 1] += s * qt[i];
                            }
                        }
                        double len = 0;
                        for (int i = 1; i <= n; ++i) {
                            len += y[i] * y[i];
                        }
                        len = std::sqrt(len);
                        // A zero or non-finite length fails the whole call and leaves values and
                        // vectors partly filled.
                        if (!(len > 0) || !std::isfinite(len)) {
                            return false;
                        }
                        for (int i = 1; i <= n; ++i) {
                            y[i] /= len;
                        }
                        vectors[r] = std::move(y);
                    }
                    return true;
                }
            }
            // A space exhausted before count steps, or a last step without convergence, ends in
            // failure.
            if (exhausted || last) {
                return false;
            }
        }
        // beta is stored only after the check, so during the check it holds T_m's m - 1
        // off-diagonal elements.
        beta.push_back(bj);
        for (int i = 0; i < n; ++i) {
            w[i] /= bj;
        }
        // The normalised w becomes q_(j+1); the basis grows by one vector of n cells per step.
        basis.push_back(w);
    }
    return false;
}
