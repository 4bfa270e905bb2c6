/*
 * Checks the editor's display state tick by tick on simulated time. Each test sets readings, steps
 * the clock and advances the state through a small ticker, then compares the smoothed, held or
 * stepped fields with values worked out again from fixed per-tick coefficients. Smoothers are
 * checked as one-pole steps toward their targets and meters as instant rises with fixed-rate
 * falls. Slow readouts and the score are checked as counters that refresh on set ticks, and ring
 * and wake motion as clock-driven phases that skip the first tick and long gaps. Two tests call
 * advancePhases directly to show the phases stay wrapped and still move after a week of ticks.
 */
#include "master/editor/DisplayState.h"

#include "core/ui/CompassDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace solmere::master;

using solmere::master::DisplayState;
using solmere::master::TickReadings;

namespace
{
/** A display state ticked at 30 Hz on simulated time. */
struct Ticker
{
    DisplayState state;
    TickReadings readings;
    // Simulated seconds. tick adds dt to it before each stepClock call, so the state sees a clock
    // that advances by exactly dt per tick.
    double now = 100.0;

    Ticker()
    {
        // The first seeded value is the shown lift that SlowReadoutsRefreshOnTheirOwnCounts
        // expects to survive its first eleven refreshes.
        state.seed (2.0f, -1.0f, 0.0f);
        // The hint texts name this profile, as in "CLARITY reads low against BALANCED".
        readings.profileName = "BALANCED";
    }

    // The default dt is one frame at 30 Hz. A larger dt stands for a stalled thread, as in
    // FirstTickAdvancesNeitherRingsNorWake.
    void tick (double dt = 1.0 / 30.0)
    {
        now += dt;
        // The clock is stepped before the readings are applied on every tick. The first tick and a
        // 0.4 s gap are shown to move neither the rings nor the wake.
        state.stepClock (now);
        state.advance (readings);
    }
};
} // namespace

// Each smoothed field is a one-pole follower. Every tick it covers the fraction c of the distance
// left to its target, and five ticks of each are compared to 1e-6.
TEST (MasterDisplayTick, SmoothersUseTheirDocumentedCoefficients)
{
    // start is the value the shown field holds before the first tick, target is where the reading
    // pulls it, and c is the fraction covered per tick.
    struct Case
    {
        const char* name;
        std::function<void (TickReadings&)> setTarget;
        std::function<float (const DisplayState&)> shown;
        float start, target, c;
    };
    const Case cases[] = {
        { "shownAmount", [] (auto& r) { r.bands[3].amount = 1.0f; }, [] (auto& s) { return s.shownAmount[3]; }, 0.5f, 1.0f, 0.026314259f },
        { "shownFrequency", [] (auto& r) { r.bands[3].frequency = 0.0f; }, [] (auto& s) { return s.shownFrequency[3]; }, 0.5f, 0.0f, 0.022726297f },
        { "shownTargetAmount", [] (auto& r) { r.bands[0].targetAmount = 0.9f; }, [] (auto& s) { return s.shownTargetAmount[0]; }, 0.5f, 0.9f, 0.016528547f },
        { "shownTargetFrequency", [] (auto& r) { r.bands[6].targetFrequency = 0.1f; }, [] (auto& s) { return s.shownTargetFrequency[6]; }, 0.5f, 0.1f, 0.016528547f },
        { "shownStrength", [] (auto& r) { r.bands[2].strength = 1.0f; }, [] (auto& s) { return s.shownStrength[2]; }, 0.0f, 1.0f, 0.015037298f },
        { "compressor rising", [] (auto& r) { r.compressorReductionDb = 6.0f; }, [] (auto& s) { return s.compressorReduction; }, 0.0f, 6.0f, 0.36f },
        { "limiter rising", [] (auto& r) { r.limiterReductionDb = 3.0f; }, [] (auto& s) { return s.limiterReduction; }, 0.0f, 3.0f, 0.34f },
        { "signal fade rising", [] (auto& r) { r.monoRms = 0.1f; }, [] (auto& s) { return s.signalFade; }, 0.0f, 1.0f, 0.05880606f },
    };
    for (const auto& c : cases)
    {
        // A fresh ticker per case, so each field starts from its untouched value and no case leaks
        // into the next.
        Ticker t;
        c.setTarget (t.readings);
        float expected = c.start;
        for (int i = 0; i < 5; ++i)
        {
            t.tick();
            // The same step the display should take. For example, shownAmount goes from 0.5 toward
            // 1.0 at 0.026314259 and reaches about 0.513157 after the first tick.
            expected += (c.target - expected) * c.c;
            // ASSERT stops this case at the first tick that drifts, and the message names the
            // field and the tick.
            ASSERT_NEAR (c.shown (t.state), expected, 1e-6f) << c.name << " tick " << i;
        }
    }
}

