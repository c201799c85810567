// SPDX-License-Identifier: MIT
// Consensus analysis: respondent agreement corrected for guessing, competence and the eigenvalue ratio.
#pragma once

#include "core/uResult.h"
#include "core/ug2minres.h"
#include "core/utmat.h"
#include "core/utvec.h"

#include <QString>

/// Fewer respondents than this give no consensus analysis: with 2 every one-factor fit is exact.
inline constexpr int ConsensusMinRespondents = 3;

/// \brief Consensus analysis (Romney, Weller and Batchelder 1986) of a 0/1 profile matrix: the agreement
/// between respondents, the first factor's loadings as competence, and the ratio of the first two
/// eigenvalues.
class tconsensus
{
public:
    /// Agreement[i][j] = (c m / K - 1) / (c - 1) for every pair of the n profile rows, where m counts the K
    /// columns in which rows i and j hold the same value and c = AnswerCategories (2m/K - 1 for c = 2); the
    /// diagonal is 0. Rows of 0/1 values are compared 64 columns at a time. A failure (saying why) when the
    /// matrix cannot be allocated, the profile has no column, or AnswerCategories is below 2.
    TStatus BuildAgreement(const timat& Profile);

    /// Fits the first factor to `Agreement` (loadings in FirstLoadings, their sum of squares in
    /// FirstEigenvalue), replaces the off-diagonal of `Agreement` by the residual, fits the second factor
    /// (SecondLoadings, SecondEigenvalue) and sets EigenRatio: 0 when the first eigenvalue is below 1e-7 (no
    /// common factor), else 100 when the second is below 1e-7, else their quotient. A failure (saying why)
    /// for fewer than `ConsensusMinRespondents` rows, a matrix that is not square, a missing or non-finite
    /// agreement, or when the loading vectors cannot be allocated. Cost O(n^2) per fit iteration.
    TStatus Analyse();

    /// Answer categories of the guessing correction: 2 (together or apart).
    int AnswerCategories = 2;
    double FirstEigenvalue = 0;
    double SecondEigenvalue = 0;
    double EigenRatio = 0;
    /// n x n agreement; after `Analyse` the residual of the first factor.
    tsmat Agreement;
    /// The competence of every respondent.
    tdvec FirstLoadings;
    tdvec SecondLoadings;
    tminres Fitter;
};
