/*
 * Moves the editor's shown values toward the processor's readings once per timer tick. seed places
 * the flower, band amounts and score at the readings at once. follow then smooths each tick:
 * meters rise at once and fall a fixed step, the score's percent refreshes every 14th tick,
 * activity and signal fade ease in, and all seven bands' nodes ease toward targets. advanceClock
 * runs the ring phase, and stepShownRings decides when the drawn phase catches up.
 */
#include "eq/editor/DisplayState.h"

#include "core/ui/CompassDrawing.h"

#include "core/ui/MotionModels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace solmere::eq
{
void FlowerNode::set (float newGainDb, float newFrequency) noexcept
{
    valid = true;
    gainDb = juce::jlimit (-9.0f, 9.0f, newGainDb);
    frequency = std::min (newFrequency, 1.0f);
}

float amountToShownDb (float amount) noexcept
{
    return juce::jlimit (-9.0f, 9.0f, (juce::jlimit (0.0f, 1.0f, amount) - 0.5f) * 18.0f);
}

namespace
{
void smooth (float& x, float target, float c) noexcept { x += (target - x) * c; }

// Rises at once, falls at most a fixed step per tick.
void followPeak (float& shown, float now) noexcept
{
    // With shown at -10 dB, a reading of -20 gives -10.85 this tick, while a reading of -10.5
    // gives -10.5.
    shown = now < shown ? std::max (shown - DisplayState::meterFallDbPerTick, now) : now;
}
} // namespace

void DisplayState::seed (const Readings& r) noexcept
{
    for (size_t b = 0; b < 7; ++b)
    {
        const float a = juce::jlimit (0.0f, 1.0f, r.amount[b]);
        flowerTargets[b].set ((a - 0.5f) * 18.0f, r.frequency[b]);
        flowerNodes[b] = flowerTargets[b];
        shownBandAmount[b] = a;
    }
    shownScore = r.balanceScore;
    scorePercent = juce::roundToInt (100.0f * r.balanceScore);
    scoreTicks = 0;
}

void DisplayState::advanceClock (double now) noexcept
{
    visuals::stepRingPhase (ringPhase, ringTime, hasRingTime, now);
}

void DisplayState::stepShownRings (float radius) noexcept
{
    // A non-finite phase is replaced at once, so it is never kept as the drawn phase.
    if (! std::isfinite (ringPhase) || ! std::isfinite (shownRingPhase)
        || visuals::quietRingsMovement (shownRingPhase, ringPhase, radius) >= 0.1f)
        shownRingPhase = ringPhase;
}

void DisplayState::follow (const Readings& r) noexcept
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        followPeak (inputPeak[ch], r.inputPeakDb[ch]);
        followPeak (outputPeak[ch], r.outputPeakDb[ch]);
    }

    scoreMeasured = scoreMeasured || r.hasSignal();
    smooth (shownScore, r.balanceScore, scoreCoefficient);
    // The increment comes after the test, so the percent refreshes when the count was 13, once
    // every 14 ticks.
    if (scoreTicks++ >= scoreRefreshTicks - 1)
    {
        scoreTicks = 0;
        scorePercent = juce::roundToInt (100.0f * shownScore);
    }

    // An RMS of 0.0025 or less gives 0, 0.0575 or more gives 1, and 0.03 gives 0.5.
    const float x = juce::jlimit (0.0f, 1.0f, (r.signalRms - 0.0025f) / 0.055f);
    // The target rises faster than it falls, and activity trails the target by a further smoothing
    // step.
    smooth (activityTarget, x, x > activityTarget ? activityRiseCoefficient : activityFallCoefficient);
    smooth (activity, activityTarget, activityCoefficient);
    const float present = r.hasSignal() ? 1.0f : 0.0f;
    smooth (signalFade, present, present > signalFade ? activityRiseCoefficient : signalFadeFallCoefficient);

    for (size_t b = 0; b < 7; ++b)
    {
        flowerTargets[b].set (amountToShownDb (r.amount[b]), r.frequency[b]);
        auto& node = flowerNodes[b];
        node.valid = true;
        smooth (node.gainDb, flowerTargets[b].gainDb, flowerCoefficient);
        smooth (node.frequency, flowerTargets[b].frequency, flowerCoefficient);
        // Maps -9..9 dB back to 0..1: -9 dB gives 0, 0 dB gives 0.5 and 9 dB gives 1.
        const float level = node.gainDb < -9.0f ? 0.0f : juce::jlimit (0.0f, 1.0f, node.gainDb / 18.0f + 0.5f);
        smooth (shownBandAmount[b], level, bandAmountCoefficient);
    }
}

void DisplayState::setFlowerTarget (int band, float gainDb, float frequency) noexcept
{
    if (band >= 0 && band < 7)
        flowerTargets[(size_t) band].set (gainDb, frequency);
}
} // namespace solmere::eq
