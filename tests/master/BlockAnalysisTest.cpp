/*
 * Unit tests that drive BlockAnalysis through the Feeder helper with synthetic sines, silence and
 * seeded noise, and check what it measures against closed-form values. Each test prepares a fresh
 * analysis and feeds host blocks. Feeder::block only advances the split and the frame features.
 * Feeder::walk also moves the averages and the dimensions after every completed frame. Band shares
 * are compared with analyticShares, the steady-state response of the one-pole split, and levels
 * with a sine's RMS of amplitude / sqrt(2).
 */
#include "BlockAnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace solmere::master;

using namespace solmere;
using namespace block_analysis_test;

TEST (BlockAnalysis, SilenceReadsAsQuietAndMovesNothing)
{
    BlockAnalysis analysis;
    analysis.prepare (48000.0);
    Feeder feed { analysis };
    // Ten frames of 512 zeros, walked with the default profile's shares as target, so every
    // per-frame step runs on silence.
    for (int i = 0; i < 10; ++i)
        feed.walk ([] (long long) { return std::make_pair (0.0f, 0.0f); }, 512, &masterProfiles[0].shares);
    const auto& f = analysis.getFeatures();
    EXPECT_LT (sumOf (f.shares), 1.0e-6f);
    EXPECT_EQ (f.monoRms, 0.0f);
    EXPECT_EQ (f.monoPeak, 0.0f);
    EXPECT_EQ (f.activity, 0.0f);
    // Zero level reads as the -100 dB floor and as a 0 dB crest. The dimensions stay at their 0.5
    // start, and code 1 is the quiet code.
    EXPECT_EQ (f.rmsDb, -100.0f);
    EXPECT_EQ (f.crestDb, 0.0f);
    for (int b = 0; b < numBands; ++b)
        EXPECT_EQ (analysis.getDimension (b), 0.5f);
    EXPECT_EQ (analysis.computeStateCode(), 1);
}

TEST (BlockAnalysis, SharesFollowTheOnePoleSplit)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int periods : { 1, 2, 4, 11, 23, 48, 107 }) // about 94 Hz to 10 kHz
        {
            // At 48 kHz, k = 1 gives 48000 / 512 = 93.75 Hz and k = 107 gives about 10.03 kHz; at
            // 44.1 kHz the frame is 470 samples.
            const double hz = wholePeriodsPerFrame (periods, fs); // whole periods in every frame
            SCOPED_TRACE (testing::Message() << fs << " Hz rate, " << hz << " Hz sine");
            BlockAnalysis analysis;
            analysis.prepare (fs);
            Feeder feed { analysis };
            // Two seconds are fed, so the last frame, whose shares are read, lies far past the
            // split's start-up from zero.
            const int second = (int) fs;
            feed.block (sine (hz, fs, 0.4f, 0.4f), second);
            feed.block (sine (hz, fs, 0.4f, 0.4f), second);

            const auto expected = analyticShares (hz, fs);
            const auto& shares = analysis.getFeatures().shares;
            for (int b = 0; b < numBands; ++b)
                EXPECT_NEAR (shares[(size_t) b], expected[(size_t) b], 2.0e-3) << "band " << b;
            // The shares are normalised energies, so all seven add up to one.
            EXPECT_NEAR (sumOf (shares), 1.0f, 1.0e-4f);
        }

    // The first-order split does not isolate a sine: a 1 kHz tone gives clarity the largest share, but only about 56 %.
    const auto oneKilohertz = analyticShares (1000.0, 48000.0);
    EXPECT_NEAR (oneKilohertz[clarity], 0.565, 0.005);
    EXPECT_EQ (std::max_element (oneKilohertz.begin(), oneKilohertz.end()) - oneKilohertz.begin(), clarity);
}