// Activity follows a fast target that itself follows the signal. The target rises with one
// coefficient and falls with a smaller one, and signal fade falls more slowly than it rises.
TEST (MasterDisplayTick, ActivityRisesThroughItsFastTargetAndFallsSlowly)
{
    Ticker t;
    t.readings.monoRms = 0.05f; // 8 r = 0.4
    t.tick();
    // From zero, the fast target moves 0.05880606 of the way to 0.4, which is about 0.02352. In
    // the same tick, activity moves 0.04650307 of the way to that new target, which is about
    // 0.00109.
    const float target = 0.4f * 0.05880606f;
    EXPECT_NEAR (t.state.activityTarget, target, 1e-7f);
    EXPECT_NEAR (t.state.activity, target * 0.04650307f, 1e-7f);

    t.readings.monoRms = 0.0f;
    const float before = t.state.activityTarget;
    t.tick();
    // With the signal gone, the target falls by 0.013792872 of itself per tick, well below the
    // 0.05880606 it rose with.
    EXPECT_NEAR (t.state.activityTarget, before - before * 0.013792872f, 1e-7f);
    const float fade = t.state.signalFade;
    t.tick();
    // Signal fade falls by 0.027395546 of itself per tick, against the 0.05880606 it rises with.
    EXPECT_NEAR (t.state.signalFade, fade - fade * 0.027395546f, 1e-7f);
}

// Peak meters jump to any higher reading at once. When the reading drops they fall a fixed 0.18 dB
// per tick until they reach it.
TEST (MasterDisplayTick, MetersRiseAtOnceAndFallPointOneEightDecibelsATick)
{
    Ticker t;
    t.readings.inputPeakDb = { -6.0f, -3.0f };
    t.readings.outputPeakDb = { -1.0f, -2.0f };
    // One tick is enough for a rise. Both channels of both meters take their readings directly.
    t.tick();
    EXPECT_FLOAT_EQ (t.state.inputPeak[0], -6.0f);
    EXPECT_FLOAT_EQ (t.state.outputPeak[1], -2.0f);

    t.readings.inputPeakDb = { -100.0f, -100.0f };
    t.readings.outputPeakDb = { -100.0f, -3.0f };
    // With the readings at -100 dB, each tick lowers the meter by 0.18 dB. For example, -6 dB
    // becomes -7.8 dB after ten ticks.
    for (int i = 1; i <= 10; ++i)
    {
        t.tick();
        ASSERT_NEAR (t.state.inputPeak[0], -6.0f - 0.18f * (float) i, 1e-4f);
        ASSERT_NEAR (t.state.outputPeak[0], -1.0f - 0.18f * (float) i, 1e-4f);
    }
    // A fall that reaches the reading stops there.
    EXPECT_FLOAT_EQ (t.state.outputPeak[1], -3.0f);

    // The gain-reduction readouts fall with their slow coefficients.
    t.readings.compressorReductionDb = 10.0f;
    // One tick toward 10 dB leaves the readout partway up, at 0.36 of the way as in the first
    // test, which is 3.6 dB.
    t.tick();
    const float held = t.state.compressorReduction;
    t.readings.compressorReductionDb = 0.0f;
    t.tick();
    // A zero reading pulls the readout down by 0.08 of itself per tick, so 3.6 dB becomes about
    // 3.312 dB: slower than the 0.36 rise.
    EXPECT_NEAR (t.state.compressorReduction, held - held * 0.08f, 1e-5f);
}

