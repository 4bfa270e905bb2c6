/*
 * Moves the editor's display values towards the processor's readings once per 30 Hz tick, mostly
 * through one-pole followers so that every shown number and phase eases rather than jumps.
 * stepClock must run first in a tick: it sets `now`, which advance then uses to time the wake and
 * current motion models. advance follows activity, score and bands, then picks the capture modes
 * from those readings, then follows the leading band, the meters and the phases. The free
 * functions turn the score into the shown percent and the hint text.
 */
#include "master/editor/DisplayState.h"

#include "core/ui/CompassDrawing.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace solmere::master
{
namespace
{
// One-pole coefficients per 30 Hz tick, c = 1 - exp(-1 / (30 tau)); the tau beside each.
constexpr float riseFast = 0.05880606f;    // 0.55 s
constexpr float fallSlow = 0.013792872f;   // 2.4 s
constexpr float activityRate = 0.04650307f; // 0.7 s
constexpr float fadeFall = 0.027395546f;   // 1.2 s
constexpr float scoreFastRate = 0.018348098f; // 1.8 s
constexpr float scoreSlowRate = 0.013792872f; // 2.4 s
constexpr float amountRate = 0.026314259f;    // 1.25 s
constexpr float frequencyRate = 0.022726297f; // 1.45 s
constexpr float targetRate = 0.016528547f;    // 2 s
constexpr float strengthRate = 0.015037298f;  // 2.2 s
constexpr float glowRate = 0.023528337f;      // 1.4 s
constexpr float glowDecay = 0.045f;

constexpr float signalRms = 0.006f; // the usable-block floor: below it the input counts as silent
constexpr float clippedPeak = 0.96f;
constexpr int dominantHold = 96;     // 3.2 s before another band may lead

void follow (float& x, float target, float c) noexcept
{
    // One step of a one-pole follower: from x = 0 towards 1 with riseFast, x becomes about 0.0588
    // after one tick.
    x += (target - x) * c;
}

float roundToTenth (double value) noexcept
{
    // std::round sends halves away from zero: -0.25 becomes -2.5, then -3, then -0.3.
    return (float) (std::round (value * 10.0) / 10.0);
}
} // namespace

int cappedScorePercent (float score, float currentScore) noexcept
{
    // The cap comes from the live reading, so a smoothed score can only show 100 when the current
    // score is 1.
    const int cap = currentScore >= 1.0f ? 100 : 99;
    // With the default rounding mode halves go to the even neighbour: a score of 0.125 gives 12.5,
    // which becomes 12.
    const double percent = std::nearbyint (100.0 * (double) score); // halves to even
    // A NaN or infinite score shows as 0.
    if (! std::isfinite (percent))
        return 0;
    return (int) std::min (percent, (double) cap);
}

juce::String balanceHintText (bool available, int scorePercent, int focusHint, const juce::String& profileName)
{
    if (! available)
        return "Play a few seconds to measure tonal balance against the selected profile.";
    if (scorePercent >= 97)
        return "Close to the selected profile. Trust your ears; 100% is not a quality grade.";

    static const char* const names[] = { "WEIGHT", "BODY", "CLARITY", "PRESENCE", "AIR", "PUNCH", "DEFINITION" };
    // The sign of focusHint picks high or low, and its magnitude picks the range: -3 gives
    // "CLARITY reads low", with a lift suggested.
    const int band = std::abs (focusHint);
    if (band < 1 || band > numBands)
        return "Compare the mix with the selected profile and check the most prominent tonal range.";

    const bool high = focusHint > 0;
    return juce::String (names[band - 1]) + " reads " + (high ? "high" : "low") + " against " + profileName
         + ". Check that range; try a subtle " + (high ? "cut" : "lift") + " and compare by ear.";
}

void DisplayState::seed (float limiterDriveDb, float limiterCeilingDb, float balanceScore)
{
    shownLift = limiterDriveDb;
    shownCeiling = limiterCeilingDb;
    scoreFast = scoreSlow = balanceScore;
    // The seed is also its own cap, so a seeded score below 1 never shows 100.
    scorePercent = cappedScorePercent (balanceScore, balanceScore);
    // The band followers start at mid-range. shownStrength is not seeded and keeps its zero start.
    shownAmount.fill (0.5f);
    shownFrequency.fill (0.5f);
    shownTargetAmount.fill (0.5f);
    shownTargetFrequency.fill (0.5f);
}

void DisplayState::stepClock (double time)
{
    now = time;
    visuals::stepRingPhase (ringPhase, ringTime, hasRingTime, now);
    // The rings breathe by 2 % of their radius over 24 s, a few hundredths of a pixel per tick: they
    // step to the new phase only once some ring would move by a sixth of a design unit (about a
    // tenth of a pixel at the start size), so the wide area they span is not repainted every tick.
    constexpr float compassRadius = 0.455f * 520.0f; // as drawCompass places it
    // A non-finite phase is taken at once, so shownRingPhase cannot stay stuck at NaN.
    if (! std::isfinite (ringPhase) || ! std::isfinite (shownRingPhase)
        || visuals::quietRingsMovement (shownRingPhase, ringPhase, compassRadius) >= 1.0f / 6.0f)
        shownRingPhase = ringPhase;
}

void DisplayState::advance (const TickReadings& in)
{
    const float r = in.monoRms;

    followActivity (r);
    followScore (in);

    std::array<visuals::WakeCaptureFeedback, numBands> feedback;
    followBands (in, feedback);

    const bool signal = r >= signalRms;
    const bool bypassed = in.bypassValue >= 0.5f;
    auto wakeMode = visuals::WakeCaptureMode::idle;
    // Correcting needs live signal that is not clipped, an enabled EQ and no bypass.
    if (in.correctEnabled && in.eqEnabled && signal && in.monoPeak <= clippedPeak && ! bypassed)
        wakeMode = visuals::WakeCaptureMode::correcting;
    // Held is checked after correcting, so a hold or EQ lock overrides it.
    if (in.correctEnabled && (in.held || in.eqLocked))
        wakeMode = visuals::WakeCaptureMode::held;

    responseVisibility.observe (feedback, in.lowCut, in.highCut, ! in.lowCutManual, ! in.highCutManual);

    if (std::isfinite (now))
    {
        // The first finite tick only records the time. The motion then advances by the seconds
        // between ticks.
        if (hasWakeTime)
            wakeMotion.advanceBy (now - wakeTime, feedback, wakeMode);
        wakeTime = now;
        hasWakeTime = true;
    }

    // The currents show Hold whatever "correct" says, and work only on live, unbypassed signal.
    auto currentMode = visuals::WakeCaptureMode::idle;
    if (in.held)
        currentMode = visuals::WakeCaptureMode::held;
    else if (signal && ! bypassed)
        currentMode = visuals::WakeCaptureMode::correcting;
    const double drive = visuals::largestCorrectionPull (feedback);
    if (std::isfinite (now))
        magneticMotion.update (currentMode, drive, now);

    followDominantBand (r);
    followMeters (in);
    // When the input is silent the strand gate is 0, so the strands turn at their base rate.
    advancePhases (in.compressorSpeed, r >= signalRms ? juce::jlimit (0.0f, 1.0f, dominantGlow) : 0.0f);
}

void DisplayState::advancePhases (float compressorSpeed, float strandGate)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    const auto wrap = [] (float& phase, float period)
    {
        // fmod keeps the sign of the phase, so a negative remainder gets one period added back.
        phase = std::fmod (phase, period);
        if (phase < 0.0f)
            phase += period;
    };

    // The petals and the ribbon move faster with a faster compressor.
    const float step = (0.014f * compressorSpeed + 0.01f) * 0.8f * 0.5f;
    flowTime += step;
    wrap (flowTime, flowPeriod);
    petalTurn += step * (0.025f + 0.018f * activity);
    wrap (petalTurn, twoPi);
    strandPhase += step * (0.18f + 0.18f * strandGate);
    wrap (strandPhase, twoPi);

    // The glow term is clamped, so the spin is between 0.0045 and 0.009 radians per tick.
    compassSpin += 0.5f * (0.009f + juce::jlimit (0.0f, 0.009f, 0.009f * dominantGlow));
    wrap (compassSpin, twoPi);
}

