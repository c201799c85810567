// SPDX-License-Identifier: MIT
// Eigenvalues and eigenvectors of real symmetric matrices: Householder reduction with implicit-shift QL,
// and a Lanczos path for the few leading pairs of large matrices.
#pragma once

#include "core/utmat.h"
#include "core/utvec.h"

#include <cstddef>
#include <functional>
#include <vector>

/// Iterations allowed per eigenvalue in the QL sweep; 30, as in EISPACK tql2 and its descendants.
inline constexpr int EigenMaxIterations = 30;

/// \brief A dense square matrix of doubles, 1-based (row and column 0 left aside), stored row by row.
///
/// The work area of the decomposition: the cells of a `tsmat` are copied in, reduced in double precision
/// and copied back rounded to Single once, at the end.
class TEigenMatrix
{
public:
    explicit TEigenMatrix(int order = 0) { Resize(order); }
    void Resize(int order);
    int Order() const { return m_order; }
    double& operator()(int row, int col) { return m_cells[static_cast<std::size_t>(row) * m_stride + col]; }
    double operator()(int row, int col) const
    {
        return m_cells[static_cast<std::size_t>(row) * m_stride + col];
    }
    /// Start of row i (element 0 is the unused column 0).
    double* Row(int row) { return m_cells.data() + static_cast<std::size_t>(row) * m_stride; }
    const double* Row(int row) const { return m_cells.data() + static_cast<std::size_t>(row) * m_stride; }
    void Transpose();

private:
    int m_order = 0;
    std::size_t m_stride = 1;
    std::vector<double> m_cells;
};

/// |a| when b > 0, otherwise -|a| (b = 0 counts as negative).
double SignOf(double a, double b);

/// Householder reduction of the symmetric matrix a (lower triangle read) to tridiagonal form.
/// d[1..n] receives the diagonal, e[1..n] the sub-diagonal with e[1] = 0 (both sized here). With wantVectors
/// a holds the accumulated orthogonal transform afterwards, otherwise intermediate values. Cost 4/3 n^3
/// (8/3 n^3 with vectors). Unchecked helper: a must be square.
void HouseholderTridiagonal(TEigenMatrix& a, std::vector<double>& d, std::vector<double>& e,
                            bool wantVectors);

/// Implicit-shift QL on the tridiagonal (d, e) from `HouseholderTridiagonal`; d receives the eigenvalues,
/// unsorted, and with wantVectors the columns of a the matching eigenvectors. Off-diagonals count as zero
/// once |e[m]| <= DBL_EPSILON * (|d[m]| + |d[m+1]|). False when one eigenvalue needs more than maxIterations
/// iterations or a value is not finite (d then holds intermediate values).
bool TridiagonalQL(TEigenMatrix& a, std::vector<double>& d, std::vector<double>& e, bool wantVectors,
                   int maxIterations = EigenMaxIterations);

/// The whole decomposition on a double work matrix: values[1..n] descending (sized here) and, with
/// wantVectors, column j of a the unit eigenvector of values[j]. Equal values keep the order that the
/// container's Shell sort gives. False when the QL iteration fails (values and a are then not sorted).
bool EigenDecomposeDense(TEigenMatrix& a, std::vector<double>& values, bool wantVectors,
                         int maxIterations = EigenMaxIterations);

/// All eigenvalues (Values[1..n], largest first; Values must have Count >= n) and, with WantVectors, the unit
/// eigenvectors as the columns of A (column j for value j), A being a symmetric `tsmat` of order n whose
/// lower triangle is read. The cells are rounded to Single once at the end. Returns false, and sets
/// AllocError to 1, when the QL iteration does not converge or a value is not finite; A and Values are then
/// left unchanged.
bool EigenDecompose(tsmat& A, tdvec& Values, bool WantVectors);

/// The `count` largest eigenvalues (values[1..count], descending) and unit eigenvectors (vectors[j][1..n]) of
/// the symmetric matrix a, by Lanczos with full reorthogonalisation from a fixed start vector; the Ritz pairs
/// are accepted once every residual is at most 1e-10 of the largest Ritz value. Cost O(n^2) per step and
/// typically a few dozen steps. The eigenpairs agree with `EigenDecomposeDense` within that tolerance, the
/// sign of each vector aside. A single Krylov space holds one vector of each eigenspace, so a leading value
/// of exact multiplicity shows once. False (outputs unspecified) when the residuals stay above the tolerance
/// within maxSteps steps or the order is too small for the method: the caller then takes the dense path.
bool LeadingEigenpairs(const TEigenMatrix& a, int count, std::vector<double>& values,
                       std::vector<std::vector<double>>& vectors, int maxSteps = 400);

/// `LeadingEigenpairs` of the symmetric matrix of order n whose product y := A x (0-based vectors of n) is
/// multiply(x, y): for matrices kept in another form, such as Single cells.
bool LeadingEigenpairs(int n, const std::function<void(const double* x, double* y)>& multiply, int count,
                       std::vector<double>& values, std::vector<std::vector<double>>& vectors,
                       int maxSteps = 400);