// The percentage is rounded, except that a score just below one shows 99 rather than 100. Only the
// 1.0 case here reads 100.
TEST (MasterDisplayTick, ScorePercentageIsCappedShortOfOne)
{
    struct Case { float score; int percent; };
    // The cases pin the edges: 0.996 gives 99, 1.0 gives 100, and 0.125 and 0.135 give 12 and 14.
    for (const auto& c : { Case { 0.996f, 99 }, Case { 1.0f, 100 }, Case { 0.5f, 50 }, Case { 0.125f, 12 }, Case { 0.135f, 14 } })
        EXPECT_EQ (solmere::master::cappedScorePercent (c.score, c.score), c.percent) << c.score;
    // A NaN score shows 0 rather than an undefined figure.
    EXPECT_EQ (solmere::master::cappedScorePercent (std::nanf (""), 0.0f), 0);
}

// The label reports "not yet measured" until a score is available. The first score is shown at
// once, and later changes appear only on the refresh count, taken from the slow smoother.
TEST (MasterDisplayTick, FirstAvailableScoreShowsAtOnceThenFollowsTheSlowSmoother)
{
    Ticker t;
    t.readings.scoreAvailable = false;
    t.tick();
    EXPECT_EQ (t.state.scoreLabelText(), "Tonal balance score: not yet measured");

    t.readings.scoreAvailable = true;
    t.readings.score = 0.996f;
    t.tick();
    // The first available score is copied into both smoothers directly, with no smoothing step, so
    // the label shows it on that same tick.
    EXPECT_FLOAT_EQ (t.state.scoreFast, 0.996f);
    EXPECT_FLOAT_EQ (t.state.scoreSlow, 0.996f);
    EXPECT_EQ (t.state.scorePercent, 99);
    EXPECT_EQ (t.state.scoreLabelText(), "Tonal balance score: 99 percent");

    // Then the shown figure changes only every 14th tick (the jump's tick counted the first), from
    // the slow smoother.
    t.readings.score = 0.5f;
    // Records the loop ticks on which the shown percentage changes.
    std::vector<int> refreshes;
    int shown = t.state.scorePercent;
    for (int i = 1; i <= 27; ++i)
    {
        t.tick();
        if (t.state.scorePercent != shown)
        {
            // Only a change is recorded. A refresh that lands on an unchanged percentage would not
            // appear here.
            refreshes.push_back (i);
            shown = t.state.scorePercent;
            // The shown figure is the capped percentage of scoreSlow, with 0.5 as the second
            // argument.
            EXPECT_EQ (shown, solmere::master::cappedScorePercent (t.state.scoreSlow, 0.5f));
        }
    }
    // The jump's tick counts as the first of a 14-tick cycle, so the first refresh falls on this
    // loop's 13th tick and the next one 14 ticks later, on the 27th.
    EXPECT_EQ (refreshes, (std::vector<int> { 13, 27 }));
}

// The hint text depends on whether a score exists, how close it is and the focus hint. It is
// published only when it changes.
TEST (MasterDisplayTick, HintFollowsTheReading)
{
    // The cases show focus hint -3 naming CLARITY as low and 5 naming AIR as high. 0 and 8 fall
    // back to the general advice, and a 0.98 score wins over the hint.
    struct Case { bool available; float score; int hint; const char* text; };
    const Case cases[] = {
        { false, 0.0f, -3, "Play a few seconds to measure tonal balance against the selected profile." },
        { true, 0.98f, -3, "Close to the selected profile. Trust your ears; 100% is not a quality grade." },
        { true, 0.6f, -3, "CLARITY reads low against BALANCED. Check that range; try a subtle lift and compare by ear." },
        { true, 0.6f, 5, "AIR reads high against BALANCED. Check that range; try a subtle cut and compare by ear." },
        { true, 0.6f, 0, "Compare the mix with the selected profile and check the most prominent tonal range." },
        { true, 0.6f, 8, "Compare the mix with the selected profile and check the most prominent tonal range." },
    };
    for (const auto& c : cases)
    {
        Ticker t;
        t.readings.scoreAvailable = c.available;
        t.readings.score = c.score;
        t.readings.focusHint = c.hint;
        t.tick();
        EXPECT_EQ (t.state.balanceHint, juce::String (c.text)) << c.hint;
        // The first tick always produces a hint that differs from the empty starting one, so it
        // reports a change.
        EXPECT_TRUE (t.state.hintChanged());
        t.tick();
        EXPECT_FALSE (t.state.hintChanged()) << "an unchanged hint is not published again";
    }
}