void DisplayState::followActivity (float r)
{
    // An RMS of 0.05 gives 0.4, and any RMS of 0.125 or more saturates at 1.
    const float x = juce::jlimit (0.0f, 1.0f, 8.0f * r);
    // The target rises fast and falls slowly, and activity then smooths that target again.
    follow (activityTarget, x, x > activityTarget ? riseFast : fallSlow);
    follow (activity, activityTarget, activityRate);
    const float present = r >= signalRms ? 1.0f : 0.0f;
    follow (signalFade, present, present > signalFade ? riseFast : fadeFall);
}

void DisplayState::followScore (const TickReadings& in)
{
    const float s = in.score;
    if (in.scoreAvailable)
    {
        if (scoreWasAvailable)
        {
            follow (scoreFast, s, scoreFastRate);
            follow (scoreSlow, s, scoreSlowRate);
        }
        else
        {
            // The first reading shows at once rather than climbing from the seed.
            scoreFast = scoreSlow = s;
            // The percent resets with the first reading, so the label never shows the seeded value
            // once a measurement exists.
            scorePercent = cappedScorePercent (s, s);
            scoreTicks = 0;
        }
    }
    scoreWasAvailable = in.scoreAvailable;

    // The post-increment makes this fire on every 14th tick. The shown percent is then taken from
    // the slow follower and capped by the live reading.
    if (scoreTicks++ > 12)
    {
        scoreTicks = 0;
        scorePercent = cappedScorePercent (scoreSlow, s);
    }

    const auto hint = balanceHintText (in.scoreAvailable, scorePercent, in.focusHint, in.profileName);
    // The flag is set on every tick, so it stays true for exactly one tick after a change.
    hintChangedOnLastTick = hint != balanceHint;
    if (hintChangedOnLastTick)
        balanceHint = hint;
}

