// Same audio, same master, at any block size: the analysis measures fixed frames of 512 samples at
// 48 kHz whatever block length the host hands over, so the automatic controls settle on the same values.
#include "BlockAnalysisTestSupport.h"
#include "ProcessorHarness.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace solmere::master;

using namespace solmere;

namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlockSizes[] { 32, 64, 512, 1000, 4096 };

/** Mix-like test material: a pink-ish noise bed with a little decorrelated side, hiss above 16 kHz,
    and drum-like bursts (falling-sine kicks, noise snares). The first section is dynamic (a quiet bed
    under sparse, strong hits), the rest dense (a loud bed under frequent hits). */
std::vector<std::vector<float>> drumsOverNoise (double fs, double seconds, double dynamicSeconds)
{
    const int length = (int) (seconds * fs);
    const int dense = (int) (dynamicSeconds * fs);
    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) length));
    std::mt19937 random (7);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);
    std::uniform_real_distribution<double> gap (0.0, 1.0);

    struct Hit { int start; bool kick; float amplitude; };
    std::vector<Hit> hits;
    for (int t = 0; t < length;)
    {
        const bool inDense = t >= dense;
        hits.push_back ({ t, gap (random) < (inDense ? 0.5 : 0.6), inDense ? 0.7f : 1.0f });
        t += (int) (fs * (inDense ? 0.12 + 0.13 * gap (random) : 0.35 + 0.55 * gap (random)));
    }

    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, side = 0.0f;
    size_t next = 0;
    std::vector<Hit> sounding;
    for (int i = 0; i < length; ++i)
    {
        while (next < hits.size() && hits[next].start == i)
            sounding.push_back (hits[next++]);

        const float w = white (random);
        b0 = 0.997f * b0 + 0.002f * w;
        b1 = 0.985f * b1 + 0.032f * w;
        b2 = 0.950f * b2 + 0.048f * w;
        const float pink = b0 + b1 + b2 + 0.05f * w;
        side += (white (random) - side) * 0.2f;
        const float hiss = 0.2f * white (random);
        const float bed = i < dense ? 0.1f : 0.3f;

        double drums = 0.0;
        for (size_t h = 0; h < sounding.size();)
        {
            const double dt = (i - sounding[h].start) / fs;
            if (dt > 0.5)
            {
                sounding.erase (sounding.begin() + (long) h);
                continue;
            }
            const double a = sounding[h].amplitude;
            if (sounding[h].kick)
                drums += a * 0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * (90.0 * dt + 3.0 * (1.0 - std::exp (-dt / 0.03))))
                         * std::exp (-dt / 0.12);
            else
                drums += a * (0.35 * (double) white (random) + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 190.0 * dt)) * std::exp (-dt / 0.06);
            ++h;
        }

        out[0][(size_t) i] = 0.45f * (bed * (pink + 0.25f * side) + hiss + (float) drums);
        out[1][(size_t) i] = 0.45f * (bed * (pink - 0.25f * side) + hiss + (float) drums);
    }
    return out;
}

/** Twelve seconds: five dynamic, seven dense. */
const std::vector<std::vector<float>>& material (double sampleRate = rate)
{
    static const auto at48 = drumsOverNoise (48000.0, 12.0, 5.0);
    static const auto at44 = drumsOverNoise (44100.0, 12.0, 5.0);
    jassert (sampleRate == 48000.0 || sampleRate == 44100.0);
    return sampleRate == 44100.0 ? at44 : at48;
}

/** Where the automatic controls stand after the material, and what Learn made of it. */
struct Settled
{
    float glue = 0, speed = 0, mix = 0, liftDb = 0, width = 0, lowCut = 0, highCut = 0;
    std::array<float, numBands> bandGainDb {};
    bool learned = false;
    int dynamicsClass = -1;
    float largestLimiterReductionDb = 0;
};

/** Runs the material through a fresh processor in blocks of the given length: correct on, Learn
    pressed at the start, in Learn or Follow mode, aiming at -14 LUFS. */
