// SPDX-License-Identifier: MIT
// Pile-sort-like proximity matrices for the analysis benchmarks, from the seeded study generator.
#pragma once

#include "bench/StudyGenerator.h"
#include "core/uPileCodes.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/// \brief The two square matrices the analyses run on, as dense row-major float cells (0-based).
struct TProximities
{
    int Items = 0;
    int Respondents = 0;
    /// Share of the respondents that put two items in one pile (1 on the diagonal): item similarities.
    std::vector<float> ItemSimilarity;
    /// Share of the item pairs on which two respondents agree (together or apart; 1 on the diagonal).
    std::vector<float> RespondentAgreement;

    /// Writes a matrix as raw little-endian float32 cells, row by row (read back by bench/compare_peers.py).
    static bool WriteRaw(const std::string& path, const std::vector<float>& cells)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            return false;
        }
        const bool ok = std::fwrite(cells.data(), sizeof(float), cells.size(), file) == cells.size();
        return std::fclose(file) == 0 && ok;
    }
};

/// Generates a study of the given size (every respondent enabled) and its item and respondent matrices. The
/// respondent agreement counts equal normalized pair values by popcount, as the processing does.
inline TProximities GenerateProximities(int items, int respondents, std::uint64_t seed = 20261214)
{
    TStudyShape shape;
    shape.Items = items;
    shape.Respondents = respondents;
    shape.Seed = seed;
    shape.DisabledRate = 0;
    const TGeneratedStudy study = GenerateStudy(shape);

    TProximities result;
    result.Items = items;
    result.Respondents = respondents;
    const std::size_t n = static_cast<std::size_t>(items);
    std::vector<double> together(n * n, 0.0);
    std::vector<TPileCodes> codes(static_cast<std::size_t>(respondents));
    const std::vector<bool> enabled(n, true);
    std::vector<int> pileOf(n);
    for (int r = 0; r < respondents; ++r) {
        const auto& piles = study.Sorts[static_cast<std::size_t>(r)];
        codes[static_cast<std::size_t>(r)].BuildPlacements(items, enabled, piles);
        codes[static_cast<std::size_t>(r)].BuildNormalized();
        std::fill(pileOf.begin(), pileOf.end(), -1);
        for (std::size_t p = 0; p < piles.size(); ++p) {
            for (const int item : piles[p]) {
                if (pileOf[static_cast<std::size_t>(item)] < 0) {
                    pileOf[static_cast<std::size_t>(item)] = static_cast<int>(p);
                }
            }
        }
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = 0; b < a; ++b) {
                if (pileOf[a] >= 0 && pileOf[a] == pileOf[b]) {
                    together[a * n + b] += 1;
                }
            }
        }
    }
    result.ItemSimilarity.assign(n * n, 1.0f);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < a; ++b) {
            const float v = static_cast<float>(together[a * n + b] / respondents);
            result.ItemSimilarity[a * n + b] = v;
            result.ItemSimilarity[b * n + a] = v;
        }
    }

    const std::size_t m = static_cast<std::size_t>(respondents);
    result.RespondentAgreement.assign(m * m, 1.0f);
    std::vector<const TPileCodes*> sorts;
    for (const TPileCodes& c : codes) {
        sorts.push_back(&c);
    }
    const double pairs = static_cast<double>(TPileCodes::PairCount(items));
    CountEqualPairsAll(sorts, [&](int q, int r, std::int64_t equal) {
        const float v = static_cast<float>(static_cast<double>(equal) / pairs);
        result.RespondentAgreement[static_cast<std::size_t>(q) * m + static_cast<std::size_t>(r)] = v;
        result.RespondentAgreement[static_cast<std::size_t>(r) * m + static_cast<std::size_t>(q)] = v;
    });
    return result;
}
