#include "BlockAnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace solmere;
using namespace block_analysis_test;

TEST (BlockAnalysis, SmoothedValuesMoveWithTheirTimeConstants)
{
    const double fs = 48000.0;
    auto tone = sine (1000.0, fs, 0.5f, 0.5f);
    auto expectedShares = analyticShares (1000.0, fs);
    expectedShares[clarity] -= 0.1f; // clarity target 0.5 + 0.22

    using Getter = std::function<float (const BlockAnalysis&)>;
    struct Case { const char* name; Signal signal; int blockSize; double seconds; double start, target; Getter value; };
    const Case cases[] {
        { "correlation", sine (1000.0, fs, 0.5f, -0.5f), 480, 1.0, 1.0, -1.0, [] (const BlockAnalysis& a) { return a.getCorrelation(); } },
        { "side to mid", sine (1000.0, fs, 0.5f, -0.5f), 480, 1.0, 0.0, 2.0, [] (const BlockAnalysis& a) { return a.getSideToMidRatio(); } },
        { "sub share", sine (20.0, fs, 0.5f, 0.5f), 4800, 4.0, 0.0, std::norm (onePole (30.0, 20.0, fs)), [] (const BlockAnalysis& a) { return a.getSubShare(); } },
        { "ultra share", sine (18000.0, fs, 0.5f, 0.5f), 4800, 4.0, 0.0, std::norm (1.0 - onePole (16000.0, 18000.0, fs)), [] (const BlockAnalysis& a) { return a.getUltraShare(); } },
        { "crest average", tone, 480, 1.2, 10.0, 3.0103, [] (const BlockAnalysis& a) { return a.getCrestDbAverage(); } },
        { "rms average", tone, 480, 1.2, -18.0, 20.0 * std::log10 (0.5 / std::sqrt (2.0)), [] (const BlockAnalysis& a) { return a.getRmsDbAverage(); } },
        { "clarity dimension", tone, 480, 2.4, 0.5, 0.72, [] (const BlockAnalysis& a) { return a.getDimension (clarity); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockAnalysis analysis;
        analysis.prepare (fs);
        Feeder feed { analysis };
        const int blocks = (int) std::lround (c.seconds * fs / c.blockSize);
        for (int i = 0; i < blocks; ++i)
        {
            feed.block (c.signal, c.blockSize);
            analysis.updateAverages (c.blockSize);
            analysis.trackDimensions (expectedShares, c.blockSize);
        }
        // After one time constant a one-pole has covered 1 - 1/e of the way.
        const double expected = c.target + (c.start - c.target) * std::exp (-1.0);
        EXPECT_NEAR (c.value (analysis), expected, 2.0e-3 * std::max (1.0, std::abs (c.target - c.start)));
    }
}

TEST (BlockAnalysis, OnlyUsableBlocksMoveTheDimensions)
{
    struct Case { float amplitude; bool usable; int code; };
    // Quiet beats peaking: code 1 below 0.006 RMS, code 2 above 0.96 peak.
    const Case cases[] { { 0.005f, false, 1 }, { 0.02f, true, 9 }, { 0.95f, true, 9 }, { 0.97f, false, 2 }, { 1.2f, false, 2 } };
    auto expected = analyticShares (1000.0, 48000.0);
    expected[clarity] -= 0.2f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amplitude);
        BlockAnalysis analysis;
        analysis.prepare (48000.0);
        Feeder feed { analysis };
        for (int i = 0; i < 300; ++i)
        {
            feed.block (sine (1000.0, 48000.0, c.amplitude, c.amplitude), 480);
            analysis.trackDimensions (expected, 480);
        }
        EXPECT_EQ (analysis.isUsableBlock(), c.usable);
        if (c.usable)
        {
            EXPECT_GT (analysis.getDimension (clarity), 0.8f);
        }
        else
        {
            EXPECT_EQ (analysis.getDimensions(), (BandValues { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }));
        }
        EXPECT_EQ (analysis.computeStateCode(), c.code);
    }

    // Opposite channels cancel in the channel average: nothing to track.
    BlockAnalysis opposite;
    opposite.prepare (48000.0);
    Feeder feed { opposite };
    feed.block (sine (1000.0, 48000.0, 0.5f, -0.5f), 4800);
    opposite.trackDimensions (expected, 4800);
    EXPECT_EQ (opposite.getFeatures().monoRms, 0.0f);
    EXPECT_EQ (opposite.getDimension (clarity), 0.5f);
    EXPECT_EQ (opposite.computeStateCode(), 1);
}

TEST (BlockAnalysis, StateCodeNamesTheLargestDeviation)
{
    const auto measured = analyticShares (1000.0, 48000.0);
    struct Case { const char* name; int band; float shift; int code; };
    const Case cases[] {
        { "on target", clarity, 0.0f, 0 },
        { "small deviation", clarity, -0.03f, 0 }, // 0.066 from 0.5 is below 0.08
        { "clarity above", clarity, -0.2f, 9 },
        { "clarity below", clarity, 0.2f, 10 },
        { "weight below", weight, 0.15f, 4 },
        { "punch above", punch, -0.1f, 7 },
        { "air below", air, 0.05f, 16 },
        { "definition above", definition, -0.1f, 13 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto expected = measured;
        expected[(size_t) c.band] += c.shift;
        BlockAnalysis analysis;
        analysis.prepare (48000.0);
        Feeder feed { analysis };
        for (int i = 0; i < 3000; ++i) // 30 s: settled
        {
            feed.block (sine (1000.0, 48000.0, 0.5f, 0.5f), 480);
            analysis.trackDimensions (expected, 480);
        }
        EXPECT_NEAR (analysis.getDimension (c.band), std::clamp (0.5f - c.shift * 2.2f, 0.0f, 1.0f), 1.0e-3);
        EXPECT_EQ (analysis.computeStateCode(), c.code);
    }
}

TEST (BlockAnalysis, TransientMeasureCountsRisingShares)
{
    const double fs = 48000.0;
    BlockAnalysis analysis;
    analysis.prepare (fs);
    Feeder feed { analysis };

    // After prepare every share counts as new.
    feed.block (sine (1000.0, fs, 0.5f, 0.5f), 4800);
    EXPECT_NEAR (analysis.getFeatures().transientMeasure, 1.0f, 1.0e-4f);
    feed.block (sine (1000.0, fs, 0.5f, 0.5f), 4800);
    EXPECT_LT (analysis.getFeatures().transientMeasure, 1.0e-3f);

    // A new tone: the flux is the sum of the share increases between the two steady states.
    feed.block (sine (100.0, fs, 0.5f, 0.5f), 4800);
    const auto before = analyticShares (1000.0, fs), after = analyticShares (100.0, fs);
    float flux = 0.0f;
    for (int b = 0; b < numBands; ++b)
        flux += std::max (0.0f, after[(size_t) b] - before[(size_t) b]);
    EXPECT_NEAR (analysis.getFeatures().transientMeasure, flux, 0.02f);

    analysis.trackDimensions (masterProfiles[0].shares, 4800);
    analysis.onProfileChange();
    EXPECT_EQ (analysis.getDimensions(), (BandValues { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }));
    feed.block (sine (100.0, fs, 0.5f, 0.5f), 4800);
    EXPECT_NEAR (analysis.getFeatures().transientMeasure, 1.0f, 1.0e-4f);
}