Settled settle (int blockSize, int mode, double sampleRate = rate)
{
    test::Harness h (sampleRate, blockSize);
    h.set ("loudnessTarget", 0.0f); // -14 LUFS keeps the maximizer's reduction low (see below)
    h.prepare();
    auto& p = *h.processor;
    p.setCorrectEnabledFromEditor (true);
    p.setCorrectionModeFromEditor (mode);
    p.beginLearnPassageFromEditor();

    const auto& input = material (sampleRate);
    const int length = (int) input[0].size();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Settled s;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
        p.processBlock (buffer, midi);
        s.largestLimiterReductionDb = std::max (s.largestLimiterReductionDb, p.getLimiterGainReductionDb());
    }

    using P = PellixAudioProcessor;
    s.glue = p.getAutoControlValue (P::autoCompressorGlue);
    s.speed = p.getAutoControlValue (P::autoCompressorSpeed);
    s.mix = p.getAutoControlValue (P::autoCompressorMix);
    s.liftDb = p.getAutoControlValue (P::autoLimiterDrive);
    s.width = p.getAutoControlValue (P::autoStereoWidth);
    s.lowCut = p.getAutoControlValue (P::autoLowCut);
    s.highCut = p.getAutoControlValue (P::autoHighCut);
    for (int b = 0; b < numBands; ++b)
        s.bandGainDb[(size_t) b] = (p.getHeldAmount (b) - 0.5f) * 18.0f;
    s.learned = p.hasLearnedProfile();
    s.dynamicsClass = p.getLearnedDynamicsProfile();
    return s;
}

/** The one-frame features of the analysis, in order of completion. */
struct FrameRecord
{
    float crestDb, rmsDb, transient, correlation, sideToMid, subShare, ultraShare, allChannelPeak;
    BandValues shares;
};

struct AnalysisRun
{
    std::vector<FrameRecord> frames;
    float crestAverage, rmsAverage, transientAverage, correlation, sideToMid, subShare, ultraShare;
    BandValues dimensions;
};

/** Walks the material through a block analysis in blocks whose lengths cycle through the given list. */
AnalysisRun analyseInBlocks (const std::vector<int>& blockSizes, double seconds)
{
    const auto& input = material();
    const int length = (int) (seconds * rate);
    BlockAnalysis analysis;
    analysis.prepare (rate);
    const auto& expected = masterProfiles[0].shares;
    AnalysisRun run;
    size_t next = 0;
    for (int start = 0; start < length;)
    {
        const int n = std::min (blockSizes[next++ % blockSizes.size()], length - start);
        const float* channels[] { input[0].data() + start, input[1].data() + start };
        analysis.beginBlock (channels, 2, n);
        while (analysis.nextFrame())
        {
            analysis.updateAverages (analysis.getFrameLength());
            analysis.trackDimensions (expected, analysis.getFrameLength());
            const auto& f = analysis.getFeatures();
            run.frames.push_back ({ f.crestDb, f.rmsDb, f.transientMeasure, f.correlation, f.sideToMidRatio, f.subShare,
                                    f.ultraShare, f.allChannelPeak, f.shares });
        }
        start += n;
    }
    run.crestAverage = analysis.getCrestDbAverage();
    run.rmsAverage = analysis.getRmsDbAverage();
    run.transientAverage = analysis.getTransientAverage();
    run.correlation = analysis.getCorrelation();
    run.sideToMid = analysis.getSideToMidRatio();
    run.subShare = analysis.getSubShare();
    run.ultraShare = analysis.getUltraShare();
    run.dimensions = analysis.getDimensions();
    return run;
}
} // namespace

TEST (BlockSizeInvariance, FrameLengthIsTheSameDurationAtEveryRate)
{
    EXPECT_EQ (BlockAnalysis::frameLengthFor (48000.0), 512);
    EXPECT_EQ (BlockAnalysis::frameLengthFor (44100.0), 470); // 470.4
    EXPECT_EQ (BlockAnalysis::frameLengthFor (88200.0), 941); // 940.8
    EXPECT_EQ (BlockAnalysis::frameLengthFor (96000.0), 1024);
    EXPECT_EQ (BlockAnalysis::frameLengthFor (192000.0), 2048);
    EXPECT_EQ (BlockAnalysis::frameLengthFor (8000.0), 85); // 85.3
    EXPECT_EQ (BlockAnalysis::frameLengthFor (1.0), 1);
}

