/*
 * Turns per-band dimension readings, where 0.5 is balanced, into automatic EQ targets and a
 * balance score. eqCorrectionDb and eqFrequencyTarget handle one band from the tonal profile and
 * the learn goal, and computeEqTargets runs both over every band. The edge helpers turn sub and
 * top shares into cut targets. eqBalanceScore and eqSuggestedBand read the same dimensions back to
 * grade the result.
 */
#include "eq/CorrectionTargets.h"

#include "core/BandModel.h"
#include "core/DspMath.h"

#include <cmath>

namespace solmere::eq
{
namespace
{
    // Deviations up to this get no correction; the correction then fades in over the next 0.035
    // and is fully on at 0.07.
    constexpr float deadZone = 0.035f;
}

float eqCorrectionDb (float dimension, const TonalProfile& profile, int band) noexcept
{
    if (! std::isfinite (dimension))
        return 0.0f;

    const auto k = (size_t) band;
    // Negative values count as 0 and values above 1 count as 1, so deviation stays in -0.5..0.5. A
    // dimension of 0.8 gives 0.3, and with strength 0.39 the raw correction is 0.3 × -18 × 0.39 ≈
    // -2.1 dB.
    const float deviation = dimension < 0.0f ? -0.5f : std::min (dimension, 1.0f) - 0.5f;
    const float raw = deviation * -18.0f * profile.strength[k];

    // A bias against the direction of the correction only whispers.
    float bias = profile.biasDb[k];
    if ((raw < -0.05f && bias > 0.0f) || (raw > 0.05f && bias < 0.0f))
        bias *= 0.25f;

    const float e = std::clamp ((std::abs (deviation) - deadZone) / deadZone, 0.0f, 1.0f);
    // This is a smoothstep of e: a deviation of 0.0525 gives e = 0.5 and a weight of 0.5.
    const float weight = e * e * (3.0f - 2.0f * e);
    const float limit = profile.maxCorrectionDb[k];
    // std::clamp needs a non-negative maxCorrectionDb here.
    return std::clamp (weight * (raw + bias), -limit, limit);
}

float eqFrequencyTarget (float dimension, const LearnProfile& goal, int band, float reachStart, float reachScale) noexcept
{
    const float deviation = std::abs (dimension - 0.5f);
    // The test is written negated so that a NaN dimension also lands on 0.5.
    if (! (deviation >= deadZone))
        return 0.5f;
    const auto k = (size_t) band;
    const float aim = dimension > 0.5f ? goal.cutFrequencyNorm[k] : goal.boostFrequencyNorm[k];
    const float reach = std::clamp ((deviation - reachStart) / reachScale, 0.0f, 1.0f);
    // The step toward aim scales from 0.45 up to 0.9, so the target never reaches aim. For band 0
    // at dimension 0.8 with aim 0.28 and full reach, the result is 0.5 + 0.9 × (0.28 − 0.5) =
    // 0.302.
    return clamp01 (0.5f + (0.45f + 0.45f * reach) * (aim - 0.5f));
}

void computeEqTargets (const float* dimensions, const TonalProfile& profile, const LearnProfile& goal,
                       float* amounts, float* frequencies) noexcept
{
    for (int k = 0; k < numBands; ++k)
    {
        const auto bk = (size_t) k;
        // 18 dB spans the whole 0..1 amount, so -2.1 dB becomes about 0.383 before the band's
        // limits apply.
        amounts[k] = std::clamp (0.5f + eqCorrectionDb (dimensions[k], profile, k) / 18.0f,
                                 eqAmountTargetMinimum[bk], eqAmountTargetMaximum[bk]);
        frequencies[k] = eqFrequencyTarget (dimensions[k], goal, k, 0.015f, 0.2f);
    }
}

EdgeLimits eqEdgeLimits (int goal, int effectiveContext) noexcept
{
    if (goal >= 0 && goal < numEqLearnProfiles)
    {
        const auto& row = eqLearnProfiles[(size_t) goal];
        return { row.lowCutSubShareThreshold, row.lowCutMaxNorm, row.highCutMaxNorm };
    }
    // Bass lives below 30 Hz more than anything else: its low cut starts later.
    EdgeLimits limits;
    limits.lowCutSubShareThreshold = effectiveContext == contextBass ? 0.04f : 0.018f;
    return limits;
}

float eqLowCutTarget (float subShare, const EdgeLimits& limits) noexcept
{
    const float threshold = limits.lowCutSubShareThreshold;
    // With threshold 0.018 and a sub share of 0.06, the target is 0.042 / 0.085 × 0.48 ≈ 0.237.
    return subShare > threshold ? std::clamp ((subShare - threshold) / 0.085f * 0.48f, 0.0f, limits.lowCutMaxNorm) : 0.0f;
}

float eqHighCutTarget (float topShare, const EdgeLimits& limits) noexcept
{
    // The top threshold is fixed at 0.012; only the maximum comes from limits.
    return topShare > 0.012f ? std::clamp ((topShare - 0.012f) / 0.065f * 0.46f, 0.0f, limits.highCutMaxNorm) : 0.0f;
}

float eqBalanceScore (const BandBalance* perBand, float signalRms) noexcept
{
    float weightSum = 0.0f, needSum = 0.0f, mismatchSum = 0.0f;
    for (int k = 0; k < numBands; ++k)
    {
        const auto& band = perBand[k];
        const float need = std::clamp ((std::abs (band.dimension - 0.5f) - 0.015f) / 0.22f, 0.0f, 1.0f);
        const float amountOff = std::min (1.0f, std::abs (band.amountTarget - band.amount) / 0.16f);
        const float frequencyOff = std::min (1.0f, std::abs (band.frequencyTarget - band.frequency) / 0.34f);
        const float w = 0.7f + 0.85f * need;
        weightSum += w;
        needSum += w * need;
        mismatchSum += w * (0.78f * amountOff + 0.22f * frequencyOff);
    }
    // The 1.18 divisor keeps p below about 0.85 even when every band needs full correction.
    const float p = needSum / std::max (1.18f * weightSum, 0.001f);
    const float q = mismatchSum / std::max (weightSum, 0.001f);
    const float level = std::clamp ((signalRms - 0.006f) / 0.018f, 0.0f, 1.0f);
    // A perfect match (q = 0, p = 0) at full level scores 1. Level rises from 0 at an RMS of 0.006
    // to 1 at 0.024.
    const float score = level * (0.76f * (1.0f - clamp01 (q)) + 0.18f * (1.0f - clamp01 (p)) + 0.06f);
    return score > 0.985f ? 1.0f : clamp01 (score);
}

int eqSuggestedBand (const float* dimensions) noexcept
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int k = 0; k < numBands; ++k)
    {
        const float distance = std::abs (dimensions[k] - 0.5f);
        // The strict comparison keeps the first band on ties, and a NaN reading never wins.
        if (distance > bestDistance)
        {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}
} // namespace solmere::eq