// Ring phase and wake motion are driven by the clock. Neither moves on the first tick or across a
// long gap, and both move on an ordinary 1/30 s tick.
TEST (MasterDisplayTick, FirstTickAdvancesNeitherRingsNorWake)
{
    // Learn correcting on live signal, with the presence band pulled outwards.
    Ticker t;
    t.readings.monoRms = 0.1f;
    t.readings.monoPeak = 0.5f;
    t.readings.correctEnabled = true;
    t.readings.bands[solmere::presence].targetAmount = 0.52f;
    // A reference into the state, so later reads see the live shiftX of the presence arc after
    // each tick.
    const auto& arc = t.state.wakeMotion.output[solmere::presence];
    t.tick();
    EXPECT_EQ (t.state.ringPhase, 0.0);
    EXPECT_EQ (arc.shiftX, 0.0);

    t.tick();
    // The ring phase advances dt × 2π / 24, a 24-second breathing cycle. One 1/30 s tick gives
    // about 0.008727 rad.
    EXPECT_NEAR (t.state.ringPhase, (1.0 / 30.0) * juce::MathConstants<double>::twoPi / 24.0, 1e-9);
    EXPECT_GT (arc.shiftX, 0.0);

    // A stalled thread: the gap moves nothing.
    const double phase = t.state.ringPhase, shift = arc.shiftX;
    // A 0.4 s step stands for a stalled thread. Both values must equal those from before it.
    t.tick (0.4);
    EXPECT_EQ (t.state.ringPhase, phase);
    EXPECT_EQ (arc.shiftX, shift);
}

// The drawn ring phase stays behind the running one until catching up would move a ring by at
// least a sixth of a design unit. It then jumps straight to the running phase.
TEST (MasterDisplayTick, RingsStepOnlyOnceTheyWouldMoveASixthOfAUnit)
{
    // A whole breathing cycle (24 s) of ticks: the rings are drawn at a phase that lags the running
    // one by less than the step, jump to it in steps of at least the step, and step more often
    // where the breathing is fastest.
    constexpr float radius = 0.455f * 520.0f;
    Ticker t;
    int steps = 0;
    double shown = t.state.shownRingPhase;
    // 720 ticks: one whole 24-second cycle at 30 Hz.
    for (int i = 0; i < 24 * 30; ++i)
    {
        t.tick();
        // The movement still owed between the drawn phase and the running phase.
        const float lag = solmere::visuals::quietRingsMovement (t.state.shownRingPhase, t.state.ringPhase, radius);
        EXPECT_LT (lag, 1.0f / 6.0f) << "tick " << i;
        if (t.state.shownRingPhase != shown)
        {
            EXPECT_EQ (t.state.shownRingPhase, t.state.ringPhase);
            // Each jump covers at least the threshold, so the rings never redraw for a smaller
            // move.
            EXPECT_GE (solmere::visuals::quietRingsMovement (shown, t.state.shownRingPhase, radius), 1.0f / 6.0f) << "tick " << i;
            shown = t.state.shownRingPhase;
            ++steps;
        }
    }
    // About 5 design units of breathing either way per ring: tens of steps, far fewer than ticks.
    EXPECT_GT (steps, 30);
    // More than 30 steps but fewer than 240, a third of the 720 ticks.
    EXPECT_LT (steps, 24 * 30 / 3);
}

