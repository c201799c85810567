// SPDX-License-Identifier: MIT
// Consensus analysis: respondent agreement corrected for guessing, competence and the eigenvalue ratio.
#include "core/uconsensus.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

/// Eigenvalues below this count as zero.
constexpr double VanishingEigenvalue = 1e-7;
/// The ratio reported when the second eigenvalue vanishes and the first does not.
constexpr double RatioWithoutSecondFactor = 100;

} // namespace

TStatus tconsensus::BuildAgreement(const timat& Profile)
{
    const int n = Profile.Rows();
    const int columns = Profile.Cols();
    if (columns < 1) {
        return TStatus::Failure(QStringLiteral("The consensus profile has no item pair."));
    }
    if (AnswerCategories < 2) {
        return TStatus::Failure(QStringLiteral("The consensus analysis needs at least 2 answer categories."));
    }
    if (!Agreement.SetSize(n, n)) {
        return TStatus::Failure(
            QStringLiteral("Not enough memory for the agreement matrix of %1 respondents.").arg(n));
    }
    // Worked example with c = 2 and K = 10: rows equal in 7 columns give (2*7/10 - 1) / 1 = 0.4.
    // All 10 equal give 1, 5 equal (K/c, the share expected from guessing) give 0, and none equal
    // gives -1/(c - 1), here -1.
    const double c = AnswerCategories;
    const double k = columns;
    auto agreementOf = [&](int equal) { return static_cast<float>((c * equal / k - 1.0) / (c - 1.0)); };

    // One value outside 0 and 1 anywhere in the profile sends every pair to the general loop
    // below; the scan stops at that first value.
    bool binary = true;
    for (int i = 1; i <= n && binary; ++i) {
        const int* row = Profile.Row(i);
        for (int j = 1; j <= columns; ++j) {
            if (row[j] != 0 && row[j] != 1) {
                binary = false;
                break;
            }
        }
    }
    // Both paths below fill only the pairs j < i and mirror them, so the diagonal is set here,
    // once.
    for (int i = 1; i <= n; ++i) {
        Agreement.SetCell(i, i, 0.0f);
    }
    if (binary) {
        // one bit per column: equal columns = columns - popcount(row i XOR row j)
        const std::size_t words = (static_cast<std::size_t>(columns) + 63) / 64;
        std::vector<std::uint64_t> bits(words * (static_cast<std::size_t>(n) + 1), 0);
        for (int i = 1; i <= n; ++i) {
            const int* row = Profile.Row(i);
            std::uint64_t* packed = bits.data() + static_cast<std::size_t>(i) * words;
            for (int j = 1; j <= columns; ++j) {
                if (row[j] == 1) {
                    packed[static_cast<std::size_t>(j - 1) / 64] |= std::uint64_t{1} << ((j - 1) % 64);
                }
            }
        }
        for (int i = 2; i <= n; ++i) {
            const std::uint64_t* a = bits.data() + static_cast<std::size_t>(i) * words;
            for (int j = 1; j < i; ++j) {
                const std::uint64_t* b = bits.data() + static_cast<std::size_t>(j) * words;
                int differ = 0;
                for (std::size_t w = 0; w < words; ++w) {
                    differ += std::popcount(a[w] ^ b[w]);
                }
                const float value = agreementOf(columns - differ);
                Agreement.SetCell(i, j, value);
                Agreement.SetCell(j, i, value);
            }
        }
        return TStatus();
    }
    // Values are only compared for equality, so any integer codes count as answer categories here.
    for (int i = 2; i <= n; ++i) {
        const int* a = Profile.Row(i);
        for (int j = 1; j < i; ++j) {
            const int* b = Profile.Row(j);
            int equal = 0;
            for (int col = 1; col <= columns; ++col) {
                equal += a[col] == b[col] ? 1 : 0;
            }
            const float value = agreementOf(equal);
            Agreement.SetCell(i, j, value);
            Agreement.SetCell(j, i, value);
        }
    }
    return TStatus();
}

TStatus tconsensus::Analyse()
{
    const int n = Agreement.Rows();
    if (n < ConsensusMinRespondents) {
        return TStatus::Failure(
            QStringLiteral("The consensus analysis needs at least %1 respondents, not %2.")
                .arg(ConsensusMinRespondents)
                .arg(n));
    }
    if (Agreement.Cols() != n) {
        return TStatus::Failure(
            QStringLiteral("The agreement matrix is not square (%1 x %2).").arg(n).arg(Agreement.Cols()));
    }
    for (int i = 1; i <= n; ++i) {
        const float* row = Agreement.Row(i);
        for (int j = 1; j <= n; ++j) {
            // Non-finite values and values of 1e37 or more both count as missing; diagonal cells
            // are not checked.
            if (j != i && !(std::isfinite(row[j]) && row[j] < 1e37f)) {
                return TStatus::Failure(
                    QStringLiteral("The agreement of respondents %1 and %2 is missing.").arg(i).arg(j));
            }
        }
    }
    if (!SecondLoadings.SetSize(n) || !FirstLoadings.SetSize(n)) {
        return TStatus::Failure(
            QStringLiteral("Not enough memory for the loadings of %1 respondents.").arg(n));
    }
    // A false from Fit is reported with the same memory message as the allocation above.
    if (!Fitter.Fit(Agreement, FirstLoadings, FirstEigenvalue)) {
        return TStatus::Failure(
            QStringLiteral("Not enough memory for the loadings of %1 respondents.").arg(n));
    }
    // Subtracting l_i l_j from each off-diagonal cell leaves what the first factor does not
    // explain, so the second fit finds the next factor; the diagonal is left as it was. Agreement
    // is overwritten here, so a second Analyse without BuildAgreement works on this residual.
    for (int i = 1; i <= n; ++i) {
        float* row = Agreement.Row(i);
        const double li = FirstLoadings.GetItem(i);
        for (int j = 1; j <= n; ++j) {
            if (j != i) {
                row[j] = static_cast<float>(row[j] - li * FirstLoadings.GetItem(j));
            }
        }
    }
    if (!Fitter.Fit(Agreement, SecondLoadings, SecondEigenvalue)) {
        return TStatus::Failure(
            QStringLiteral("Not enough memory for the loadings of %1 respondents.").arg(n));
    }
    // When both eigenvalues vanish, the first test wins and gives 0. Example: 4.2 and 0.7 give 6;
    // 4.2 and 1e-8 give 100.
    if (FirstEigenvalue < VanishingEigenvalue) {
        EigenRatio = 0;
    } else if (SecondEigenvalue < VanishingEigenvalue) {
        EigenRatio = RatioWithoutSecondFactor;
    } else {
        EigenRatio = FirstEigenvalue / SecondEigenvalue;
    }
    return TStatus();
}
