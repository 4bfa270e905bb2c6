#include "master/dsp/BalanceMeter.h"

#include "core/BandModel.h"
#include "core/HotLoop.h"

#include <algorithm>
#include <cmath>

namespace solmere::master
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr std::array<double, BalanceMeter::numSplits> splitFrequencies { 100.0, 220.0, 500.0, 1500.0, 3000.0, 7000.0 };

// How far (dB) each band may sit from its expected share before it costs score, band order.
constexpr std::array<double, numBands> toleranceDb { 2.0, 2.0, 2.0, 2.5, 3.0, 2.0, 2.5 };

constexpr double silenceThreshold = 0.001; // block RMS below this is silence
constexpr double silenceResetSeconds = 0.5;
constexpr double smoothingRate = 0.5;      // 1 / (2 s time constant)

bool isPositiveFinite (double x) noexcept { return std::isfinite (x) && x > 0.0; }

using Pair = double __attribute__ ((vector_size (16)));
using Quad = double __attribute__ ((vector_size (32)));
using Splits = std::array<double, BalanceMeter::numSplits>;

// The split of a stereo block: per channel six one-pole low-passes l_k = (1 - c_k) l_k + c_k x (one
// dependent multiply-add each), band signals from their differences, and the sums of squares per
// band (channels summed last) and of the input. Two builds (function multiversioning): baseline
// x86-64 keeps one split of both channels in a pair of doubles; with AVX2, two splits of both
// channels share one vector of four doubles, {l_k left, l_k right, l_k+1 left, l_k+1 right}.
#if SOLMERE_HAS_X86_64_V3_CLONES
__attribute__ ((target ("default")))
#endif
void splitStereo (const float* a, const float* b, int numSamples, const Splits& c, Splits& left, Splits& right,
                  std::array<double, numBands>& sums, double& total) noexcept
{
    constexpr auto splits = (size_t) BalanceMeter::numSplits;
    Pair keep[splits], gain[splits], l[splits];
    for (size_t k = 0; k < splits; ++k)
    {
        gain[k] = Pair { c[k], c[k] };
        keep[k] = 1.0 - gain[k];
        l[k] = Pair { left[k], right[k] };
    }
    Pair bandSums[numBands] {};
    Pair totals {};

    for (int i = 0; i < numSamples; ++i)
    {
        const Pair x { (double) a[i], (double) b[i] };
        for (size_t k = 0; k < splits; ++k)
            l[k] = keep[k] * l[k] + gain[k] * x; // no FMA in this build

        const Pair punchBand = l[1] - l[0], bodyBand = l[2] - l[1], clarityBand = l[3] - l[2];
        const Pair definitionBand = l[4] - l[3], presenceBand = l[5] - l[4], airBand = x - l[5];
        bandSums[weight] += l[0] * l[0];
        bandSums[punch] += punchBand * punchBand;
        bandSums[body] += bodyBand * bodyBand;
        bandSums[clarity] += clarityBand * clarityBand;
        bandSums[definition] += definitionBand * definitionBand;
        bandSums[presence] += presenceBand * presenceBand;
        bandSums[air] += airBand * airBand;
        totals += x * x;
    }

    for (size_t band = 0; band < (size_t) numBands; ++band)
        sums[band] = bandSums[band][0] + bandSums[band][1];
    total = totals[0] + totals[1];
    for (size_t k = 0; k < splits; ++k)
    {
        left[k] = l[k][0];
        right[k] = l[k][1];
    }
}