juce::String DisplayState::scoreLabelText() const
{
    return scoreWasAvailable ? "Tonal balance score: " + juce::String (scorePercent) + " percent"
                              : juce::String ("Tonal balance score: not yet measured");
}

void DisplayState::followBands (const TickReadings& in, std::array<visuals::WakeCaptureFeedback, numBands>& feedback)
{
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto& band = in.bands[b];
        auto& f = feedback[b];
        f.amount = band.amount;
        f.targetAmount = band.targetAmount;
        f.frequency = band.frequency;
        f.targetFrequency = band.targetFrequency;
        // A band counts as automatic only when it is neither manual nor held by the mouse.
        f.automatic = ! band.manual && ! band.heldByMouse;

        follow (shownAmount[b], band.amount, amountRate);
        follow (shownFrequency[b], band.frequency, frequencyRate);
        follow (shownTargetAmount[b], band.targetAmount, targetRate);
        follow (shownTargetFrequency[b], band.targetFrequency, targetRate);
        follow (shownStrength[b], band.strength, strengthRate);
    }
}

void DisplayState::followDominantBand (float r)
{
    if (r >= signalRms)
    {
        // Band 0 competes only with a positive strength; ties go to the lowest index.
        float strongest = std::max (shownStrength[0], 0.0f);
        // If band 0 is not positive, the current leader stays the candidate at strength 0. If no
        // band is positive, the 0.055 threshold then rejects the change.
        int candidate = shownStrength[0] > 0.0f ? 0 : dominantBand;
        for (int b = 1; b < numBands; ++b)
            if (shownStrength[(size_t) b] > strongest)
            {
                strongest = shownStrength[(size_t) b];
                candidate = b;
            }

        // Once the hold has run out, any band above 0.055 leads. During the hold, a band must beat
        // the glow by 0.12 to take over.
        if (strongest > 0.055f && (dominantHoldTicks < 1 || strongest > dominantGlow + 0.12f))
        {
            dominantBand = candidate;
            dominantHoldTicks = dominantHold;
        }
        else if (dominantHoldTicks > 0)
        {
            --dominantHoldTicks;
        }
        follow (dominantGlow, strongest, glowRate);
    }
    else
    {
        // Silent ticks neither count down the hold nor change the leader. They only fade the glow.
        follow (dominantGlow, 0.0f, glowDecay);
    }
}

void DisplayState::followMeters (const TickReadings& in)
{
    // Peaks rise at once and fall at most 0.18 dB a tick (5.4 dB/s).
    const auto peak = [] (float& level, float reading) { level = reading < level ? std::max (level - 0.18f, reading) : reading; };
    for (size_t ch = 0; ch < 2; ++ch)
    {
        peak (inputPeak[ch], in.inputPeakDb[ch]);
        peak (outputPeak[ch], in.outputPeakDb[ch]);
    }
    // Gain reduction is followed faster when it rises than when it falls, for both compressor and
    // limiter.
    follow (compressorReduction, in.compressorReductionDb, in.compressorReductionDb > compressorReduction ? 0.36f : 0.08f);
    follow (limiterReduction, in.limiterReductionDb, in.limiterReductionDb > limiterReduction ? 0.34f : 0.06f);

    // Fires on every 18th tick, about 0.6 s at 30 Hz, so the loudness and peak readouts change
    // slowly enough to read.
    if (loudnessTicks++ >= 17)
    {
        loudnessTicks = 0;
        shownLoudness = in.integratedLufs;
        shownOutputPeak = std::max (outputPeak[0], outputPeak[1]);
    }
}

void DisplayState::refreshRoundedReadouts (double liftDb, double ceilingDb)
{
    // Fires on every 12th call, with the counter reset to 0 each time.
    if (roundingTicks++ >= 11)
    {
        roundingTicks = 0;
        shownLift = roundToTenth (liftDb);
        shownCeiling = roundToTenth (ceilingDb);
    }
}
} // namespace solmere::master
