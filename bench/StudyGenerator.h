// SPDX-License-Identifier: MIT
// Seeded synthetic pile-sort studies for the benchmarks: latent categories, lumpers and splitters, noise.
#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

/// \brief What a generated study looks like.
struct TStudyShape
{
    int Items = 200;
    int Respondents = 2000;
    std::uint64_t Seed = 20260101;
    double LeavingOutShare = 0.20;   ///< share of respondents who leave 1 to 3 items unsorted
    double PlacingTwiceShare = 0.05; ///< share of respondents who put 1 or 2 items into a second pile as well
    double DisabledRate = 0.10;      ///< share of respondents switched off
    double NoiseRate = 0.10;         ///< chance that an item lands in a pile other than its category's
};

/// \brief A study as plain numbers: item k (0-based) is named "i<k+1>", respondent r is "r<r+1>"; each
/// respondent's piles hold item numbers.
struct TGeneratedStudy
{
    int ItemCount = 0;
    std::vector<int> ItemCategory;
    std::vector<std::vector<std::vector<int>>> Sorts; ///< per respondent, per pile, the item numbers
    std::vector<bool> RespondentEnabled;

    static QString ItemID(int item) { return QStringLiteral("i%1").arg(item + 1); }
    static QString RespondentID(int respondent) { return QStringLiteral("r%1").arg(respondent + 1); }

    /// The study in the data language: title, item and respondent data, pile sorts (disabled respondents are
    /// only marked in the "active" attribute, as a researcher would note them).
    QStringList ToDataLanguage() const
    {
        QStringList lines{QStringLiteral("*title"), QStringLiteral("Generated study"), QString(),
                          QStringLiteral("*item data"), QStringLiteral("id\tcategory")};
        for (int item = 0; item < ItemCount; ++item) {
            lines << ItemID(item) + QStringLiteral("\tc") + QString::number(ItemCategory[item] + 1);
        }
        lines << QString() << QStringLiteral("*respondent data") << QStringLiteral("id\tactive");
        for (std::size_t r = 0; r < Sorts.size(); ++r) {
            lines << RespondentID(int(r)) +
                         (RespondentEnabled[r] ? QStringLiteral("\tyes") : QStringLiteral("\tno"));
        }
        lines << QString() << QStringLiteral("*pilesorts");
        for (std::size_t r = 0; r < Sorts.size(); ++r) {
            lines << QStringLiteral("respondent ") + RespondentID(int(r));
            for (std::size_t p = 0; p < Sorts[r].size(); ++p) {
                QStringList ids;
                for (int item : Sorts[r][p]) {
                    ids << ItemID(item);
                }
                lines << QStringLiteral("pile %1: ").arg(p + 1) + ids.join(QLatin1Char(' '));
            }
        }
        return lines;
    }
};

/// Generates a study. Items fall into latent categories; each respondent is a lumper (2 to 5 piles), a
/// splitter (12 to 20) or in between, merges or splits the categories accordingly, misplaces a share of the
/// items, and now and then leaves an item out or places one twice.
inline TGeneratedStudy GenerateStudy(const TStudyShape& shape)
{
    std::mt19937_64 random(shape.Seed);
    auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto chance = [&random](double p) {
        return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p;
    };

    TGeneratedStudy study;
    study.ItemCount = shape.Items;
    const int categories = std::max(3, shape.Items / 12);
    study.ItemCategory.resize(std::size_t(shape.Items));
    for (int item = 0; item < shape.Items; ++item) {
        study.ItemCategory[std::size_t(item)] = uniform(0, categories - 1);
    }

    study.Sorts.resize(std::size_t(shape.Respondents));
    study.RespondentEnabled.resize(std::size_t(shape.Respondents));
    for (int r = 0; r < shape.Respondents; ++r) {
        study.RespondentEnabled[std::size_t(r)] = !chance(shape.DisabledRate);
        const int style = uniform(0, 2);
        const int pileCount = style == 0 ? uniform(2, 5) : style == 1 ? uniform(12, 20) : uniform(6, 11);
        // Category c goes to pile categoryPile[c]; a splitter spreads one category over several piles.
        std::vector<int> categoryPile(static_cast<std::size_t>(categories));
        for (int c = 0; c < categories; ++c) {
            categoryPile[std::size_t(c)] = c < pileCount ? c : uniform(0, pileCount - 1);
        }
        std::vector<std::vector<int>> piles(static_cast<std::size_t>(pileCount));
        for (int item = 0; item < shape.Items; ++item) {
            int pile = categoryPile[std::size_t(study.ItemCategory[std::size_t(item)])];
            if (pileCount > categories && chance(0.5)) {
                pile = categories + uniform(0, pileCount - categories - 1);
            }
            if (chance(shape.NoiseRate)) {
                pile = uniform(0, pileCount - 1);
            }
            piles[std::size_t(pile)].push_back(item);
        }
        if (chance(shape.LeavingOutShare)) {
            for (int left = uniform(1, 3); left > 0; --left) {
                std::vector<int>& pile = piles[std::size_t(uniform(0, pileCount - 1))];
                if (!pile.empty()) {
                    pile.erase(pile.begin() + uniform(0, int(pile.size()) - 1));
                }
            }
        }
        if (pileCount > 1 && chance(shape.PlacingTwiceShare)) {
            for (int twice = uniform(1, 2); twice > 0; --twice) {
                const int from = uniform(0, pileCount - 1);
                const int to = (from + uniform(1, pileCount - 1)) % pileCount;
                const std::vector<int>& source = piles[std::size_t(from)];
                if (!source.empty()) {
                    const int item = source[std::size_t(uniform(0, int(source.size()) - 1))];
                    piles[std::size_t(to)].push_back(item);
                }
            }
        }
        for (std::vector<int>& pile : piles) {
            if (!pile.empty()) {
                study.Sorts[std::size_t(r)].push_back(std::move(pile));
            }
        }
    }
    return study;
}