TEST (BlockAnalysis, SubAndUltraSharesAreTheOuterOnePoles)
{
    // Each tone fits whole periods into a frame (the frame's share of a lower tone depends on its phase).
    struct Case { double hz, fs; };
    // At 44.1 kHz one period per frame is 44100 / 470, about 93.8 Hz. The sub share is compared
    // with |H(30 Hz)|² and the ultra share with |1 - H(16 kHz)|².
    const Case cases[] { { wholePeriodsPerFrame (1, 48000.0), 48000.0 }, { wholePeriodsPerFrame (1, 44100.0), 44100.0 },
                         { 18000.0, 48000.0 }, { 30000.0, 96000.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        BlockAnalysis analysis;
        analysis.prepare (c.fs);
        Feeder feed { analysis };
        feed.block (sine (c.hz, c.fs, 0.3f, 0.3f), (int) c.fs);
        feed.block (sine (c.hz, c.fs, 0.3f, 0.3f), (int) c.fs);
        const auto& f = analysis.getFeatures();
        const double sub = std::norm (onePole (30.0, c.hz, c.fs)), ultra = std::norm (1.0 - onePole (16000.0, c.hz, c.fs));
        EXPECT_NEAR (f.subShare, sub, 1.0e-3);
        EXPECT_NEAR (f.ultraShare, ultra, 1.0e-3);
    }
}

TEST (BlockAnalysis, LevelPeakAndCrestOfSines)
{
    struct Case { int channels; float left, right; };
    // One channel reads only left, so right is left out of the expected peak. With three channels
    // Feeder copies left into the third, and left equals right, so left stands for mono.
    const Case cases[] { { 1, 0.5f, 0.0f }, { 2, 0.5f, 0.5f }, { 2, 0.9f, 0.3f }, { 2, 0.05f, 0.05f }, { 3, 0.3f, 0.3f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels " << c.left << " / " << c.right);
        BlockAnalysis analysis;
        analysis.prepare (48000.0);
        Feeder feed { analysis, c.channels };
        feed.block (sine (750.0, 48000.0, c.left, c.right), 512); // one frame: eight whole periods, a sample on every crest

        const double left = c.left, right = c.right;
        const double mono = c.channels == 2 ? (left + right) / 2.0 : left;
        const double rms = mono / std::sqrt (2.0);
        const auto& f = analysis.getFeatures();
        EXPECT_NEAR (f.monoRms, rms, 1.0e-5);
        EXPECT_NEAR (f.monoPeak, mono, 1.0e-6);
        EXPECT_NEAR (f.allChannelPeak, std::max (c.left, c.channels == 1 ? 0.0f : c.right), 1.0e-6);
        // Activity is six times the RMS, capped at one. An amplitude of 0.05 gives RMS 0.0354 and
        // activity 0.212, while 0.5 gives 2.12, which is capped.
        EXPECT_NEAR (f.activity, std::min (1.0, 6.0 * rms), 1.0e-5);
        // 750 Hz at 48 kHz is 64 samples per period, so the peak is the full amplitude and the
        // crest is exactly sqrt(2), or 3.0103 dB.
        EXPECT_NEAR (f.crest, std::sqrt (2.0), 1.0e-4);
        EXPECT_NEAR (f.crestDb, 3.0103, 1.0e-3);
        EXPECT_NEAR (f.rmsDb, 20.0 * std::log10 (rms), 1.0e-3);
    }
}

TEST (BlockAnalysis, StereoImageTargets)
{
    const double fs = 48000.0;
    // A fixed seed makes the noise, and so the expected values, the same on every run.
    std::mt19937 rng (5);
    std::vector<float> noise (4800);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (auto& x : noise)
        x = dist (rng);

    struct Case { const char* name; int channels; Signal signal; double correlation, sideToMid; };
    // With half right (0.5 and 0.25), mid is 0.375 and side is 0.125, so side over mid is 1/3.
    // Quadrature gives zero correlation and equal mid and side energy, so the ratio is 1.
    const Case cases[] {
        { "identical", 2, sine (750.0, fs, 0.5f, 0.5f), 1.0f, 0.0f },
        { "opposite", 2, sine (750.0, fs, 0.5f, -0.5f), -1.0f, 2.0f }, // sqrt(side / ~0) is limited to 2
        { "half right", 2, sine (750.0, fs, 0.5f, 0.25f), 1.0f, 1.0f / 3.0f },
        { "quadrature", 2, sine (750.0, fs, 0.5f, 0.5f, pi / 2.0), 0.0f, 1.0f },
        { "mono noise", 1, [&] (long long i) { return std::make_pair (noise[(size_t) i], 0.0f); }, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockAnalysis analysis;
        analysis.prepare (fs);
        Feeder feed { analysis, c.channels };
        // 4800 is 9 × 512 + 192.
        EXPECT_EQ (feed.block (c.signal, 4800), 9); // nine whole frames of 512 and part of a tenth
        EXPECT_NEAR (analysis.getFeatures().correlation, c.correlation, 1.0e-4);
        EXPECT_NEAR (analysis.getFeatures().sideToMidRatio, c.sideToMid, 1.0e-4);
        // Nine frames of a 1 s one-pole.
        const double a = 1.0 - std::exp (-9.0 * 512.0 / fs);
        // Correlation starts at 1 and side-to-mid at 0. With 9 × 512 / 48000 = 0.096 s, the
        // smoothed value has covered 1 - exp(-0.096), about 0.0915, of the way to the frame value.
        EXPECT_NEAR (analysis.getCorrelation(), 1.0 + (c.correlation - 1.0) * a, 1.0e-5);
        EXPECT_NEAR (analysis.getSideToMidRatio(), c.sideToMid * a, 1.0e-5);
    }
}

TEST (BlockAnalysis, PrepareRestoresTheStartValues)
{
    BlockAnalysis analysis;
    analysis.prepare (48000.0);
    Feeder feed { analysis };
    // 200 blocks of 960 make 375 frames, about four seconds of unbalanced low input, so every
    // average has left its start value before prepare is called again.
    for (int i = 0; i < 200; ++i)
        feed.walk (sine (50.0, 48000.0, 0.7f, -0.2f), 960, &masterProfiles[0].shares);
    // Preparing again at another rate must restore each start value: correlation 1, crest 10 dB,
    // level -18 dB and transients 0.08.
    analysis.prepare (44100.0);
    EXPECT_EQ (analysis.getCorrelation(), 1.0f);
    EXPECT_EQ (analysis.getSideToMidRatio(), 0.0f);
    EXPECT_EQ (analysis.getSubShare(), 0.0f);
    EXPECT_EQ (analysis.getUltraShare(), 0.0f);
    EXPECT_EQ (analysis.getCrestDbAverage(), 10.0f);
    EXPECT_EQ (analysis.getRmsDbAverage(), -18.0f);
    EXPECT_EQ (analysis.getTransientAverage(), 0.08f);
    EXPECT_EQ (analysis.getDimensions(), (BandValues { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ (analysis.computeStateCode(), 1);
}

TEST (BlockAnalysis, NonFiniteInputLeavesNoTrace)
{
    const float inf = std::numeric_limits<float>::infinity();
    const auto tone = sine (700.0, 48000.0, 0.4f, 0.3f, 0.3);
    const auto* expected = &masterProfiles[0].shares;
    // Blocks of one frame, and blocks of 300 whose frames straddle two blocks.
    for (int blockSize : { 512, 300 })
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0e30f })
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << blockSize << ", bad value " << bad);
            BlockAnalysis analysis, fresh;
            analysis.prepare (48000.0);
            fresh.prepare (48000.0);
            Feeder feed { analysis }, freshFeed { fresh };
            // Twenty frames of the tone are fed first, so the saved averages are not at their
            // start values.
            while (feed.position < 20 * 512)
                feed.walk (tone, blockSize, expected);
            const float correlation = analysis.getCorrelation(), crest = analysis.getCrestDbAverage();
            const auto dimensions = analysis.getDimensions();

            // The frame holding the bad sample (the one in progress, at sample 17 of the block) ends
            // in this block or the next: it reads as silence and moves nothing.
            const long long frameEnd = (feed.position / 512 + 1) * 512;
            feed.walk (tone, blockSize, expected, bad, 17);
            if (feed.position < frameEnd)
                feed.walk (tone, blockSize, expected);
            // One walk of 300 reaches 10800, past frameEnd, so no second walk is needed. With
            // blocks of 512 the single walk stops exactly at 10752.
            ASSERT_LT (feed.position - frameEnd, 512) << "the test walks past the bad frame";
            // The last completed frame is the bad one, flagged non-finite. The smoothed values and
            // dimensions below must be exactly those saved before it.
            EXPECT_FALSE (analysis.getFeatures().finite);
            EXPECT_EQ (analysis.getCorrelation(), correlation);
            EXPECT_EQ (analysis.getCrestDbAverage(), crest);
            EXPECT_EQ (analysis.getDimensions(), dimensions);

            // The split restarts from zero at the frame's end, exactly as a freshly prepared analysis would:
            // the next whole frame measures what the fresh analysis measures from that sample on.
            const int rest = (int) (frameEnd + 512 - feed.position);
            const int freshLength = (int) (feed.position - frameEnd);
            // Starting the fresh feeder at frameEnd gives it the same sample indices, and so the
            // same sine phase, as the main feed.
            freshFeed.position = frameEnd;
            if (freshLength > 0)
                freshFeed.block (tone, freshLength);
            feed.walk (tone, rest, expected);
            freshFeed.block (tone, rest);
            ASSERT_EQ (feed.position, frameEnd + 512);
            ASSERT_EQ (freshFeed.position, frameEnd + 512);
            EXPECT_TRUE (analysis.getFeatures().finite);
            for (int b = 0; b < numBands; ++b)
                EXPECT_NEAR (analysis.getFeatures().shares[(size_t) b], fresh.getFeatures().shares[(size_t) b], 1.0e-6f);
            // Every smoothed value must remain finite after the bad frame.
            for (float v : { analysis.getCorrelation(), analysis.getSideToMidRatio(), analysis.getSubShare(), analysis.getUltraShare(),
                             analysis.getCrestDbAverage(), analysis.getRmsDbAverage(), analysis.getTransientAverage() })
                EXPECT_TRUE (std::isfinite (v));
            for (float v : analysis.getDimensions())
                EXPECT_TRUE (std::isfinite (v));
        }
}
