// SPDX-License-Identifier: MIT
// Non-metric multidimensional scaling after the Minissa method: rank images, then Kruskal's monotone
// regression.
#include "core/ug2minissa.h"

#include "core/ug2eigen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

/// Distances and coordinate differences at or below this take no part in the gradient.
constexpr double GradientEpsilon = 1e-7;
/// A phase ends when the stress changes by less than this share.
constexpr double RelativeChangeStop = 1e-5;
/// A new best that improves by less than this times gap^2 times the stress ends the phase (slow progress).
constexpr double SlowProgressFactor = 0.0002;
/// Phase 1 ends its steps when the raw stress shrinks by less than this ratio.
constexpr double RawStressRatio = 0.99;
/// Steps per iteration in the rank-image phase.
constexpr int RankImageSteps = 5;

const QString EigenFailureText =
    QStringLiteral("The eigen decomposition of the start configuration did not converge.");

void Fail(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
}

/// Order-preserving map of a float to an unsigned key (negative values flipped), for the radix sort.
inline std::uint32_t SortKey(float x)
{
    if (x == 0) {
        x = 0.0f; // -0 and +0 compare equal, so they share a key
    }
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

inline float FromSortKey(std::uint32_t key)
{
    const std::uint32_t bits = (key & 0x80000000u) ? (key & 0x7fffffffu) : ~key;
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

/// LSD radix sort of the keys (three passes of 11 bits); scratch is a buffer of the same size.
void RadixSort(std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& scratch)
{
    scratch.resize(keys.size());
    constexpr int bits = 11;
    constexpr std::uint32_t buckets = 1u << bits;
    std::vector<std::size_t> count(buckets);
    for (int pass = 0; pass < 3; ++pass) {
        const int shift = pass * bits;
        std::fill(count.begin(), count.end(), 0);
        for (const std::uint32_t k : keys) {
            ++count[(k >> shift) & (buckets - 1)];
        }
        std::size_t sum = 0;
        for (std::size_t& c : count) {
            const std::size_t here = c;
            c = sum;
            sum += here;
        }
        for (const std::uint32_t k : keys) {
            scratch[count[(k >> shift) & (buckets - 1)]++] = k;
        }
        keys.swap(scratch);
    }
}

/// The containers' Shell sort (gap halving from n div 2, a swap while the later value is smaller), written as
/// gapped insertion, which leaves equal values in the same order; the order of tied pairs sets the start.
/// It moves 8-byte items (the value's order key above the pair's position) and permutes the pairs once.
void ShellSortPairs(std::vector<TMdsPair>& pairs)
{
    const std::size_t n = pairs.size();
    std::vector<std::uint64_t> items(n);
    for (std::size_t k = 0; k < n; ++k) {
        items[k] = (static_cast<std::uint64_t>(SortKey(pairs[k].value)) << 32) | k;
    }
    for (std::size_t gap = n / 2; gap != 0; gap /= 2) {
        for (std::size_t i = gap; i < n; ++i) {
            const std::uint64_t moving = items[i];
            const std::uint64_t key = moving >> 32;
            std::size_t j = i;
            while (j >= gap && key < (items[j - gap] >> 32)) {
                items[j] = items[j - gap];
                j -= gap;
            }
            items[j] = moving;
        }
    }
    std::vector<TMdsPair> sorted(n);
    for (std::size_t k = 0; k < n; ++k) {
        sorted[k] = pairs[static_cast<std::size_t>(items[k] & 0xffffffffu)];
    }
    pairs.swap(sorted);
}

/// Sorts the pairs by value ascending exactly as the Shell sort would: when no two values are equal any sort
/// gives that order, so the Shell sort is only run for data with ties.
void SortPairsByValue(std::vector<TMdsPair>& pairs)
{
    std::vector<std::uint32_t> keys(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        keys[k] = SortKey(pairs[k].value);
    }
    std::vector<std::uint32_t> scratch;
    RadixSort(keys, scratch);
    bool tied = false;
    for (std::size_t k = 1; k < keys.size() && !tied; ++k) {
        // equal keys are equal values, apart from +0 and -0, which compare equal too
        tied = keys[k] == keys[k - 1] || FromSortKey(keys[k]) == FromSortKey(keys[k - 1]);
    }
    if (tied) {
        ShellSortPairs(pairs);
    } else {
        std::sort(pairs.begin(), pairs.end(),
                  [](const TMdsPair& a, const TMdsPair& b) { return a.value < b.value; });
    }
}

/// \brief The state of one run: pairs with 0-based subject numbers, coordinates, disparities, gradients.
class TMinissaRun
{
public:
    TMinissaRun(std::vector<TMdsPair>& pairs, int n, int dims, tmdsoptions& options,
                std::vector<float>& config)
        : m_pairs(pairs), m_n(n), m_dims(dims), m_options(options), m_config(config)
    {
    }

    bool Run(QString* error);

private:
    void Normalize();
    /// Distances of every pair into the pair values.
    void ComputeDistances();
    void RankImages();
    void Regression();
    /// Sorts the pairs of every tied run by their distances; the order of equal distances is immaterial (they
    /// meet the same disparities).
    void SortRunsByDistance();
    /// Stress against the current disparities; sets m_raw.
    double ComputeStress();
    /// `ComputeDistances` and `ComputeStress` in one pass over the pairs.
    double DistancesAndStress();
    void Gradient(double f);
    double AngleFactor(double factor);
    bool ConfigFinite() const;

    struct TRun
    {
        std::size_t first;
        std::size_t length;
    };

    std::vector<TMdsPair>& m_pairs;
    int m_n;
    int m_dims;
    tmdsoptions& m_options;
    std::vector<float>& m_config;

    std::vector<TRun> m_runs;
    std::vector<int> m_runOf;             // per position: its tied run, -1 outside runs
    std::vector<std::size_t> m_runFill;   // per run: places handed out in the current distribution
    std::vector<std::uint64_t> m_members; // distance key << 32 | position, of the positions in runs
    std::vector<std::uint64_t> m_memberScratch;
    std::vector<TMdsPair> m_runPairs;
    std::vector<float> m_disparities;
    std::vector<double> m_gradient;
    std::vector<double> m_previousGradient;
    double m_previousGradientSquares = 0;
    int m_previousAngleCall = -1;
    std::vector<std::uint32_t> m_keys;
    std::vector<std::uint32_t> m_scratch;
    double m_raw = 0;
};

void TMinissaRun::Normalize()
{
    const std::size_t n = static_cast<std::size_t>(m_n);
    double squares = 0;
    for (int a = 0; a < m_dims; ++a) {
        double mean = 0;
        for (std::size_t i = 0; i < n; ++i) {
            mean += m_config[i * m_dims + a];
        }
        mean /= m_n;
        for (std::size_t i = 0; i < n; ++i) {
            float& x = m_config[i * m_dims + a];
            x = static_cast<float>(x - mean);
            squares += static_cast<double>(x) * x;
        }
    }
    if (squares > 0) {
        const double scale = std::sqrt(m_n / squares);
        for (float& x : m_config) {
            x = static_cast<float>(x * scale);
        }
    }
}

void TMinissaRun::ComputeDistances()
{
    const float* x = m_config.data();
    if (m_dims == 2) {
        for (TMdsPair& p : m_pairs) {
            const double dx = static_cast<double>(x[2 * p.from]) - x[2 * p.to];
            const double dy = static_cast<double>(x[2 * p.from + 1]) - x[2 * p.to + 1];
            p.value = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        }
        return;
    }
    for (TMdsPair& p : m_pairs) {
        double sum = 0;
        for (int a = 0; a < m_dims; ++a) {
            const double t = static_cast<double>(x[p.from * m_dims + a]) - x[p.to * m_dims + a];
            sum += t * t;
        }
        p.value = static_cast<float>(std::sqrt(sum));
    }
}

void TMinissaRun::SortRunsByDistance()
{
    const auto less = [](const TMdsPair& a, const TMdsPair& b) { return a.value < b.value; };
    for (const TRun& run : m_runs) {
        TMdsPair* first = m_pairs.data() + run.first;
        TMdsPair* last = first + run.length;
        // Insertion from the order of the last evaluation, which the steps change little; when the run has
        // moved more than a few places per pair, a full sort of the rest is cheaper.
        std::size_t budget = 8 * run.length + 64;
        TMdsPair* i = first + 1;
        for (; i < last; ++i) {
            if (!(i->value < (i - 1)->value)) {
                continue; // in place already: no write
            }
            const TMdsPair moving = *i;
            TMdsPair* j = i;
            while (j > first && moving.value < (j - 1)->value && budget > 0) {
                *j = *(j - 1);
                --j;
                --budget;
            }
            *j = moving;
            if (budget == 0) {
                break;
            }
        }
        if (i < last) {
            std::sort(first, last, less);
        }
    }
}

void TMinissaRun::RankImages()
{
    // position k receives the k-th smallest distance (distances are not negative: their bits sort as keys)
    m_keys.resize(m_pairs.size());
    for (std::size_t k = 0; k < m_pairs.size(); ++k) {
        m_keys[k] = SortKey(m_pairs[k].value);
    }
    RadixSort(m_keys, m_scratch);
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        m_disparities[k] = FromSortKey(m_keys[k]);
    }
    // within a tied run the smaller distance meets the smaller disparity
    SortRunsByDistance();
}

void TMinissaRun::Regression()
{
    SortRunsByDistance();
    // pool adjacent violators; invariant: the block means on the stack are strictly increasing
    struct TBlock
    {
        double sum;
        std::size_t count;
    };
    std::vector<TBlock> blocks;
    blocks.reserve(1024);
    for (const TMdsPair& p : m_pairs) {
        TBlock block{p.value, 1};
        while (!blocks.empty() && blocks.back().sum * static_cast<double>(block.count) >
                                      block.sum * static_cast<double>(blocks.back().count)) {
            block.sum += blocks.back().sum;
            block.count += blocks.back().count;
            blocks.pop_back();
        }
        blocks.push_back(block);
    }
    std::size_t position = 0;
    for (const TBlock& block : blocks) {
        const float mean = static_cast<float>(block.sum / static_cast<double>(block.count));
        std::fill_n(m_disparities.begin() + position, block.count, mean);
        position += block.count;
    }
}

double TMinissaRun::ComputeStress()
{
    double raw = 0;
    double squares = 0;
    for (std::size_t k = 0; k < m_pairs.size(); ++k) {
        const double d = m_pairs[k].value;
        const double t = d - m_disparities[k];
        raw += t * t;
        squares += d * d;
    }
    m_raw = raw;
    if (!(squares > 0)) {
        return std::nan(""); // every distance 0: the configuration collapsed
    }
    return std::sqrt(raw / squares);
}

double TMinissaRun::DistancesAndStress()
{
    const float* x = m_config.data();
    double raw = 0;
    double squares = 0;
    for (std::size_t k = 0; k < m_pairs.size(); ++k) {
        TMdsPair& p = m_pairs[k];
        double sum = 0;
        for (int a = 0; a < m_dims; ++a) {
            const double t = static_cast<double>(x[p.from * m_dims + a]) - x[p.to * m_dims + a];
            sum += t * t;
        }
        p.value = static_cast<float>(std::sqrt(sum));
        const double d = p.value;
        const double t = d - m_disparities[k];
        raw += t * t;
        squares += d * d;
    }
    m_raw = raw;
    if (!(squares > 0)) {
        return std::nan("");
    }
    return std::sqrt(raw / squares);
}

void TMinissaRun::Gradient(double f)
{
    std::fill(m_gradient.begin(), m_gradient.end(), 0.0);
    const float* x = m_config.data();
    double* g = m_gradient.data();
    for (std::size_t k = 0; k < m_pairs.size(); ++k) {
        const TMdsPair& p = m_pairs[k];
        const double d = p.value;
        if (!(std::abs(d) > GradientEpsilon)) {
            continue;
        }
        const double w = f - m_disparities[k] / d;
        for (int a = 0; a < m_dims; ++a) {
            const double t = static_cast<double>(x[p.from * m_dims + a]) - x[p.to * m_dims + a];
            if (std::abs(t) > GradientEpsilon) {
                g[p.from * m_dims + a] += w * t;
                g[p.to * m_dims + a] -= w * t;
            }
        }
    }
}

double TMinissaRun::AngleFactor(double factor)
{
    // Kruskal's step-size factor from the angle between this gradient and the previous one.
    double squares = 0;
    for (const double v : m_gradient) {
        squares += v * v;
    }
    double result = 1;
    if (m_previousAngleCall >= 0) {
        double dot = 0;
        for (std::size_t i = 0; i < m_gradient.size(); ++i) {
            dot += m_gradient[i] * m_previousGradient[i];
        }
        const double norms = std::sqrt(squares * m_previousGradientSquares);
        if (norms > 0 && std::isfinite(norms)) {
            const double cosine = dot / norms;
            result = std::pow(4.0, cosine * cosine * cosine) * std::cbrt(factor);
        }
    }
    m_previousGradient = m_gradient;
    m_previousGradientSquares = squares;
    m_previousAngleCall = 1;
    return result;
}

bool TMinissaRun::ConfigFinite() const
{
    for (const float x : m_config) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return true;
}

bool TMinissaRun::Run(QString* error)
{
    const std::size_t npairs = m_pairs.size();
    {
        std::vector<float> values(npairs);
        for (std::size_t k = 0; k < npairs; ++k) {
            values[k] = m_pairs[k].value;
        }
        const std::vector<int> ties = MarkTies(values, m_options.TieTolerance);
        for (std::size_t k = 0; k < npairs; ++k) {
            if (ties[k] > 0) {
                m_runs.push_back({k, static_cast<std::size_t>(ties[k]) + 1});
            }
        }
    }
    for (TMdsPair& p : m_pairs) {
        p.from -= 1; // 0-based from here on
        p.to -= 1;
    }
    m_disparities.assign(npairs, 0.0f);
    m_gradient.assign(static_cast<std::size_t>(m_n) * m_dims, 0.0);
    std::vector<float> bestConfig = m_config;

    int& iterations = m_options.Iterations;
    iterations = 1;
    int phase = 1;
    bool finished = false;
    int bestIteration = 0;
    int minEnd = 0;
    int maxEnd = 0;
    double best = 0;
    double improvement = 0;
    int gap = 0;
    int stepsPerIteration = 1;
    int phaseSteps = 0;
    int previousStepIndex = -2;
    double c = 1;
    double factor = 1;
    auto startPhase = [&]() {
        minEnd = m_options.MinPhaseIterations + iterations - 1;
        maxEnd = iterations + m_options.MaxPhaseIterations - 1;
        best = 1e37;
        phaseSteps = 0;
        previousStepIndex = -2;
        m_previousAngleCall = -1;
        stepsPerIteration = (phase == 1 && m_dims != 1) ? RankImageSteps : 1;
        if (phase == 2) {
            c = (m_dims == 1 && m_n > 2) ? static_cast<double>(m_n) / (m_n - 2) : 1.0;
        }
    };
    startPhase();

    double stress = 0;
    for (;;) {
        // 1. evaluation
        Normalize();
        ComputeDistances();
        if (phase == 1) {
            RankImages();
        } else {
            Regression();
        }
        stress = ComputeStress();
        if (!std::isfinite(stress) || !ConfigFinite()) {
            Fail(error,
                 QStringLiteral("The scaling lost its configuration (the stress is not a finite number)."));
            return false;
        }
        if (finished) {
            break;
        }
        if (stress < m_options.StopStress) {
            finished = true;
            continue;
        }
        bool endPhase = false;
        bool proceed = false;
        if (std::abs(best - stress) / stress < RelativeChangeStop) {
            endPhase = true;
        } else {
            if (best - stress >= 0) {
                gap = iterations - bestIteration;
                improvement = best - stress;
                best = stress;
                bestIteration = iterations;
                bestConfig = m_config;
            }
            if (iterations < minEnd) {
                proceed = true;
            } else if (iterations > m_options.MaxIterations) {
                finished = true; // the current configuration stays
                continue;
            } else if (iterations >= maxEnd || iterations - 4 >= bestIteration) {
                m_config = bestConfig;
                iterations = bestIteration;
                endPhase = true;
            } else if (iterations == bestIteration &&
                       improvement < SlowProgressFactor * static_cast<double>(gap) * gap * stress) {
                endPhase = true;
            } else {
                proceed = true;
            }
        }
        if (endPhase) {
            if (phase == 1) {
                phase = 2;
                iterations += 1;
                startPhase();
            } else {
                finished = true;
            }
            continue;
        }
        if (!proceed) {
            continue;
        }
        // 11. the steps of one iteration
        iterations += 1;
        const double sq = stress * stress;
        const double f = phase == 1 ? 1.0 : 1.0 - sq;
        const double e = phase == 1 ? 1.0 : 1.0 - c * sq;
        for (int k = 1; k <= stepsPerIteration; ++k) {
            Gradient(f);
            const int stepIndex = iterations - 2 + k;
            ++phaseSteps;
            factor = AngleFactor(factor);
            if (!(bestIteration == iterations - 1 && stepIndex == previousStepIndex + 1)) {
                factor = 1;
            }
            previousStepIndex = stepIndex;
            const double scale = factor / (m_n * e);
            for (std::size_t i = 0; i < m_config.size(); ++i) {
                m_config[i] = static_cast<float>(m_config[i] - scale * m_gradient[i]);
            }
            if (phase == 2) {
                break;
            }
            const double previousRaw = m_raw;
            const double stepStress = DistancesAndStress();
            if (!std::isfinite(stepStress)) {
                break; // the evaluation that follows reports it
            }
            if (stepStress < m_options.PhaseStopStress || m_raw > RawStressRatio * previousRaw) {
                break;
            }
        }
    }
    m_options.Stress = stress;
    m_options.ExpectedStress = ExpectedStressOf(m_n, m_dims);
    for (TMdsPair& p : m_pairs) {
        p.from += 1;
        p.to += 1;
    }
    return true;
}

} // namespace

