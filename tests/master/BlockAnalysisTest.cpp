#include "BlockAnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace solmere;
using namespace block_analysis_test;

TEST (BlockAnalysis, SilenceReadsAsQuietAndMovesNothing)
{
    BlockAnalysis analysis;
    analysis.prepare (48000.0);
    Feeder feed { analysis };
    for (int i = 0; i < 10; ++i)
    {
        feed.block ([] (long long) { return std::make_pair (0.0f, 0.0f); }, 512);
        analysis.updateAverages (512);
        analysis.trackDimensions (masterProfiles[0].shares, 512);
    }
    const auto& f = analysis.getFeatures();
    EXPECT_LT (sumOf (f.shares), 1.0e-6f);
    EXPECT_EQ (f.monoRms, 0.0f);
    EXPECT_EQ (f.monoPeak, 0.0f);
    EXPECT_EQ (f.activity, 0.0f);
    EXPECT_EQ (f.rmsDb, -100.0f);
    EXPECT_EQ (f.crestDb, 0.0f);
    for (int b = 0; b < numBands; ++b)
        EXPECT_EQ (analysis.getDimension (b), 0.5f);
    EXPECT_EQ (analysis.computeStateCode(), 1);
}

TEST (BlockAnalysis, SharesFollowTheOnePoleSplit)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (double hz : { 60.0, 150.0, 350.0, 1000.0, 2200.0, 4500.0, 10000.0 })
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz rate, " << hz << " Hz sine");
            BlockAnalysis analysis;
            analysis.prepare (fs);
            Feeder feed { analysis };
            const int second = (int) fs; // whole periods of every integer frequency
            feed.block (sine (hz, fs, 0.4f, 0.4f), second);
            feed.block (sine (hz, fs, 0.4f, 0.4f), second);

            const auto expected = analyticShares (hz, fs);
            const auto& shares = analysis.getFeatures().shares;
            for (int b = 0; b < numBands; ++b)
                EXPECT_NEAR (shares[(size_t) b], expected[(size_t) b], 2.0e-3) << "band " << b;
            EXPECT_NEAR (sumOf (shares), 1.0f, 1.0e-4f);
        }

    // The first-order split does not isolate a sine: a 1 kHz tone gives clarity the largest share, but only about 56 %.
    const auto oneKilohertz = analyticShares (1000.0, 48000.0);
    EXPECT_NEAR (oneKilohertz[clarity], 0.565, 0.005);
    EXPECT_EQ (std::max_element (oneKilohertz.begin(), oneKilohertz.end()) - oneKilohertz.begin(), clarity);
}