TEST (BlockSizeInvariance, AFrameLeftUnfinishedContinuesInTheNextBlock)
{
    using namespace block_analysis_test;
    const auto tone = sine (750.0, rate, 0.5f, 0.5f);

    // Blocks of 64: one frame every eighth block.
    {
        BlockAnalysis analysis;
        analysis.prepare (rate);
        Feeder feed { analysis };
        for (int i = 1; i <= 24; ++i)
        {
            EXPECT_EQ (feed.block (tone, 64), i % 8 == 0 ? 1 : 0) << "block " << i;
            EXPECT_EQ (analysis.getNumFrameMarks(), i % 8 == 0 ? 1 : 0);
        }
        EXPECT_EQ (analysis.getFrameMark (0).end, 64);
    }

    // A block of 4096 completes eight frames, each marked where it ends.
    {
        BlockAnalysis analysis;
        analysis.prepare (rate);
        Feeder feed { analysis };
        EXPECT_EQ (feed.block (tone, 4096), 8);
        ASSERT_EQ (analysis.getNumFrameMarks(), 8);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (analysis.getFrameMark (i).end, 512 * (i + 1));
            EXPECT_NEAR (analysis.getFrameMark (i).crest, std::sqrt (2.0f), 1.0e-4f);
            EXPECT_NEAR (analysis.getFrameMark (i).allChannelPeak, 0.5f, 1.0e-6f);
        }
    }

    // Blocks of 1000: the second block finishes the frame the first left open, then one more.
    {
        BlockAnalysis analysis;
        analysis.prepare (rate);
        Feeder feed { analysis };
        EXPECT_EQ (feed.block (tone, 1000), 1);
        EXPECT_EQ (analysis.getFrameMark (0).end, 512);
        EXPECT_EQ (feed.block (sine (750.0, rate, 0.25f, 0.25f), 1000), 2);
        EXPECT_EQ (analysis.getFrameMark (0).end, 24);  // 488 samples of the first block, 24 of this one
        EXPECT_EQ (analysis.getFrameMark (1).end, 536);
        EXPECT_NEAR (analysis.getFrameMark (0).allChannelPeak, 0.5f, 1.0e-6f);
        EXPECT_NEAR (analysis.getFrameMark (1).allChannelPeak, 0.25f, 1.0e-6f);

        // The audio path follows the frames: each completed frame governs its own samples, the frame
        // still in progress is governed by the latest completed one.
        std::vector<std::array<int, 2>> stretches;
        std::vector<float> peaks;
        analysis.forEachStretch (1000, [&] (int start, int length, const FrameMark& mark)
        {
            stretches.push_back ({ start, length });
            peaks.push_back (mark.allChannelPeak);
        });
        EXPECT_EQ (stretches, (std::vector<std::array<int, 2>> { { 0, 24 }, { 24, 512 }, { 536, 464 } }));
        EXPECT_EQ (peaks, (std::vector<float> { analysis.getFrameMark (0).allChannelPeak, analysis.getFrameMark (1).allChannelPeak,
                                                analysis.getFeatures().allChannelPeak }));

        // A block that completes no frame is one stretch under the latest frame.
        EXPECT_EQ (feed.block (tone, 40), 0); // 464 + 40 samples of the frame in progress
        int calls = 0;
        analysis.forEachStretch (40, [&] (int start, int length, const FrameMark& mark)
        {
            ++calls;
            EXPECT_EQ (start, 0);
            EXPECT_EQ (length, 40);
            EXPECT_NEAR (mark.allChannelPeak, 0.25f, 1.0e-6f);
        });
        EXPECT_EQ (calls, 1);
    }

    // A block of more frames than there are marks: the last mark keeps the newest frame.
    {
        BlockAnalysis analysis;
        analysis.prepare (rate);
        Feeder feed { analysis };
        const int frames = BlockAnalysis::maxFrameMarks + 3;
        EXPECT_EQ (feed.block (tone, frames * 512), frames);
        EXPECT_EQ (analysis.getNumFrameMarks(), BlockAnalysis::maxFrameMarks);
        EXPECT_EQ (analysis.getFrameMark (BlockAnalysis::maxFrameMarks - 1).end, frames * 512);
        int covered = 0;
        analysis.forEachStretch (frames * 512, [&] (int start, int length, const FrameMark&)
        {
            EXPECT_EQ (start, covered);
            covered += length;
        });
        EXPECT_EQ (covered, frames * 512);
    }
}