std::vector<int> MarkTies(const std::vector<float>& values, double tolerance)
{
    const std::size_t n = values.size();
    std::vector<int> ties(n, 0);
    if (n == 0) {
        return ties;
    }
    // The sentinel after the last value closes the last run: last value + 1 + |tolerance|.
    const double sentinel = static_cast<double>(values[n - 1]) + 1.0 + std::abs(tolerance);
    std::size_t b = 0;
    for (std::size_t a = 1; a <= n; ++a) {
        const double value = a < n ? static_cast<double>(values[a]) : sentinel;
        if (!(value - values[b] <= tolerance)) {
            ties[b] = static_cast<int>(a - b - 1);
            b = a;
        }
    }
    return ties;
}

std::vector<float> MonotoneRegression(const std::vector<float>& values)
{
    struct TBlock
    {
        double sum;
        std::size_t count;
    };
    std::vector<TBlock> blocks;
    for (const float v : values) {
        TBlock block{v, 1};
        while (!blocks.empty() && blocks.back().sum * static_cast<double>(block.count) >
                                      block.sum * static_cast<double>(blocks.back().count)) {
            block.sum += blocks.back().sum;
            block.count += blocks.back().count;
            blocks.pop_back();
        }
        blocks.push_back(block);
    }
    std::vector<float> result;
    result.reserve(values.size());
    for (const TBlock& block : blocks) {
        result.insert(result.end(), block.count,
                      static_cast<float>(block.sum / static_cast<double>(block.count)));
    }
    return result;
}

