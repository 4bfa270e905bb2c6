// The 30 Hz display state, driven by plain readings: where its smoothing differs from the master
// window's (meter fall, score, activity, the flower's band values), and its clock.
#include "eq/editor/DisplayState.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

using namespace solmere::eq;

namespace
{
Readings silence() { return {}; }

Readings withSignal (float rms)
{
    Readings r;
    r.signalRms = rms;
    r.signalPeak = 4.0f * rms;
    return r;
}
} // namespace

TEST (EqEditorDisplay, MetersRiseAtOnceAndFallPointEightFiveDecibelsATick)
{
    DisplayState d;
    auto loud = silence();
    loud.inputPeakDb = { -3.0f, -6.0f };
    loud.outputPeakDb = { -1.0f, -100.0f };
    d.follow (loud);
    EXPECT_FLOAT_EQ (d.inputPeak[0], -3.0f);
    EXPECT_FLOAT_EQ (d.outputPeak[0], -1.0f);

    for (int tick = 1; tick <= 10; ++tick)
    {
        d.follow (silence());
        EXPECT_NEAR (d.inputPeak[0], -3.0f - 0.85f * (float) tick, 1e-4) << tick;
        EXPECT_NEAR (d.inputPeak[1], -6.0f - 0.85f * (float) tick, 1e-4) << tick;
    }
    for (int tick = 0; tick < 200; ++tick)
        d.follow (silence());
    EXPECT_FLOAT_EQ (d.inputPeak[0], -100.0f); // settles on the reading, never below
}

TEST (EqEditorDisplay, ScoreSmoothsWithItsOwnTimeConstantAndShowsAHundredWithoutACap)
{
    DisplayState d;
    Readings r = withSignal (0.05f);
    r.balanceScore = 0.0f;
    d.seed (r);
    EXPECT_EQ (d.scorePercent, 0);

    r.balanceScore = 1.0f;
    d.follow (r);
    EXPECT_NEAR (d.shownScore, 0.015037298f, 1e-7); // tau 2.2 s (the master window: 1.8 s)
    EXPECT_EQ (d.scorePercent, 0);

    DisplayState settled;
    r.balanceScore = 0.996f;
    settled.seed (r);
    EXPECT_EQ (settled.scorePercent, 100); // rounded, no cap at 99
    r.balanceScore = 0.5f;
    for (int tick = 1; tick <= 13; ++tick)
    {
        settled.follow (r);
        EXPECT_EQ (settled.scorePercent, 100) << "refreshed early at tick " << tick;
    }
    settled.follow (r); // the 14th tick refreshes the percentage
    EXPECT_EQ (settled.scorePercent, juce::roundToInt (100.0f * settled.shownScore));
    EXPECT_LT (settled.scorePercent, 100);
}

TEST (EqEditorDisplay, ActivityAndSignalFadeFollowTheLevel)
{
    DisplayState d;
    d.follow (withSignal (0.0575f)); // x = (0.0575 - 0.0025) / 0.055 = 1
    EXPECT_NEAR (d.activityTarget, 0.05880606f, 1e-7);
    EXPECT_NEAR (d.activity, 0.05880606f * 0.04650307f, 1e-7);
    EXPECT_NEAR (d.signalFade, 0.05880606f, 1e-7);

    // Activity counts from 0.0025 (the master window counts from 0): a quiet signal barely moves it.
    DisplayState quiet;
    quiet.follow (withSignal (0.0025f));
    EXPECT_FLOAT_EQ (quiet.activityTarget, 0.0f);
    EXPECT_FLOAT_EQ (quiet.signalFade, 0.0f); // below 0.006: no signal

    const float before = d.activityTarget, fadeBefore = d.signalFade;
    d.follow (silence());
    EXPECT_NEAR (d.activityTarget, before * (1.0f - 0.013792872f), 1e-6);
    EXPECT_NEAR (d.signalFade, fadeBefore * (1.0f - 0.027395546f), 1e-6);
}

TEST (EqEditorDisplay, TheFlowerGlidesTowardsThePublishedBands)
{
    DisplayState d;
    Readings r;
    d.seed (r);
    EXPECT_TRUE (d.flowerNodes[0].valid);
    EXPECT_FLOAT_EQ (d.flowerNodes[0].gainDb, 0.0f);

    r.amount[0] = 1.0f;    // +9 dB
    r.frequency[0] = 0.8f;
    r.amount[4] = -0.3f;   // clamped to 0: -9 dB
    d.follow (r);
    EXPECT_FLOAT_EQ (d.flowerTargets[0].gainDb, 9.0f);
    EXPECT_NEAR (d.flowerNodes[0].gainDb, 9.0f * 0.024389028f, 1e-6);
    EXPECT_NEAR (d.flowerNodes[0].frequency, 0.5f + 0.3f * 0.024389028f, 1e-6);
    EXPECT_FLOAT_EQ (d.flowerTargets[4].gainDb, -9.0f);
    const float level = d.flowerNodes[0].gainDb / 18.0f + 0.5f;
    EXPECT_NEAR (d.shownBandAmount[0], 0.5f + (level - 0.5f) * 0.026314259f, 1e-6);

    for (int tick = 0; tick < 30 * 20; ++tick)
        d.follow (r);
    EXPECT_NEAR (d.shownBandAmount[0], 1.0f, 1e-3);
    EXPECT_NEAR (d.shownBandAmount[4], 0.0f, 1e-3);
}

TEST (EqEditorDisplay, RingPhaseStepsOnlyForShortGaps)
{
    DisplayState d;
    d.advanceClock (100.0);
    EXPECT_EQ (d.ringPhase, 0.0); // no previous time
    d.advanceClock (100.0 + 1.0 / 30.0);
    EXPECT_NEAR (d.ringPhase, (1.0 / 30.0) * juce::MathConstants<double>::twoPi / 24.0, 1e-12);
    const double phase = d.ringPhase;
    d.advanceClock (100.5); // a stall of more than 0.25 s
    EXPECT_EQ (d.ringPhase, phase);
    d.advanceClock (std::numeric_limits<double>::infinity());
    d.advanceClock (100.6);
    EXPECT_NEAR (d.ringPhase, phase + 0.1 * juce::MathConstants<double>::twoPi / 24.0, 1e-9);
}