#if SOLMERE_HAS_X86_64_V3_CLONES
__attribute__ ((target ("arch=x86-64-v3")))
void splitStereo (const float* a, const float* b, int numSamples, const Splits& c, Splits& left, Splits& right,
                  std::array<double, numBands>& sums, double& total) noexcept
{
    const Quad gain[3] { Quad { c[0], c[0], c[1], c[1] }, Quad { c[2], c[2], c[3], c[3] }, Quad { c[4], c[4], c[5], c[5] } };
    const Quad keep[3] { 1.0 - gain[0], 1.0 - gain[1], 1.0 - gain[2] };
    Quad l[3] { Quad { left[0], right[0], left[1], right[1] }, Quad { left[2], right[2], left[3], right[3] },
                Quad { left[4], right[4], left[5], right[5] } };
    Quad bandSums[3] {}, weightSum {}, inputSum {};

    for (int i = 0; i < numSamples; ++i)
    {
        const double xa = (double) a[i], xb = (double) b[i];
        const Quad x { xa, xb, xa, xb };
        for (int k = 0; k < 3; ++k)
        {
            // The decayed term first: the compiler fuses the first product it meets into the addition.
            const Quad decayed = keep[k] * l[k];
            l[k] = decayed + gain[k] * x;
        }

        // {punch, body}, {clarity, definition}, {presence, air}: each split's successor minus itself.
        const Quad d0 = __builtin_shufflevector (l[0], l[1], 2, 3, 4, 5) - l[0];
        const Quad d1 = __builtin_shufflevector (l[1], l[2], 2, 3, 4, 5) - l[1];
        const Quad d2 = __builtin_shufflevector (l[2], x, 2, 3, 4, 5) - l[2];
        bandSums[0] += d0 * d0;
        bandSums[1] += d1 * d1;
        bandSums[2] += d2 * d2;
        weightSum += l[0] * l[0]; // lanes 0 and 1: the weight band
        inputSum += x * x;        // lanes 0 and 1: the input
    }

    sums[weight] = weightSum[0] + weightSum[1];
    sums[punch] = bandSums[0][0] + bandSums[0][1];
    sums[body] = bandSums[0][2] + bandSums[0][3];
    sums[clarity] = bandSums[1][0] + bandSums[1][1];
    sums[definition] = bandSums[1][2] + bandSums[1][3];
    sums[presence] = bandSums[2][0] + bandSums[2][1];
    sums[air] = bandSums[2][2] + bandSums[2][3];
    total = inputSum[0] + inputSum[1];
    for (int k = 0; k < 3; ++k)
    {
        left[(size_t) (2 * k)] = l[k][0];
        right[(size_t) (2 * k)] = l[k][1];
        left[(size_t) (2 * k + 1)] = l[k][2];
        right[(size_t) (2 * k + 1)] = l[k][3];
    }
}
#endif
} // namespace

void BalanceBandSplit::prepare (double sampleRate) noexcept
{
    for (size_t k = 0; k < coefficients.size(); ++k)
        coefficients[k] = 1.0 - std::exp (-twoPi * splitFrequencies[k] / sampleRate);
    reset();
}

void BalanceBandSplit::reset() noexcept
{
    for (auto& channel : lowPass)
        channel.fill (0.0);
}

void BalanceBandSplit::process (const float* const* channels, int numChannels, int numSamples,
                                std::array<double, numBands>& sums, double& total) noexcept
{
    sums.fill (0.0);
    total = 0.0;
    const auto& c = coefficients;
    if (numChannels >= 2)
    {
        splitStereo (channels[0], channels[1], numSamples, c, lowPass[0], lowPass[1], sums, total);
        return;
    }

    const float* data = channels[0];
    auto& state = lowPass[0];
    double l100 = state[0], l220 = state[1], l500 = state[2], l1500 = state[3], l3000 = state[4], l7000 = state[5];
    double keep[numSplits];
    for (size_t k = 0; k < (size_t) numSplits; ++k)
        keep[k] = 1.0 - c[k];

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = (double) data[i];
        l100 = keep[0] * l100 + c[0] * x;
        l220 = keep[1] * l220 + c[1] * x;
        l500 = keep[2] * l500 + c[2] * x;
        l1500 = keep[3] * l1500 + c[3] * x;
        l3000 = keep[4] * l3000 + c[4] * x;
        l7000 = keep[5] * l7000 + c[5] * x;

        sums[weight] += l100 * l100;
        sums[punch] += (l220 - l100) * (l220 - l100);
        sums[body] += (l500 - l220) * (l500 - l220);
        sums[clarity] += (l1500 - l500) * (l1500 - l500);
        sums[definition] += (l3000 - l1500) * (l3000 - l1500);
        sums[presence] += (l7000 - l3000) * (l7000 - l3000);
        sums[air] += (x - l7000) * (x - l7000);
        total += x * x;
    }
    state = { l100, l220, l500, l1500, l3000, l7000 };
}

void BalanceMeter::prepare (double newSampleRate) noexcept
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;
    split.prepare (sampleRate);
    reset();
}

void BalanceMeter::reset() noexcept
{
    resetFully();
}

void BalanceMeter::clearMeasurement() noexcept
{
    split.reset();

    bandPower.fill (0.0);
    evidence = 0.0;
    silence = 0.0;
    lastReading = {};
}

void BalanceMeter::resetFully() noexcept
{
    clearMeasurement();
    rememberedShares.fill (-1.0);
}