double ExpectedStressOf(int n, int dims)
{
    if (n < 10 || n > 60 || dims > 5 || dims < 1) {
        return 99;
    }
    return (588.35 * std::sqrt(std::log(static_cast<double>(n))) -
            307.26 * std::sqrt(std::log(static_cast<double>(dims))) - 2.54 * n + 33.8 * dims - 524.25) /
           1000.0;
}

bool StartConfiguration(const std::vector<TMdsPair>& pairs, int dims, int n, std::vector<float>& config,
                        int denseMaxOrder)
{
    // L in Single cells, as a matrix of the containers holds it (lower triangle by rows, packed); the
    // weights are summed in double first.
    const std::size_t order = static_cast<std::size_t>(n);
    auto packed = [](std::size_t row, std::size_t col) { return row * (row + 1) / 2 + col; }; // col <= row
    std::vector<double> sums(order * (order + 1) / 2, 1.0);
    const double npairs = static_cast<double>(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const double w = static_cast<double>(k + 1) / npairs;
        const std::size_t f = static_cast<std::size_t>(pairs[k].from - 1);
        const std::size_t g = static_cast<std::size_t>(pairs[k].to - 1);
        sums[packed(std::max(f, g), std::min(f, g))] -= f == g ? 2 * w : w;
        sums[packed(f, f)] += w;
        sums[packed(g, g)] += w;
    }
    const std::vector<float> cells(sums.begin(), sums.end());
    std::vector<double>().swap(sums);

    const int wanted = std::min(dims + 1, n);
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    bool found = false;
    if (n > denseMaxOrder) {
        // each cell of the lower triangle is read once for both of its places
        const auto multiply = [&cells, order](const double* x, double* y) {
            std::fill_n(y, order, 0.0);
            for (std::size_t i = 0; i < order; ++i) {
                const float* row = cells.data() + i * (i + 1) / 2;
                const double xi = x[i];
                double sum = 0;
                for (std::size_t k = 0; k < i; ++k) {
                    sum += row[k] * x[k];
                    y[k] += row[k] * xi;
                }
                y[i] += sum + row[i] * xi;
            }
        };
        found = LeadingEigenpairs(n, multiply, wanted, values, vectors);
    }
    if (!found) {
        TEigenMatrix l(n);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                l(i, j) = cells[packed(std::max(i, j) - 1, std::min(i, j) - 1)];
            }
        }
        if (!EigenDecomposeDense(l, values, true)) {
            return false;
        }
        vectors.assign(wanted + 1, std::vector<double>());
        for (int j = 2; j <= wanted; ++j) {
            vectors[j].resize(n + 1);
            for (int i = 1; i <= n; ++i) {
                vectors[j][i] = l(i, j);
            }
        }
    }
    config.assign(order * dims, 0.0f);
    for (int i = 2; i <= dims + 1; ++i) {
        const int column = i - 2;
        if (i <= n && values[i] > 0) {
            const double root = std::sqrt(values[i]);
            for (int j = 1; j <= n; ++j) {
                config[static_cast<std::size_t>(j - 1) * dims + column] =
                    static_cast<float>(root * vectors[i][j]);
            }
        } else {
            for (int j = 1; j <= n; ++j) {
                config[static_cast<std::size_t>(j - 1) * dims + column] = static_cast<float>(i * j * 0.002);
            }
        }
    }
    return true;
}

