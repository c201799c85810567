// SPDX-License-Identifier: MIT
// Non-metric multidimensional scaling after the Minissa method: rank images, then Kruskal's monotone
// regression.
#pragma once

#include "core/uResult.h"
#include "core/utmat.h"
#include "core/utvec.h"

#include <QString>

#include <vector>

/// Orders above which the start configuration takes its leading eigenpairs from the Lanczos path instead of
/// the full Householder and QL decomposition (0.01 s at 200, 0.3 s at 500, 1.5 s at 1000 for the full one,
/// against 2 ms, 0.06 s and 0.15 s).
inline constexpr int MinissaDenseEigenMaxOrder = 120;

/// \brief Settings and results of one scaling run (defaults as the method prescribes).
struct tmdsoptions
{
    /// Result: stress (Kruskal's formula 1) of the final configuration.
    double Stress = 0;
    /// The run ends as soon as the stress falls below this.
    double StopStress = 0.0005;
    /// Result: the stress expected for random data of this size (99 outside 10 <= N <= 60, Dims <= 5).
    double ExpectedStress = 0;
    /// A run of steps within one iteration ends when the stress falls below this.
    double PhaseStopStress = 0.001;
    /// Two data values are tied when the later exceeds the first of its run by no more than this.
    double TieTolerance = 1e-15;
    /// The iteration counter; result: its value at the end.
    int Iterations = 0;
    /// Evaluations of a phase before the phase-length tests apply.
    int MinPhaseIterations = 6;
    /// Evaluations after which a phase ends with its best configuration.
    int MaxPhaseIterations = 25;
    /// Limit of the iteration counter, tested once a phase has reached its minimum length.
    int MaxIterations = 50;
    /// Sort the pair list by value first.
    bool SortPairs = true;
    /// Compute the start from the data; false: the caller's configuration is the start.
    bool InitialConfiguration = true;
};

/// \brief One proximity of the pair list: the value and the two (1-based) subject numbers.
struct TMdsPair
{
    float value = 0;
    int from = 0;
    int to = 0;
};

/// Codes of a failed scaling's status.
enum TMinissaFailure : int
{
    msRefused = 1,     ///< the input cannot be scaled (too few points, no pair, a missing value, ...)
    msEigenFailed = 2, ///< the eigen decomposition of the start configuration did not converge
    msNotFinite = 3,   ///< a stress or coordinate stopped being finite
    msOutOfMemory = 4, ///< memory ran out (AllocError is 1)
};

/// Minissa non-metric scaling (Guttman-Lingoes rank images, then Kruskal 1964 monotone regression with the
/// primary approach to ties; stress formula 1) of n points in dims dimensions from the pair list.
/// On entry config holds the start (n x dims, row by row) when options.InitialConfiguration is false; on
/// success it holds the final configuration (centred, sum of squares n) and options holds Stress, Iterations
/// and ExpectedStress. The pairs are changed as the method describes: reflected when similarities, sorted,
/// then holding the current distances, reordered within tied runs.
///
/// Cost per evaluation and per step O(pairs) (a radix sort of the distances in the rank-image phase), about
/// 50 evaluations at most; the start needs the leading eigenpairs of an n x n matrix (see
/// `MinissaDenseEigenMaxOrder`). Refused (msRefused, with the reason): n < 2, dims < 1, no pair, a subject
/// number outside 1..n, a missing (1e37 or more) or non-finite value, a start configuration of the wrong
/// size. The run fails when the eigen decomposition of the start does not converge (msEigenFailed) or a
/// stress or coordinate stops being finite (msNotFinite). When memory runs out the failure is msOutOfMemory
/// with AllocError 1 and the reason "Not enough memory for the scaling."; nothing is thrown. Degenerate
/// outputs: data with all values tied end at stress 0 on the first evaluation, with the start configuration
/// as the map.
TStatus MinissaPairs(std::vector<TMdsPair>& pairs, int n, int dims, bool similarities, tmdsoptions& options,
                     std::vector<float>& config);

/// The start configuration: the eigenvectors of eigenvalues 2..dims + 1 of L = J + sum_k (k / npairs)
/// (e_f - e_g)(e_f - e_g)^T over the sorted pairs, scaled by the roots of their eigenvalues; a column whose
/// eigenvalue is not positive (or beyond n) is i * j * 0.002 down the rows j (i the eigenvalue's number).
/// Orders above denseMaxOrder use `LeadingEigenpairs`, falling back to the full decomposition. False when
/// the decomposition fails. config receives n x dims cells, row by row.
bool StartConfiguration(const std::vector<TMdsPair>& pairs, int dims, int n, std::vector<float>& config,
                        int denseMaxOrder = MinissaDenseEigenMaxOrder);

/// Shell sort of pairs[first..last] (0-based, inclusive) by value ascending, as the containers sort: gap
/// (last - first + 1) div 2, halving to 1; at each gap every pair moves back by the gap while its value is
/// strictly smaller than the value there. Equal values may change order (5a, 5b, 1, 9 becomes 1, 5b, 5a, 9);
/// the scaling relies on exactly this order for tied data. Nothing happens when first >= last or last is
/// outside the list.
void SortPairRange(std::vector<TMdsPair>& pairs, std::size_t first, std::size_t last);

/// Tie vector of sorted values: ties[b] = run length - 1 at the first position b of each run of values within
/// tolerance of the run's first value, 0 elsewhere; 0-based over values.size() positions.
std::vector<int> MarkTies(const std::vector<float>& values, double tolerance);

/// Least-squares monotone (non-decreasing) regression of values by pool-adjacent-violators.
std::vector<float> MonotoneRegression(const std::vector<float>& values);

/// Kruskal's expected stress for random data of n points in dims dimensions, 99 outside its range.
double ExpectedStressOf(int n, int dims);

/// The scaling on the containers: Pairs holds NPairs pairs (`FromIndex`, `ToIndex` in 1..N, the proximity);
/// Config receives the N x Dims coordinates (allocated here when it is not; with InitialConfiguration false
/// it holds the start and must be allocated). Returns true on success with Stress, Iterations and
/// ExpectedStress in Options; on failure AllocError is set to 1 when the cause was an allocation or the eigen
/// decomposition.
bool Minissa(tedgelist& Pairs, tsmat& Config, int N, tmdsoptions& Options, bool Similarities, int Dims,
             int NPairs);
