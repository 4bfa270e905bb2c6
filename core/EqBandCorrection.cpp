/*
 * Computes, once per block, the automatic movement of each EQ band that the user has not taken,
 * and writes the result into EqOverrides as held values. Follow eases toward the targets with one
 * fixed time constant. Learn moves its own per-band state, at a speed chosen from how far that
 * state is from the targets. Under Hold the band's snapshot replaces whatever was computed. The
 * Learn state lives only here and is reseeded from the band's present values on a restart.
 */
#include "core/EqBandCorrection.h"

#include "core/DspMath.h"
#include "core/ParameterReads.h"

namespace solmere
{
float learnBandTimeConstant (bool restart, float distance) noexcept
{
    // The distance is the larger of amount/0.2 and frequency/0.32, capped at 1. For example, 0.3
    // is above 0.14 but not above 0.36, so it gets 2.4 s.
    if (restart || distance > 0.36f)
        return 0.82f;

    return distance > 0.14f ? 2.4f : 8.5f;
}

float correctionStrength (float dimension, float amountTarget, float frequencyTarget, float amount, float frequency) noexcept
{
    // Balance error beyond a 0.02 dead zone, reaching 1 at 0.22 off centre. For example, dimension
    // 0.62 gives (0.12 - 0.02) / 0.2 = 0.5.
    const float need = clamp01 ((std::abs (dimension - 0.5f) - 0.02f) / 0.2f);
    // An amount 0.09 from its target counts 0.5, as does a frequency 0.16 from its target.
    const float move = std::max (std::abs (amountTarget - amount) / 0.18f, std::abs (frequencyTarget - frequency) / 0.32f);
    return clamp01 (std::max (need, move));
}

void EqBandCorrection::reset() noexcept
{
    learnAmount.fill (0.5f);
    learnFrequency.fill (0.5f);
    for (int b = 0; b < numBands; ++b)
        setSnapshot (b, 0.5f, 0.5f);
}

void EqBandCorrection::setSnapshot (int band, float amount, float frequency) noexcept
{
    snapshotAmount[(size_t) band].store (amount);
    snapshotFrequency[(size_t) band].store (frequency);
}

void EqBandCorrection::step (CorrectionPhase phase, bool snapshotValid, const BandValues& amountTargets,
                             const BandValues& frequencyTargets, const BandValues& smoothedAmounts, float followSeconds,
                             int numSamples, double sampleRate, EqOverrides& eq) noexcept
{
    // Computed once per block, because every band follows with the same time constant.
    const float followFactor = blockSmoothing (followSeconds, numSamples, sampleRate);

    for (int b = 0; b < numBands; ++b)
    {
        const auto bi = (size_t) b;
        if (eq.isManual (b))
            continue;

        const bool held = eq.isHeld (b);
        // A held band continues from its held amount, so Follow starts from what the EQ actually
        // plays.
        const float currentAmount = held ? eq.getHeldAmount (b) : smoothedAmounts[bi];
        const float amountTarget = amountTargets[bi], frequencyTarget = frequencyTargets[bi];
        float amount, frequency;
        if (phase.follow)
        {
            const float currentFrequency = clamp01 (eq.effectiveFrequency (b));
            amount = currentAmount + followFactor * (amountTarget - currentAmount);
            frequency = currentFrequency + followFactor * (frequencyTarget - currentFrequency);
        }
        else
        {
            if (phase.restart)
            {
                learnAmount[bi] = currentAmount;
                // A restart seeds Learn from the band's present position; a band that is not held
                // starts its frequency at the centre, 0.5.
                learnFrequency[bi] = held ? eq.getHeldFrequency (b) : 0.5f;
            }
            // Example: amount target 0.7 against learn 0.6 gives 0.5, and frequency target 0.9
            // against 0.5 gives 1.25, capped to 1. That is above 0.36, so the fast 0.82 s applies.
            const float distance = std::min (1.0f, std::max (std::abs (amountTarget - learnAmount[bi]) / 0.2f,
                                                             std::abs (frequencyTarget - learnFrequency[bi]) / 0.32f));
            const float a = blockSmoothing (learnBandTimeConstant (phase.restart, distance), numSamples, sampleRate);
            learnAmount[bi] += a * (amountTarget - learnAmount[bi]);
            learnFrequency[bi] += a * (frequencyTarget - learnFrequency[bi]);
            amount = learnAmount[bi];
            frequency = learnFrequency[bi];
        }

        if (phase.hold)
        {
            // On the first Hold step without a valid snapshot, the band's present values are
            // captured. For a band that is not held, this is its amount parameter, or 0.5 when the
            // parameter is missing.
            if (! snapshotValid)
                setSnapshot (b, held ? eq.getHeldAmount (b) : readParameter (eq.getParameters().amount[bi], 0.5f),
                             clamp01 (eq.effectiveFrequency (b)));
            amount = snapshotAmount[bi].load();
            frequency = snapshotFrequency[bi].load();
        }

        // hold clamps both values to 0..1 and sets the held flag.
        eq.hold (b, amount, frequency);
    }
}
} // namespace solmere