// The wake capture mode follows the held reading even with correction switched off. A bypass value
// of 1 returns it to idle.
TEST (MasterDisplayTick, CurrentsShowHoldEvenWithCorrectOff)
{
    Ticker t;
    t.readings.monoRms = 0.1f;
    t.readings.held = true;
    t.readings.correctEnabled = false;
    t.tick();
    EXPECT_EQ (t.state.magneticMotion.mode, solmere::visuals::WakeCaptureMode::held);

    t.readings.held = false;
    t.tick();
    // With held cleared the mode reads correcting, although correctEnabled stays false in this
    // test.
    EXPECT_EQ (t.state.magneticMotion.mode, solmere::visuals::WakeCaptureMode::correcting);
    t.readings.bypassValue = 1.0f;
    t.tick();
    EXPECT_EQ (t.state.magneticMotion.mode, solmere::visuals::WakeCaptureMode::idle);
}

// The dominant band is chosen once its shown strength passes a threshold and then holds for 96
// ticks. A rival only just above the glow waits the hold out, and in silence the band stays while
// its glow decays.
TEST (MasterDisplayTick, DominantBandWaitsOutItsHoldAndStaysInSilence)
{
    Ticker t;
    t.readings.monoRms = 0.1f;
    t.readings.bands[solmere::presence].strength = 1.0f;
    // Ticks until the smoothed presence strength passes 0.055, the point at which presence is
    // taken as dominant here.
    while (t.state.shownStrength[solmere::presence] <= 0.055f)
        t.tick();
    EXPECT_EQ (t.state.dominantBand, (int) solmere::presence);
    EXPECT_EQ (t.state.dominantHoldTicks, 96);

    // A rival only slightly stronger than the glow must wait for the hold to run out.
    for (int i = 0; i < 200; ++i)
        t.tick();
    t.readings.bands[solmere::presence].strength = 0.0f;
    t.readings.bands[solmere::air].strength = 1.0f;
    // Sets the rival just 0.05 above the glow and leaves 5 ticks of hold, so the outcome depends
    // only on the hold count.
    t.state.shownStrength[solmere::air] = t.state.dominantGlow + 0.05f;
    t.state.dominantHoldTicks = 5;
    t.tick();
    EXPECT_EQ (t.state.dominantBand, (int) solmere::presence);
    for (int i = 0; i < 5; ++i)
        t.tick();
    // Once the remaining hold has run out, the rival takes over.
    EXPECT_EQ (t.state.dominantBand, (int) solmere::air);

    // Silence: the band stays and the glow decays with 0.045.
    t.readings.monoRms = 0.0f;
    t.readings.bands[solmere::body].strength = 1.0f;
    const float glow = t.state.dominantGlow;
    t.tick();
    // Each silent tick multiplies the glow by 0.955.
    EXPECT_NEAR (t.state.dominantGlow, glow * (1.0f - 0.045f), 1e-6f);
    for (int i = 0; i < 100; ++i)
        t.tick();
    // 100 silent ticks with BODY at full strength still leave AIR as the dominant band, so silence
    // never hands the band over.
    EXPECT_EQ (t.state.dominantBand, (int) solmere::air);
}

// Loudness and output peak readouts refresh on one tick count, and the rounded lift and ceiling on
// another. Between refreshes they keep their old values.
TEST (MasterDisplayTick, SlowReadoutsRefreshOnTheirOwnCounts)
{
    Ticker t;
    t.readings.integratedLufs = -14.2f;
    t.readings.outputPeakDb = { -1.5f, -0.7f };
    for (int i = 1; i <= 17; ++i)
        t.tick();
    // Seventeen ticks in, the loudness readout still shows its -100 starting value.
    EXPECT_FLOAT_EQ (t.state.shownLoudness, -100.0f);
    t.tick();
    EXPECT_FLOAT_EQ (t.state.shownLoudness, -14.2f);
    // The 18th tick refreshes both. The output peak shows the higher of the two channel peaks,
    // -0.7 dB.
    EXPECT_FLOAT_EQ (t.state.shownOutputPeak, -0.7f);

    // refreshRoundedReadouts is called directly here, apart from advance.
    for (int i = 1; i <= 11; ++i)
        t.state.refreshRoundedReadouts (3.25, -1.05);
    EXPECT_FLOAT_EQ (t.state.shownLift, 2.0f); // still the seed
    t.state.refreshRoundedReadouts (3.25, -1.05);
    // The twelfth call is the first to change the readouts here. The values are rounded to one
    // decimal, so 3.25 shows 3.3 and -1.05 shows -1.1.
    EXPECT_FLOAT_EQ (t.state.shownLift, 3.3f);
    EXPECT_FLOAT_EQ (t.state.shownCeiling, -1.1f);
}

