/*
 * Averages twelve per-block measurements over one Learn passage, weighting each block by its
 * energy, and turns the averages into a learned profile that the correction stages blend with live
 * readings. The call order is begin, then addBlock for each usable block until it returns true (or
 * canClose allows an early close), then finish. addBlock and finish share the sums, weight and
 * seconds accumulators, and finish calls begin so the next passage starts empty.
 * makeLearnedProfile maps the passage means to a profile, and the three correction functions read
 * that profile back.
 */
#include "master/correction/LearnCapture.h"

#include "master/correction/AutomaticTargets.h"

#include <algorithm>
#include <juce_core/juce_core.h>

namespace solmere::master
{
namespace
{
constexpr size_t numSums = 12;

// The order here fixes the indices finish reads back: 0 to 6 are the band shares, 7 crest, 8 RMS,
// 9 transient, 10 side-to-mid and 11 correlation.
std::array<float, numSums> flatten (const PassageValues& v) noexcept
{
    return { v.shares[0], v.shares[1], v.shares[2], v.shares[3], v.shares[4], v.shares[5], v.shares[6],
             v.crestDb, v.rmsDb, v.transient, v.sideToMid, v.correlation };
}
} // namespace

void LearnCapture::begin() noexcept
{
    sums.fill (0.0);
    weight = 0.0;
    seconds = 0.0;
    progress = 0.0f;
}

bool LearnCapture::addBlock (const PassageValues& block, float monoRms, int numSamples, double sampleRate,
                             float passageLengthSeconds) noexcept
{
    jassert (passageLengthSeconds > 0.0f);

    // An empty block counts as one sample and a rate below 1 counts as 1, so time always advances.
    // For example, 512 samples at 48 kHz is about 0.01067 s.
    const double blockSeconds = (double) std::max (numSamples, 1) / std::max (sampleRate, 1.0);
    // Louder passages count more: the weight is the block's energy.
    const double blockWeight = std::max ((double) monoRms * (double) monoRms, 1.0e-7) * blockSeconds;

    // The floor of 1e-7 keeps near-silent blocks from adding zero weight. For example, monoRms 0.1
    // over 0.01067 s weighs about 1.07e-4.
    const auto values = flatten (block);
    for (size_t i = 0; i < numSums; ++i)
        sums[i] += blockWeight * (double) values[i];

    weight += blockWeight;
    seconds += blockSeconds;

    const double length = (double) passageLengthSeconds;
    progress = (float) std::clamp (seconds / length, 0.0, 1.0);
    // Progress is clamped to 1, but the return value tests the unclamped seconds, so it stays true
    // on any later block too.
    return seconds + timeTolerance >= length;
}

bool LearnCapture::finish() noexcept
{
    // The negated test also rejects a NaN weight; in that case the previous means are left
    // unchanged.
    if (! (weight > 0.0))
        return false;

    std::array<float, numSums> m {};
    for (size_t i = 0; i < numSums; ++i)
        m[i] = (float) (sums[i] / weight);

    for (size_t b = 0; b < (size_t) numBands; ++b)
        means.shares[b] = m[b];

    means.crestDb = m[7];
    means.rmsDb = m[8];
    means.transient = m[9];
    means.sideToMid = m[10];
    means.correlation = m[11];

    // begin zeroes progress, so progress is set to 1 afterwards to show the passage is complete.
    begin();
    progress = 1.0f;
    return true;
}

LearnedProfile makeLearnedProfile (const PassageValues& means, const BandValues& expectedShares) noexcept
{
    LearnedProfile learned;
    // For example, a mean share of 0.25 against an expected 0.20 gives 0.05 * 2.2 + 0.5 = 0.61.
    // Any difference beyond about ±0.227 clamps to 0 or 1.
    learned.present = true;

    // The same mapping the live analysis uses: each 0.1 of share above target moves 0.22 towards 1.
    for (size_t b = 0; b < (size_t) numBands; ++b)
        learned.dimensions[b] = std::clamp ((means.shares[b] - expectedShares[b]) * 2.2f + 0.5f, 0.0f, 1.0f);

    learned.dynamics = { means.crestDb, means.rmsDb, means.transient };
    learned.stereo = { means.sideToMid, means.correlation };
    learned.dynamicsClass = chooseDynamicsProfile (learned.dynamics);
    return learned;
}

void correctionDimensions (const float* live, const LearnedProfile& learned, bool follow, float followBlend, float* out) noexcept
{
    jassert (live != nullptr && out != nullptr);

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        // Without a profile the live values pass through; with one, follow decides between learned
        // only and the linear blend.
        if (! learned.present)
            out[b] = live[b];
        else if (! follow)
            out[b] = learned.dimensions[b];
        else
            out[b] = (1.0f - followBlend) * learned.dimensions[b] + followBlend * live[b];
    }
}

std::array<float, 3> correctionDynamics (const std::array<float, 3>& live, const LearnedProfile& learned,
                                          bool follow, float followBlend) noexcept
{
    if (! learned.present)
        return live;

    // For example, followBlend 0 gives 0.15 (clamped up from 0.12), 0.1 gives 0.22, and 0.5 gives
    // 0.38 (clamped down from 0.62). Learn without follow uses the learned dynamics alone.
    const float w = follow ? std::clamp (followBlend + 0.12f, 0.15f, 0.38f) : 0.0f; // weight of the live measurement
    std::array<float, 3> blended {};
    for (size_t i = 0; i < blended.size(); ++i)
        blended[i] = (1.0f - w) * learned.dynamics[i] + w * live[i];

    return blended;
}

float correctionStereoTarget (float sideToMid, float correlation, const LearnedProfile& learned,
                              bool follow, float followBlend) noexcept
{
    const float live = computeStereoTarget (sideToMid, correlation);
    if (! learned.present)
        return live;

    const float fromLearned = computeStereoTarget (learned.stereo[0], learned.stereo[1]);
    // Both images first go through computeStereoTarget, so the blend is of targets rather than raw
    // measurements. For example, followBlend 0.3 gives 0.38, clamped to 0.34.
    const float b = follow ? std::clamp (followBlend + 0.08f, 0.12f, 0.34f) : 0.0f;
    return b * live + (1.0f - b) * fromLearned;
}
} // namespace solmere::master