BalanceResult BalanceMeter::process (const float* const* channels, int numChannels, int numSamples,
                                           const std::array<double, 7>& expectedShares) noexcept
{
    const bool validLayout = channels != nullptr && numChannels > 0 && numSamples > 0
                             && channels[0] != nullptr && (numChannels == 1 || channels[1] != nullptr);

    double sumExpected = 0.0;
    bool validShares = true;
    for (auto share : expectedShares)
    {
        validShares = validShares && isPositiveFinite (share);
        sumExpected += share;
    }

    if (! validLayout || ! validShares)
    {
        resetFully();
        return lastReading;
    }

    // A new target (profile or reference change) makes the gathered powers meaningless.
    std::array<double, numBands> shares {};
    bool sharesChanged = false;
    for (size_t b = 0; b < shares.size(); ++b)
    {
        shares[b] = expectedShares[b] / sumExpected;
        sharesChanged = sharesChanged || std::abs (shares[b] - rememberedShares[b]) > 1.0e-6;
    }

    if (sharesChanged)
    {
        clearMeasurement();
        rememberedShares = shares;
    }

    const int channelsUsed = std::min (numChannels, 2);
    std::array<double, numBands> sums {};
    double total = 0.0;
    split.process (channels, channelsUsed, numSamples, sums, total);

    // A float sample squared cannot overflow a double, so a non-finite total means a NaN or infinite
    // sample. The reset clears whatever the rest of the block already touched.
    if (! std::isfinite (total))
    {
        resetFully();
        return lastReading;
    }

    const double count = (double) channelsUsed * (double) numSamples;
    const double dt = (double) numSamples / sampleRate;

    if (std::sqrt (total / count) < silenceThreshold)
    {
        silence += dt;
        // Same rounding allowance as the evidence: 0.5 s of silence in blocks must count as 0.5 s.
        if (silence + 1.0e-9 >= silenceResetSeconds)
            clearMeasurement(); // the remembered shares stay: they are the current ones

        return lastReading;
    }

    silence = 0.0;
    evidence += dt;
    const double a = 1.0 - std::exp (-smoothingRate * dt);
    for (size_t b = 0; b < bandPower.size(); ++b)
        bandPower[b] += a * (sums[b] / count - bandPower[b]);

    const auto analysed = analyseShares (bandPower, shares);
    lastReading.score = analysed.score;
    lastReading.focusBand = analysed.focusBand;
    lastReading.focusDeviationDb = analysed.focusDeviationDb;
    lastReading.evidenceProgress = (float) std::min (evidence / evidenceSeconds, 1.0);
    lastReading.available = evidence + 1.0e-9 >= evidenceSeconds;
    return lastReading;
}

BalanceResult BalanceMeter::analyseShares (const std::array<double, 7>& bandPowers,
                                                 const std::array<double, 7>& expectedShares) noexcept
{
    BalanceResult result;
    double sumP = 0.0, sumX = 0.0;

    for (size_t b = 0; b < bandPowers.size(); ++b)
    {
        if (! std::isfinite (bandPowers[b]) || bandPowers[b] < 0.0 || ! isPositiveFinite (expectedShares[b]))
            return result;

        sumP += bandPowers[b];
        sumX += expectedShares[b];
    }

    if (sumP <= 1.0e-18 || sumX <= 0.0)
        return result;

    double weightedExcess = 0.0, weightSum = 0.0, maxExcess = 0.0;
    for (size_t b = 0; b < bandPowers.size(); ++b)
    {
        const double measured = std::max (bandPowers[b] / sumP, 1.0e-12);
        const double expected = expectedShares[b] / sumX;
        const double deviation = 10.0 * std::log10 (measured / expected);
        const double excess = std::max (std::abs (deviation) - toleranceDb[b] - 1.0e-6, 0.0);
        const double w = std::sqrt (expected);

        // Strictly greater: on equal excess the lower band stays the focus.
        if (excess > maxExcess)
        {
            maxExcess = excess;
            result.focusBand = (int) b;
            result.focusDeviationDb = (float) deviation;
        }

        weightedExcess += w * excess;
        weightSum += w;
    }

    const double meanExcess = weightedExcess / weightSum;
    result.score = (float) std::clamp (1.0 - (0.25 * maxExcess + 0.75 * meanExcess) / 10.0, 0.0, 1.0);
    return result;
}

int BalanceMeter::focusHint (const BalanceResult& reading) noexcept
{
    if (reading.focusBand < 0)
        return 0;

    return reading.focusDeviationDb >= 0.0f ? reading.focusBand + 1 : -(reading.focusBand + 1);
}
} // namespace solmere::master
