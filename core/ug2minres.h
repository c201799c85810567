// SPDX-License-Identifier: MIT
// One-factor minimum-residual fit of a symmetric matrix: the loadings and eigenvalue of the consensus
// analysis.
#pragma once

#include "core/utmat.h"
#include "core/utvec.h"

#include <cstddef>
#include <vector>

/// \brief The one-factor fitter of the consensus analysis (settings and the iteration count of the last fit).
class tminres
{
public:
    /// One-factor minimum-residual fit (Comrey's minres; the alternating update
    /// a_i = sum_{j != i} r_ij a_j / (sum_{j != i} a_j^2), with the two half-steps X and Loadings balanced in
    /// norm) of the symmetric matrix R, whose diagonal is never read. Loadings[1..n] (sized here) receive the
    /// loadings, Eigenvalue their sum of squares. Starts from each row's largest off-diagonal value and ends,
    /// tested in this order, when every |X_i + L_i| < Tolerance, when every |X_i - L_i| < Tolerance
    /// (converged), after MaxIterations, or once the eigenvalue is StopEigenvalue or less. Denominators below
    /// 1e-7 in size count as 0.001. Cost O(n^2) per iteration. False only when Loadings cannot be allocated.
    bool Fit(const tsmat& R, tdvec& Loadings, double& Eigenvalue);

    /// The same fit on n x n Single cells, cell (i, j) at cells[i * stride + j] (1-based); loadings[1..n].
    void FitCells(int n, const float* cells, std::size_t stride, std::vector<double>& loadings,
                  double& eigenvalue);

    /// Convergence tolerance on every loading.
    double Tolerance = 0.0005;
    /// The iteration also ends as soon as the eigenvalue is this or less (2.0, not 0).
    double StopEigenvalue = 2.0;
    /// Iterations of the last fit.
    int Iterations = 0;
    /// Iteration limit.
    int MaxIterations = 250;
    /// True when the last fit ended by the |X - L| test: the loadings are a fixed point of the update.
    bool Converged = false;
};