bool MinissaPairs(std::vector<TMdsPair>& pairs, int n, int dims, bool similarities, tmdsoptions& options,
                  std::vector<float>& config, QString* error)
{
    if (n < 2) {
        Fail(error, QStringLiteral("Scaling needs at least 2 points."));
        return false;
    }
    if (dims < 1) {
        Fail(error, QStringLiteral("Scaling needs at least 1 dimension."));
        return false;
    }
    if (pairs.empty()) {
        Fail(error, QStringLiteral("Scaling needs at least one proximity."));
        return false;
    }
    for (const TMdsPair& p : pairs) {
        if (p.from < 1 || p.from > n || p.to < 1 || p.to > n) {
            Fail(error, QStringLiteral("A proximity names a point outside 1..%1.").arg(n));
            return false;
        }
        if (!std::isfinite(p.value) || p.value >= 1e37f) {
            Fail(error, QStringLiteral("Scaling cannot use missing proximities (point %1 and %2).")
                            .arg(p.from)
                            .arg(p.to));
            return false;
        }
    }
    if (!options.InitialConfiguration && config.size() != static_cast<std::size_t>(n) * dims) {
        Fail(error,
             QStringLiteral("The start configuration does not hold %1 x %2 coordinates.").arg(n).arg(dims));
        return false;
    }
    if (similarities) {
        // larger means more dissimilar from here on, over the same range
        float lo = pairs.front().value;
        float hi = lo;
        for (const TMdsPair& p : pairs) {
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
        }
        const double sum = static_cast<double>(lo) + hi;
        for (TMdsPair& p : pairs) {
            p.value = static_cast<float>(sum - p.value);
        }
    }
    if (options.SortPairs) {
        SortPairsByValue(pairs);
    }
    if (options.InitialConfiguration && !StartConfiguration(pairs, dims, n, config)) {
        Fail(error, EigenFailureText);
        return false;
    }
    TMinissaRun run(pairs, n, dims, options, config);
    return run.Run(error);
}

