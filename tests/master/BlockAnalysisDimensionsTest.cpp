#include "BlockAnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace solmere::master;

using namespace solmere;
using namespace block_analysis_test;

TEST (BlockAnalysis, SmoothedValuesMoveWithTheirTimeConstants)
{
    const double fs = 48000.0;
    const double bass = wholePeriodsPerFrame (1, fs); // 93.75 Hz, whole periods in every frame
    auto tone = sine (750.0, fs, 0.5f, 0.5f);           // eight periods per frame, a sample on every crest
    auto expectedShares = analyticShares (750.0, fs);
    expectedShares[clarity] -= 0.1f; // clarity target 0.5 + 0.22

    using Getter = std::function<float (const BlockAnalysis&)>;
    struct Case { const char* name; Signal signal; double seconds; double start, target; Getter value; };
    const Case cases[] {
        { "correlation", sine (1000.0, fs, 0.5f, -0.5f), 1.0, 1.0, -1.0, [] (const BlockAnalysis& a) { return a.getCorrelation(); } },
        { "side to mid", sine (1000.0, fs, 0.5f, -0.5f), 1.0, 0.0, 2.0, [] (const BlockAnalysis& a) { return a.getSideToMidRatio(); } },
        { "sub share", sine (bass, fs, 0.5f, 0.5f), 4.0, 0.0, std::norm (onePole (30.0, bass, fs)), [] (const BlockAnalysis& a) { return a.getSubShare(); } },
        { "ultra share", sine (18000.0, fs, 0.5f, 0.5f), 4.0, 0.0, std::norm (1.0 - onePole (16000.0, 18000.0, fs)), [] (const BlockAnalysis& a) { return a.getUltraShare(); } },
        { "crest average", tone, 1.2, 10.0, 3.0103, [] (const BlockAnalysis& a) { return a.getCrestDbAverage(); } },
        { "rms average", tone, 1.2, -18.0, 20.0 * std::log10 (0.5 / std::sqrt (2.0)), [] (const BlockAnalysis& a) { return a.getRmsDbAverage(); } },
        { "clarity dimension", tone, 2.4, 0.5, 0.72, [] (const BlockAnalysis& a) { return a.getDimension (clarity); } },
    };

    // The one-poles move once per analysis frame, whatever block length the host hands over.
    for (int blockSize : { 64, 512, 4096 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
            BlockAnalysis analysis;
            analysis.prepare (fs);
            Feeder feed { analysis };
            int frames = 0;
            while (feed.position + blockSize <= (long long) std::lround (c.seconds * fs))
                frames += feed.walk (c.signal, blockSize, &expectedShares);
            // After t seconds a one-pole of time constant T has covered 1 - exp(-t / T) of the way.
            const double covered = frames * 512.0 / (c.seconds * fs);
            const double expected = c.target + (c.start - c.target) * std::exp (-covered);
            EXPECT_NEAR (covered, 1.0, 4096.0 / (c.seconds * fs));
            EXPECT_NEAR (c.value (analysis), expected, 2.0e-3 * std::max (1.0, std::abs (c.target - c.start)));
        }
}

TEST (BlockAnalysis, OnlyUsableBlocksMoveTheDimensions)
{
    struct Case { float amplitude; bool usable; int code; };
    // Quiet beats peaking: code 1 below 0.006 RMS, code 2 above 0.96 peak.
    const Case cases[] { { 0.005f, false, 1 }, { 0.02f, true, 9 }, { 0.95f, true, 9 }, { 0.97f, false, 2 }, { 1.2f, false, 2 } };
    auto expected = analyticShares (750.0, 48000.0);
    expected[clarity] -= 0.2f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amplitude);
        BlockAnalysis analysis;
        analysis.prepare (48000.0);
        Feeder feed { analysis };
        for (int i = 0; i < 300; ++i)
            feed.walk (sine (750.0, 48000.0, c.amplitude, c.amplitude), 512, &expected); // a sample on every crest
        EXPECT_EQ (analysis.isUsableFrame(), c.usable);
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
    const auto measured = analyticShares (750.0, 48000.0);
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
        for (int i = 0; i < 2800; ++i) // 30 s: settled
            feed.walk (sine (750.0, 48000.0, 0.5f, 0.5f), 512, &expected);
        EXPECT_NEAR (analysis.getDimension (c.band), std::clamp (0.5f - c.shift * 2.2f, 0.0f, 1.0f), 1.0e-3);
        EXPECT_EQ (analysis.computeStateCode(), c.code);
    }
}

TEST (BlockAnalysis, TransientMeasureCountsRisingShares)
{
    const double fs = 48000.0;
    const double low = wholePeriodsPerFrame (1, fs), high = wholePeriodsPerFrame (8, fs); // 93.75 Hz and 750 Hz
    BlockAnalysis analysis;
    analysis.prepare (fs);
    Feeder feed { analysis };

    // After prepare every share of the first frame counts as new.
    feed.block (sine (high, fs, 0.5f, 0.5f), 512);
    EXPECT_NEAR (analysis.getFeatures().transientMeasure, 1.0f, 1.0e-4f);
    for (int i = 0; i < 4; ++i)
        feed.block (sine (high, fs, 0.5f, 0.5f), 512);
    EXPECT_LT (analysis.getFeatures().transientMeasure, 1.0e-3f);

    // A new tone: each frame's flux is the sum of its share increases over the frame before it.
    // The first frame of the new tone carries most of the analytic change between the two steady
    // states; the split's settling adds a little on top in that frame and the next.
    const auto before = analyticShares (high, fs), after = analyticShares (low, fs);
    float flux = 0.0f;
    for (int b = 0; b < numBands; ++b)
        flux += std::max (0.0f, after[(size_t) b] - before[(size_t) b]);
    for (int i = 0; i < 4; ++i)
    {
        const auto previous = analysis.getFeatures().shares;
        feed.block (sine (low, fs, 0.5f, 0.5f), 512);
        const auto& f = analysis.getFeatures();
        float increases = 0.0f;
        for (int b = 0; b < numBands; ++b)
            increases += std::max (0.0f, f.shares[(size_t) b] - previous[(size_t) b]);
        EXPECT_NEAR (f.transientMeasure, increases, 1.0e-6f) << "frame " << i;
        if (i == 0)
            EXPECT_NEAR (f.transientMeasure, flux, 0.1f * flux);
        else
            EXPECT_LT (f.transientMeasure, 0.05f);
    }

    analysis.trackDimensions (masterProfiles[0].shares, 512);
    analysis.onProfileChange();
    EXPECT_EQ (analysis.getDimensions(), (BandValues { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }));
    feed.block (sine (low, fs, 0.5f, 0.5f), 512);
    EXPECT_NEAR (analysis.getFeatures().transientMeasure, 1.0f, 1.0e-4f);
}
