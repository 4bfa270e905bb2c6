/*
 * Checks LearnCapture, which gathers per-block PassageValues into a passage mean weighted by block
 * energy and length over a duration set by the profile, and the free functions that turn those
 * means into a LearnedProfile and blend it with live readings. The capture's calls run in order:
 * begin, then addBlock until it reports the passage complete or canClose allows an early finish,
 * then finish to publish getPassageMeans. begin and reset restart the timing, while published
 * means survive until clearPassageMeans. The helpers build identical blocks from the first
 * profile's shares and count the blocks a passage takes.
 */
#include "master/correction/LearnCapture.h"

#include <gtest/gtest.h>

using namespace solmere::master;

namespace
{
using namespace solmere;

// Scales every band share of profile row 0 by shareScale, so the block keeps that profile's
// proportions; the scalar fields are copied unchanged.
PassageValues blockValues (float shareScale, float crestDb, float rmsDb, float transient, float sideToMid, float correlation)
{
    PassageValues v;
    for (size_t b = 0; b < v.shares.size(); ++b)
        v.shares[b] = masterProfiles[0].shares[b] * shareScale;
    v.crestDb = crestDb;
    v.rmsDb = rmsDb;
    v.transient = transient;
    v.sideToMid = sideToMid;
    v.correlation = correlation;
    return v;
}

/** Adds equal blocks until the capture reports the passage complete; returns the number of blocks. */
int blocksToComplete (LearnCapture& capture, int blockSize, double fs, float passage)
{
    const auto v = blockValues (1.0f, 10.0f, -18.0f, 0.05f, 0.3f, 0.8f);
    // Returns at the first block for which addBlock reports completion; -1 means the passage never
    // completed within the loop's bound.
    for (int i = 1; i < 1000000; ++i)
        if (capture.addBlock (v, 0.1f, blockSize, fs, passage))
            return i;
    return -1;
}

TEST (LearnCapture, PassageIsHalfTheProfilesLearnWindow)
{
    struct Case { int row; const char* name; float seconds; };
    const Case cases[] = { { 0, "Balanced", 7.5f }, { 1, "Loud", 6.5f }, { 2, "Open", 7.75f }, { 3, "Punch", 7.0f },
                           { 4, "Warm", 8.0f }, { 5, "Clear", 7.25f }, { 6, "Dense", 6.5f }, { 7, "Natural", 8.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& row = masterProfiles[(size_t) c.row];
        ASSERT_STREQ (row.name, c.name);
        EXPECT_EQ (LearnCapture::passageSeconds (row), c.seconds);

        LearnCapture capture;
        capture.begin();
        // 6000 samples at 48 kHz is 0.125 s, eight blocks a second, so a 7.5 s passage must
        // complete on exactly the 60th block, not one later.
        EXPECT_EQ (blocksToComplete (capture, 6000, 48000.0, LearnCapture::passageSeconds (row)), (int) (c.seconds * 8.0f));
        EXPECT_EQ (capture.getProgress(), 1.0f);
    }
}

TEST (LearnCapture, BlockLengthsThatOnlyAddUpWithinRoundingStillCompleteOnTime)
{
    struct Case { int block; double fs; int expectedBlocks; };
    // Expected counts are the passage in samples divided by the block length, rounded up: 7.5 s at
    // 48 kHz is 360000 samples, so 512-sample blocks need 703.125, that is 704, and a zero-length
    // block counts as one sample, giving 360000. The 0.1 s and 0.01 s blocks must still finish at
    // 75 and 750 although those durations are not exact in binary floating point.
    for (const auto& c : { Case { 4800, 48000.0, 75 }, Case { 441, 44100.0, 750 }, Case { 512, 48000.0, 704 }, Case { 0, 48000.0, 360000 } })
    {
        LearnCapture capture;
        capture.begin();
        EXPECT_EQ (blocksToComplete (capture, c.block, c.fs, 7.5f), c.expectedBlocks) << c.block << " at " << c.fs; // 0 counts as 1 sample
    }
}

TEST (LearnCapture, ProgressAndEarlyClose)
{
    const auto v = blockValues (1.0f, 10.0f, -18.0f, 0.05f, 0.3f, 0.8f);
    LearnCapture capture;
    capture.begin();
    for (int i = 0; i < 8; ++i)
        capture.addBlock (v, 0.1f, 6000, 48000.0, 7.5f); // 1 s
    // Eight 6000-sample blocks are 1 s of a 7.5 s passage.
    EXPECT_NEAR (capture.getProgress(), 1.0f / 7.5f, 1.0e-6f);
    EXPECT_FALSE (capture.canClose());

    for (int i = 0; i < 12; ++i)
        capture.addBlock (v, 0.1f, 6000, 48000.0, 7.5f); // 2.5 s
    // canClose is false after 1 s and true after 2.5 s; no threshold between the two is pinned
    // here.
    EXPECT_TRUE (capture.canClose());

    // Finishing early still publishes the means, reports progress 1 and zeroes the captured time.
    ASSERT_TRUE (capture.finish());
    EXPECT_EQ (capture.getProgress(), 1.0f);
    EXPECT_EQ (capture.getCapturedSeconds(), 0.0);
    EXPECT_NEAR (capture.getPassageMeans().crestDb, 10.0f, 1.0e-5f);

    // Nothing captured: finishing changes nothing.
    capture.begin();
    EXPECT_EQ (capture.getProgress(), 0.0f);
    // With no block since begin, finish returns false and the previous means stay in place; only
    // clearPassageMeans zeroes them.
    EXPECT_FALSE (capture.finish());
    EXPECT_NEAR (capture.getPassageMeans().crestDb, 10.0f, 1.0e-5f);

    capture.clearPassageMeans();
    EXPECT_EQ (capture.getPassageMeans().crestDb, 0.0f);
}

TEST (LearnCapture, MeansAreWeightedByBlockEnergyAndLength)
{
    const auto loud = blockValues (1.0f, 6.0f, -14.0f, 0.02f, 0.2f, 0.9f);
    const auto quiet = blockValues (0.5f, 16.0f, -34.0f, 0.12f, 0.6f, 0.3f);

    struct Case { const char* name; float loudRms, quietRms; int loudSamples, quietSamples; double loudWeight; };
    // Each block weighs its energy, rms squared, times its sample count: 0.2 against 0.02 gives
    // 0.04 to 0.0004, so the loud block weighs 100/101; equal levels at 9600 against 4800 samples
    // give 2/3; rms 1e-4 and 1e-5 square to 1e-8 and 1e-10, both raised to the 1e-7 floor, so the
    // weights become equal.
    const Case cases[] = {
        { "ten times the level weighs a hundred times", 0.2f, 0.02f, 4800, 4800, 100.0 / 101.0 },
        { "equal level, twice the length", 0.1f, 0.1f, 9600, 4800, 2.0 / 3.0 },
        { "energy floor of 1e-7 for near silence", 1.0e-4f, 1.0e-5f, 4800, 4800, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LearnCapture capture;
        capture.begin();
        capture.addBlock (quiet, c.quietRms, c.quietSamples, 48000.0, 7.5f);
        capture.addBlock (loud, c.loudRms, c.loudSamples, 48000.0, 7.5f);
        ASSERT_TRUE (capture.finish());

        const auto& m = capture.getPassageMeans();
        // Mixes in double with the case's loud weight, which is the same for every field.
        const auto mix = [&] (float a, float b) { return (float) (c.loudWeight * (double) a + (1.0 - c.loudWeight) * (double) b); };
        for (size_t b = 0; b < 7; ++b)
            EXPECT_NEAR (m.shares[b], mix (loud.shares[b], quiet.shares[b]), 1.0e-6f) << b;
        EXPECT_NEAR (m.crestDb, mix (6.0f, 16.0f), 1.0e-4f);
        EXPECT_NEAR (m.rmsDb, mix (-14.0f, -34.0f), 1.0e-4f);
        EXPECT_NEAR (m.transient, mix (0.02f, 0.12f), 1.0e-6f);
        EXPECT_NEAR (m.sideToMid, mix (0.2f, 0.6f), 1.0e-6f);
        EXPECT_NEAR (m.correlation, mix (0.9f, 0.3f), 1.0e-6f);
    }
}

TEST (LearnCapture, BeginStartsANewPassageFromNothing)
{
    LearnCapture capture;
    capture.begin();
    // A full second of a differing block that the following begin must discard.
    capture.addBlock (blockValues (1.0f, 20.0f, -10.0f, 0.0f, 0.0f, 1.0f), 0.5f, 48000, 48000.0, 7.5f);
    capture.begin();
    EXPECT_EQ (capture.getProgress(), 0.0f);
    capture.addBlock (blockValues (1.0f, 8.0f, -20.0f, 0.1f, 0.5f, 0.5f), 0.01f, 4800, 48000.0, 7.5f);
    ASSERT_TRUE (capture.finish());
    // Only the block added after the second begin counts, so crest reads 8 rather than a mix with
    // 20.
    EXPECT_NEAR (capture.getPassageMeans().crestDb, 8.0f, 1.0e-5f);

    capture.addBlock (blockValues (1.0f, 8.0f, -20.0f, 0.1f, 0.5f, 0.5f), 0.01f, 4800, 48000.0, 7.5f);
    // reset drops the capture in progress but keeps the last finished means.
    capture.reset(); // prepareToPlay
    EXPECT_EQ (capture.getProgress(), 0.0f);
    EXPECT_EQ (capture.getCapturedSeconds(), 0.0);
    EXPECT_NEAR (capture.getPassageMeans().crestDb, 8.0f, 1.0e-5f);
}

TEST (LearnedProfile, DimensionsDynamicsStereoAndClass)
{
    PassageValues means;
    // Going by the expected values, each dimension is 0.5 plus 2.2 times the share's distance from
    // the expected share: the last band is 0.05 above row 0's share and reads 0.61, the band at
    // index 5 is 0.1 below and reads 0.28.
    means.shares = { 0.39f, 0.28f, 0.01f, 0.455f, 0.0f, 0.16f - 0.1f, 0.08f + 0.05f };
    means.crestDb = 20.0f;
    means.rmsDb = -14.0f;
    means.transient = 0.02f;
    means.sideToMid = 0.35f;
    means.correlation = 0.7f;

    const auto learned = makeLearnedProfile (means, masterProfiles[0].shares);
    EXPECT_TRUE (learned.present);
    const BandValues expected { 0.5f, 0.72f, 0.28f, 1.0f, 0.445f, 0.28f, 0.61f };
    for (size_t b = 0; b < 7; ++b)
        EXPECT_NEAR (learned.dimensions[b], expected[b], 1.0e-5f) << b;
    EXPECT_EQ (learned.dynamics, (std::array<float, 3> { 20.0f, -14.0f, 0.02f }));
    EXPECT_EQ (learned.stereo, (std::array<float, 2> { 0.35f, 0.7f }));
    EXPECT_EQ (learned.dynamicsClass, 1); // "Punch"

    // Far above the expected share clamps at 1, far below at 0; the expected shares come from the caller.
    means.shares.fill (0.0f);
    means.shares[weight] = 1.0f;
    auto expectedShares = masterProfiles[0].shares;
    // Body measured at 0 against an expected 0.5 gives 0.5 - 2.2 × 0.5 = -0.6, clamped to 0;
    // weight measured at 1 against 0.39 lands above 1 and clamps to 1.
    expectedShares[body] = 0.5f;
    const auto skewed = makeLearnedProfile (means, expectedShares);
    EXPECT_EQ (skewed.dimensions[weight], 1.0f);
    EXPECT_EQ (skewed.dimensions[body], 0.0f);
    EXPECT_NEAR (skewed.dimensions[clarity], 0.5f - 0.11f * 2.2f, 1.0e-6f);
    // A default-constructed profile reports nothing learned.
    EXPECT_EQ (LearnedProfile {}.present, false);
}

TEST (LearnedProfile, WhatTheCorrectionWorksFrom)
{
    LearnedProfile learned;
    learned.dimensions = { 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
    learned.dynamics = { 20.0f, -10.0f, 0.0f };
    learned.stereo = { 1.0f, 0.9f }; // width target 0.88
    const BandValues live { 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f };
    const std::array<float, 3> liveDynamics { 10.0f, -20.0f, 0.1f };
    const float liveWidth = 0.95f; // side-to-mid 0.7, correlation 0.9

    // Each weight is the live value's share in a linear mix with the learned one, for dimensions,
    // dynamics and stereo; 1 is live only, 0 learned only.
    struct Case { const char* name; bool present, follow; float blend; float dimensionLiveWeight, dynamicsLiveWeight, stereoLiveWeight; };
    // Without a learned profile the output is live whatever follow says; in Learn mode it is the
    // learned values alone; in Follow the dimensions take the blend itself as live weight, while
    // dynamics and stereo take larger ones, such as 0.30 and 0.26 at a blend of 0.18, and 0.15 and
    // 0.12 at a blend of 0.
    const Case cases[] = {
        { "nothing learned: live", false, true, 0.18f, 1.0f, 1.0f, 1.0f },
        { "Learn: learned only", true, false, 0.18f, 0.0f, 0.0f, 0.0f },
        { "Follow, Balanced", true, true, 0.18f, 0.18f, 0.30f, 0.26f },
        { "Follow, blend limited above", true, true, 0.3f, 0.3f, 0.38f, 0.34f },
        { "Follow, blend limited below", true, true, 0.0f, 0.0f, 0.15f, 0.12f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        learned.present = c.present;
        BandValues out {};
        correctionDimensions (live.data(), learned, c.follow, c.blend, out.data());
        for (size_t b = 0; b < 7; ++b)
            EXPECT_NEAR (out[b], c.dimensionLiveWeight * live[b] + (1.0f - c.dimensionLiveWeight) * learned.dimensions[b], 1.0e-6f);

        const auto dynamics = correctionDynamics (liveDynamics, learned, c.follow, c.blend);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (dynamics[i], c.dynamicsLiveWeight * liveDynamics[i] + (1.0f - c.dynamicsLiveWeight) * learned.dynamics[i], 1.0e-5f);

        // The stereo inputs map to a live width of 0.95 and a learned target of 0.88, per the
        // comments above, so the expected target is their mix.
        EXPECT_NEAR (correctionStereoTarget (0.7f, 0.9f, learned, c.follow, c.blend),
                     c.stereoLiveWeight * liveWidth + (1.0f - c.stereoLiveWeight) * 0.88f, 1.0e-6f);
    }
}
} // namespace