bool Minissa(tedgelist& Pairs, tsmat& Config, int N, tmdsoptions& Options, bool Similarities, int Dims,
             int NPairs)
{
    if (NPairs < 0 || NPairs > Pairs.Capacity() || N < 0 || Dims < 0) {
        return false;
    }
    std::vector<TMdsPair> pairs(static_cast<std::size_t>(NPairs));
    for (int k = 1; k <= NPairs; ++k) {
        pairs[k - 1] = {static_cast<float>(Pairs.GetItem(k)), Pairs.FromIndex().GetItem(k),
                        Pairs.ToIndex().GetItem(k)};
    }
    std::vector<float> config;
    if (!Options.InitialConfiguration) {
        if (!Config.IsAllocated() || Config.RowCapacity() < N || Config.ColCapacity() < Dims) {
            return false;
        }
        config.resize(static_cast<std::size_t>(N) * Dims);
        for (int i = 1; i <= N; ++i) {
            for (int a = 1; a <= Dims; ++a) {
                config[static_cast<std::size_t>(i - 1) * Dims + a - 1] = Config.GetCell(i, a);
            }
        }
    }
    QString error;
    const bool ok = MinissaPairs(pairs, N, Dims, Similarities, Options, config, &error);
    if (!ok) {
        if (error == EigenFailureText) {
            AllocError = 1;
        }
        return false;
    }
    if (Pairs.Capacity() < NPairs + 2 && !Pairs.Resize(NPairs + 2, false)) {
        return false;
    }
    for (int k = 1; k <= NPairs; ++k) {
        Pairs.SetItem(k, pairs[k - 1].value);
        Pairs.FromIndex().SetItem(k, pairs[k - 1].from);
        Pairs.ToIndex().SetItem(k, pairs[k - 1].to);
    }
    if ((!Config.IsAllocated() || Config.RowCapacity() < N || Config.ColCapacity() < Dims) &&
        !Config.SetSize(N, Dims)) {
        return false;
    }
    for (int i = 1; i <= N; ++i) {
        for (int a = 1; a <= Dims; ++a) {
            Config.SetCell(i, a, config[static_cast<std::size_t>(i - 1) * Dims + a - 1]);
        }
    }
    return true;
}