// A band held by the mouse is moved by its own amount, as a manual band would be. Learn's pull
// toward the target amount does not reach it.
TEST (MasterDisplayTick, ABandUnderTheMouseMovesAsAManualOne)
{
    // Learn correcting on live signal pulls presence outwards; the same band held by the mouse
    // follows its own (neutral) amount instead, although its manual flag is clear.
    for (const bool held : { false, true })
    {
        Ticker t;
        t.readings.monoRms = 0.1f;
        t.readings.monoPeak = 0.5f;
        t.readings.correctEnabled = true;
        t.readings.bands[solmere::presence].targetAmount = 0.52f;
        t.readings.bands[solmere::presence].heldByMouse = held;
        // One second of ticks: enough for an unheld band's arc to move more than a design unit.
        for (int i = 0; i < 30; ++i)
            t.tick();
        const double shift = t.state.wakeMotion.output[solmere::presence].shiftX;
        if (held)
            EXPECT_EQ (shift, 0.0);
        else
            EXPECT_GT (shift, 1.0);
    }
}

// Also runs 18,144,000 ticks per speed, so the test is slow by design.
TEST (MasterDisplayTick, PhasesKeepMovingAfterAWeekOpen)
{
    // A week of 30 Hz ticks at the slowest and the fastest compressor, with the petals and strands
    // at their busiest: every tick must still move each phase by its own step, and every phase stays
    // inside its wrap, so nothing is lost to float precision however long the window stays open.
    constexpr long long weekOfTicks = 7LL * 24 * 3600 * 30;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    for (const float speed : { 0.0f, 1.0f })
    {
        DisplayState state;
        // Full activity scales the phase steps to their largest.
        state.activity = 1.0f;
        for (long long i = 0; i < weekOfTicks; ++i)
            state.advancePhases (speed, 1.0f);

        // The flow step per call. Speed 0 gives 0.004 and speed 1 gives 0.0096; petals and strands
        // turn at fixed fractions of it.
        const float step = (0.014f * speed + 0.01f) * 0.4f;
        const auto before = state;
        state.advancePhases (speed, 1.0f);
        // std::remainder removes whole periods, so a wrap between before and after still reads as
        // the small step taken.
        const auto moved = [] (float after, float from, float period)
        { return std::remainder (after - from, period); };
        EXPECT_NEAR (moved (state.flowTime, before.flowTime, DisplayState::flowPeriod), step, 1.0e-4f) << speed;
        EXPECT_NEAR (moved (state.petalTurn, before.petalTurn, twoPi), step * 0.043f, 2.0e-6f) << speed;
        EXPECT_NEAR (moved (state.strandPhase, before.strandPhase, twoPi), step * 0.36f, 2.0e-6f) << speed;
        // The compass spin moves 0.0045 per call at either speed.
        EXPECT_NEAR (moved (state.compassSpin, before.compassSpin, twoPi), 0.0045f, 2.0e-6f) << speed;
        for (const float phase : { state.petalTurn, state.strandPhase, state.compassSpin })
        {
            EXPECT_GE (phase, 0.0f);
            EXPECT_LT (phase, twoPi);
        }
        EXPECT_LT (state.flowTime, DisplayState::flowPeriod);
    }
}

// sin(rate × flowPeriod) is close to zero for each rate, so each rate × flowPeriod is close to a
// whole multiple of π.
TEST (MasterDisplayTick, FlowTimeWrapsWhereEveryPaintedRateTurnsWhole)
{
    // The wrap is invisible: each fixed rate painting applies to flowTime gives the same sine just
    // before and just after the period.
    for (const float rate : { 0.31f, 0.48f, 0.24f, 0.15f, 0.025f, 0.18f })
        EXPECT_NEAR (std::sin ((double) rate * (double) DisplayState::flowPeriod), 0.0, 1.0e-4) << rate;
}