TEST (BlockAnalysis, SubAndUltraSharesAreTheOuterOnePoles)
{
    struct Case { double hz, fs; };
    const Case cases[] { { 20.0, 48000.0 }, { 40.0, 44100.0 }, { 18000.0, 48000.0 }, { 30000.0, 96000.0 } };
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
    const Case cases[] { { 1, 0.5f, 0.0f }, { 2, 0.5f, 0.5f }, { 2, 0.9f, 0.3f }, { 2, 0.05f, 0.05f }, { 3, 0.3f, 0.3f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels " << c.left << " / " << c.right);
        BlockAnalysis analysis;
        analysis.prepare (48000.0);
        Feeder feed { analysis, c.channels };
        feed.block (sine (1000.0, 48000.0, c.left, c.right), 480); // ten whole periods, a sample on every crest

        const double left = c.left, right = c.right;
        const double mono = c.channels == 2 ? (left + right) / 2.0 : left;
        const double rms = mono / std::sqrt (2.0);
        const auto& f = analysis.getFeatures();
        EXPECT_NEAR (f.monoRms, rms, 1.0e-5);
        EXPECT_NEAR (f.monoPeak, mono, 1.0e-6);
        EXPECT_NEAR (f.allChannelPeak, std::max (c.left, c.channels == 1 ? 0.0f : c.right), 1.0e-6);
        EXPECT_NEAR (f.activity, std::min (1.0, 6.0 * rms), 1.0e-5);
        EXPECT_NEAR (f.crest, std::sqrt (2.0), 1.0e-4);
        EXPECT_NEAR (f.crestDb, 3.0103, 1.0e-3);
        EXPECT_NEAR (f.rmsDb, 20.0 * std::log10 (rms), 1.0e-3);
    }
}

TEST (BlockAnalysis, StereoImageTargets)
{
    const double fs = 48000.0;
    std::mt19937 rng (5);
    std::vector<float> noise (4800);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (auto& x : noise)
        x = dist (rng);

    struct Case { const char* name; int channels; Signal signal; double correlation, sideToMid; };
    const Case cases[] {
        { "identical", 2, sine (1000.0, fs, 0.5f, 0.5f), 1.0f, 0.0f },
        { "opposite", 2, sine (1000.0, fs, 0.5f, -0.5f), -1.0f, 2.0f }, // sqrt(side / ~0) is limited to 2
        { "half right", 2, sine (1000.0, fs, 0.5f, 0.25f), 1.0f, 1.0f / 3.0f },
        { "quadrature", 2, sine (1000.0, fs, 0.5f, 0.5f, pi / 2.0), 0.0f, 1.0f },
        { "mono noise", 1, [&] (long long i) { return std::make_pair (noise[(size_t) i], 0.0f); }, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockAnalysis analysis;
        analysis.prepare (fs);
        Feeder feed { analysis, c.channels };
        feed.block (c.signal, 4800);
        EXPECT_NEAR (analysis.getFeatures().correlation, c.correlation, 1.0e-4);
        EXPECT_NEAR (analysis.getFeatures().sideToMidRatio, c.sideToMid, 1.0e-4);
        // One block of a 1 s one-pole.
        const double a = 1.0 - std::exp (-0.1);
        EXPECT_NEAR (analysis.getCorrelation(), 1.0 + (c.correlation - 1.0) * a, 1.0e-5);
        EXPECT_NEAR (analysis.getSideToMidRatio(), c.sideToMid * a, 1.0e-5);
    }
}

TEST (BlockAnalysis, PrepareRestoresTheStartValues)
{
    BlockAnalysis analysis;
    analysis.prepare (48000.0);
    Feeder feed { analysis };
    for (int i = 0; i < 200; ++i)
    {
        feed.block (sine (50.0, 48000.0, 0.7f, -0.2f), 960);
        analysis.updateAverages (960);
        analysis.trackDimensions (masterProfiles[0].shares, 960);
    }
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
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0e30f })
    {
        SCOPED_TRACE (bad);
        BlockAnalysis analysis, fresh;
        analysis.prepare (48000.0);
        fresh.prepare (48000.0);
        Feeder feed { analysis }, freshFeed { fresh };
        for (int i = 0; i < 20; ++i)
        {
            feed.block (tone, 480);
            analysis.updateAverages (480);
            analysis.trackDimensions (masterProfiles[0].shares, 480);
        }
        const float correlation = analysis.getCorrelation(), crest = analysis.getCrestDbAverage();
        const auto dimensions = analysis.getDimensions();

        feed.block (tone, 480, bad, 17);
        analysis.updateAverages (480);
        analysis.trackDimensions (masterProfiles[0].shares, 480);
        EXPECT_FALSE (analysis.getFeatures().finite);
        EXPECT_EQ (analysis.getCorrelation(), correlation);
        EXPECT_EQ (analysis.getCrestDbAverage(), crest);
        EXPECT_EQ (analysis.getDimensions(), dimensions);

        // The split restarts from zero, exactly as a freshly prepared analysis would.
        freshFeed.position = feed.position;
        feed.block (tone, 480);
        freshFeed.block (tone, 480);
        analysis.updateAverages (480);
        analysis.trackDimensions (masterProfiles[0].shares, 480);
        EXPECT_TRUE (analysis.getFeatures().finite);
        for (int b = 0; b < numBands; ++b)
            EXPECT_FLOAT_EQ (analysis.getFeatures().shares[(size_t) b], fresh.getFeatures().shares[(size_t) b]);
        for (float v : { analysis.getCorrelation(), analysis.getSideToMidRatio(), analysis.getSubShare(), analysis.getUltraShare(),
                         analysis.getCrestDbAverage(), analysis.getRmsDbAverage(), analysis.getTransientAverage() })
            EXPECT_TRUE (std::isfinite (v));
        for (float v : analysis.getDimensions())
            EXPECT_TRUE (std::isfinite (v));
    }
}