// The root of the fault: crest, level, transients, shares and the stereo image were measured over
// the host's block. Measured over frames, every frame and every average is the same at any block size.
TEST (BlockSizeInvariance, TheAnalysisMeasuresTheSameFramesAtAnyBlockSize)
{
    const double seconds = 6.0;
    const auto reference = analyseInBlocks ({ 512 }, seconds);
    ASSERT_EQ (reference.frames.size(), (size_t) (seconds * rate / 512));

    const std::vector<std::vector<int>> layouts { { 32 }, { 64 }, { 1000 }, { 4096 }, { 1, 7, 300, 2000, 13, 511, 4097 } };
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << layout[0] << (layout.size() > 1 ? " and others" : ""));
        const auto run = analyseInBlocks (layout, seconds);
        ASSERT_EQ (run.frames.size(), reference.frames.size());
        for (size_t i = 0; i < run.frames.size(); ++i)
        {
            const auto& a = run.frames[i];
            const auto& r = reference.frames[i];
            ASSERT_NEAR (a.crestDb, r.crestDb, 1.0e-3f) << "frame " << i;
            ASSERT_NEAR (a.rmsDb, r.rmsDb, 1.0e-3f) << "frame " << i;
            ASSERT_NEAR (a.transient, r.transient, 1.0e-4f) << "frame " << i;
            ASSERT_NEAR (a.correlation, r.correlation, 1.0e-4f) << "frame " << i;
            ASSERT_NEAR (a.sideToMid, r.sideToMid, 1.0e-4f) << "frame " << i;
            ASSERT_NEAR (a.subShare, r.subShare, 1.0e-4f) << "frame " << i;
            ASSERT_NEAR (a.ultraShare, r.ultraShare, 1.0e-4f) << "frame " << i;
            ASSERT_EQ (a.allChannelPeak, r.allChannelPeak) << "frame " << i;
            for (size_t b = 0; b < (size_t) numBands; ++b)
                ASSERT_NEAR (a.shares[b], r.shares[b], 1.0e-4f) << "frame " << i << ", band " << b;
        }
        EXPECT_NEAR (run.crestAverage, reference.crestAverage, 1.0e-3f);
        EXPECT_NEAR (run.rmsAverage, reference.rmsAverage, 1.0e-3f);
        EXPECT_NEAR (run.transientAverage, reference.transientAverage, 1.0e-4f);
        EXPECT_NEAR (run.correlation, reference.correlation, 1.0e-4f);
        EXPECT_NEAR (run.sideToMid, reference.sideToMid, 1.0e-4f);
        EXPECT_NEAR (run.subShare, reference.subShare, 1.0e-4f);
        EXPECT_NEAR (run.ultraShare, reference.ultraShare, 1.0e-4f);
        for (size_t b = 0; b < (size_t) numBands; ++b)
            EXPECT_NEAR (run.dimensions[b], reference.dimensions[b], 1.0e-4f) << "band " << b;
    }
}

/** Expects every settled control of a run within 0.02 (normalised) or 0.1 dB of the reference run's. */
void expectSameMaster (const Settled& s, const Settled& r)
{
    ASSERT_LE (s.largestLimiterReductionDb, 2.5f) << "the lift would depend on the maximizer's reduction feed";
    EXPECT_TRUE (s.learned);
    EXPECT_EQ (s.dynamicsClass, r.dynamicsClass);
    EXPECT_NEAR (s.glue, r.glue, 0.02f);
    EXPECT_NEAR (s.speed, r.speed, 0.02f);
    EXPECT_NEAR (s.mix, r.mix, 0.02f);
    EXPECT_NEAR (s.width, r.width, 0.02f);
    EXPECT_NEAR (s.lowCut, r.lowCut, 0.02f);
    EXPECT_NEAR (s.highCut, r.highCut, 0.02f);
    EXPECT_NEAR (s.liftDb, r.liftDb, 0.1f);
    for (size_t b = 0; b < (size_t) numBands; ++b)
        EXPECT_NEAR (s.bandGainDb[b], r.bandGainDb[b], 0.1f) << "band " << b;
}

// One signal processed at several block sizes: the controls Learn and Follow settle on agree within
// 0.02 (normalised) and 0.1 dB, and Learn names the same dynamics class. Before the analysis measured
// frames, this material gave at blocks of 32 / 512 / 4096 in Follow: glue 0.74 / 0.72 / 0.59, lift
// 3.6 / 3.5 / 2.5 dB, low cut 0.14 / 0.06 / 0.06, weight +0.5 / -0.1 / -0.2 dB, and Learn called it
// "Dense" at 512 but "Steady" at 4096. The material aims at -14 LUFS so that the maximizer's
// reduction stays under the 2.5 dB at which it starts to lower the lift target: that feed is the
// maximizer's per-block reading and is not part of this test.
TEST (BlockSizeInvariance, SettledControlsAgreeAtAnyBlockSize)
{
    for (int mode : { 0, 1 })
    {
        SCOPED_TRACE (mode == 0 ? "Learn" : "Follow");
        std::vector<Settled> runs;
        for (int blockSize : hostBlockSizes)
            runs.push_back (settle (blockSize, mode));

        const auto& reference = runs[2]; // blocks of 512: the behaviour before frames existed
        ASSERT_TRUE (reference.learned);
        EXPECT_GT (reference.lowCut, 0.05f) << "the material should ask for a low cut";
        EXPECT_GT (reference.highCut, 0.0f) << "the material should ask for a high cut";
        for (size_t i = 0; i < runs.size(); ++i)
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << hostBlockSizes[i]);
            expectSameMaster (runs[i], reference);
        }
    }
}

// At 44.1 kHz the frame is 470 samples; host blocks of 64 and 4096 still agree with blocks of 470.
TEST (BlockSizeInvariance, SettledControlsAgreeAtAnyBlockSizeAt44k1)
{
    const auto reference = settle (470, 1, 44100.0);
    ASSERT_TRUE (reference.learned);
    for (int blockSize : { 64, 512, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        expectSameMaster (settle (blockSize, 1, 44100.0), reference);
    }
}
