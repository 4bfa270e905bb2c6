// Learn, Follow and Hold inside the processor, fed block by block as a host would.
#include "ProcessorHarness.h"

using namespace solmere::master;

using namespace solmere::test;

namespace
{
constexpr int blockSize = 480; // 10 ms at 48 kHz

/** Feeds a steady stereo sine (usable: RMS well above 0.006, peak below 0.96) for a number of seconds. */
struct Feeder
{
    explicit Feeder (Harness& harness) : h (harness) {}

    void seconds (double duration, double frequency = 1000.0, float amplitude = 0.3f)
    {
        blocks ((int) std::lround (duration * 100.0), frequency, amplitude);
    }

    void blocks (int count, double frequency = 1000.0, float amplitude = 0.3f)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < count; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = amplitude * (float) std::sin (phase);
                phase += 2.0 * juce::MathConstants<double>::pi * frequency / 48000.0;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            h.processor->processBlock (buffer, midi);
        }
    }

    Harness& h;
    double phase = 0.0;
};

// The analysis measures frames of 512 samples at 48 kHz, whatever the block length; the capture and
// the correction advance by whole frames.
constexpr int frameLength = 512;

float frameFactor (double seconds) { return 1.0f - std::exp (-(float) frameLength / ((float) seconds * 48000.0f)); }

// Usable audio captured after whole frames covering at least the given seconds of a steady tone.
double capturedSeconds (double seconds, bool partialFrameCounts)
{
    const double frames = seconds * 48000.0 / frameLength;
    return (partialFrameCounts ? std::ceil (frames) : std::floor (frames)) * frameLength / 48000.0;
}
} // namespace

TEST (CorrectionEngine, LearnWithoutAProfileConvergesFastOnItsFirstBlock)
{
    Harness h;
    h.prepare();
    Feeder feed (h);
    feed.seconds (4.0); // correct off: the analysis settles, nothing moves
    auto& p = *h.processor;
    ASSERT_FALSE (p.isBandHeld (2));

    h.set ("correct", 1.0f);
    float targets[7], frequencies[7];
    p.computeOptimizedTargets (targets, frequencies);
    feed.blocks (1); // 4 s ended on a frame boundary: this block of 480 completes no frame, nothing moves
    EXPECT_FALSE (p.isBandHeld (2));
    feed.blocks (1); // one frame completes here
    float after[7], afterFrequencies[7];
    p.computeOptimizedTargets (after, afterFrequencies);
    // The first completed frame restarts Learn from the present amounts (0.5) with the 0.82 s time
    // constant, moving by one frame.
    for (int b = 0; b < 7; ++b)
        EXPECT_NEAR (p.getHeldAmount (b), 0.5f + frameFactor (0.82) * (after[b] - 0.5f), 1.0e-5f) << b;
    EXPECT_GT (std::abs (after[2] - 0.5f), 0.05f) << "a 1 kHz sine asks for a clarity move";

    // And it converges towards the live targets.
    feed.seconds (6.0);
    p.computeOptimizedTargets (after, afterFrequencies);
    for (int b = 0; b < 7; ++b)
        EXPECT_NEAR (p.getHeldAmount (b), after[b], 0.02f) << b;
}

TEST (CorrectionEngine, PassageLengthFollowsTheProfile)
{
    struct Case
    {
        int profile;
        double seconds;
    };
    for (const auto& c : { Case { 0, 7.5 }, Case { 7, 8.5 }, Case { 1, 6.5 } })
    {
        Harness h;
        h.set ("sourceContext", (float) c.profile);
        h.prepare();
        Feeder feed (h);
        auto& p = *h.processor;
        p.beginLearnPassageFromEditor();
        int blocks = 0;
        while (p.getLearnCaptureState() != 3 && blocks < 2000)
        {
            feed.blocks (1);
            ++blocks;
        }
        // The passage closes with the first whole frame that brings it to its length.
        const double samples = capturedSeconds (c.seconds, true) * 48000.0;
        EXPECT_EQ (blocks, (int) std::ceil (samples / blockSize)) << p.getSourceContextName (c.profile);
        EXPECT_TRUE (p.hasLearnedProfile());
        EXPECT_EQ (p.getLearnPassageCount(), 1);
        EXPECT_FLOAT_EQ (p.getLearnCaptureProgress(), 1.0f);
        EXPECT_TRUE (p.consumeLearnAutoHoldRequestFromEditor());
        feed.seconds (1.0);
        EXPECT_FALSE (p.consumeLearnAutoHoldRequestFromEditor()) << "exactly one auto-hold request";
    }
}

TEST (CorrectionEngine, ASecondLearnRequestClosesOnlyAfterTwoAndAHalfSeconds)
{
    Harness h;
    h.prepare();
    Feeder feed (h);
    auto& p = *h.processor;
    p.beginLearnPassageFromEditor();
    feed.seconds (1.0);
    p.beginLearnPassageFromEditor();
    feed.blocks (1);
    EXPECT_EQ (p.getLearnCaptureState(), 1) << "too early: ignored";
    EXPECT_NEAR (p.getLearnCaptureProgress(), (float) (capturedSeconds (1.01, false) / 7.5), 1.0e-6f);

    feed.seconds (2.0);
    p.beginLearnPassageFromEditor();
    feed.blocks (1);
    EXPECT_EQ (p.getLearnCaptureState(), 3);
    EXPECT_TRUE (p.hasLearnedProfile());
}

TEST (CorrectionEngine, SilenceDoesNotCountTowardsThePassage)
{
    Harness h;
    h.prepare();
    Feeder feed (h);
    auto& p = *h.processor;
    p.beginLearnPassageFromEditor();
    feed.seconds (3.0);
    feed.seconds (5.0, 1000.0, 0.0f);
    EXPECT_EQ (p.getLearnCaptureState(), 1);
    // The frame that straddles the end of the tone is still loud enough to count.
    EXPECT_NEAR (p.getLearnCaptureProgress(), (float) (capturedSeconds (3.0, true) / 7.5), 1.0e-6f);
}

TEST (CorrectionEngine, ChangingTheProfileDiscardsACaptureAndTheLearnedProfile)
{
    Harness h;
    h.prepare();
    Feeder feed (h);
    auto& p = *h.processor;
    p.beginLearnPassageFromEditor();
    feed.seconds (8.0);
    ASSERT_TRUE (p.hasLearnedProfile());
    p.setSourceContextFromEditor (4);
    EXPECT_FALSE (p.hasLearnedProfile());
    EXPECT_EQ (p.getLearnCaptureState(), 0);
    EXPECT_EQ (p.getLearnPassageCount(), 0);
    EXPECT_EQ (p.getSourceContext(), 4);
    feed.blocks (1);
    for (int b = 0; b < 7; ++b)
        EXPECT_NEAR (p.getAnalysisDimensionValue (b), 0.5f, 0.01f) << "dimensions restart against the new profile";

    // A passage being captured is dropped too, and the next one starts from nothing.
    p.beginLearnPassageFromEditor();
    feed.seconds (3.0);
    ASSERT_EQ (p.getLearnCaptureState(), 1);
    p.setSourceContextFromEditor (1);
    EXPECT_EQ (p.getLearnCaptureState(), 0);
    EXPECT_FLOAT_EQ (p.getLearnCaptureProgress(), 0.0f);
    feed.seconds (10.0);
    EXPECT_EQ (p.getLearnCaptureState(), 0) << "nothing is captured until Learn is asked for again";
    EXPECT_FALSE (p.hasLearnedProfile());
}

TEST (CorrectionEngine, HoldFreezesEveryAutomaticValueWhileTheMusicChanges)
{
    Harness h;
    h.set ("correct", 1.0f);
    h.set ("correctionMode", 1.0f);
    h.prepare();
    Feeder feed (h);
    auto& p = *h.processor;
    feed.seconds (6.0, 1000.0);

    p.setCorrectionHoldFromEditor (true);
    feed.blocks (1);
    std::vector<float> frozen;
    for (int b = 0; b < 7; ++b)
        frozen.insert (frozen.end(), { p.getHeldAmount (b), p.getHeldFrequency (b) });
    for (int c = 0; c < solmere::master::numAutoControls; ++c)
        frozen.push_back (p.getAutoControlValue ((PellixAudioProcessor::AutoControl) c));

    feed.seconds (6.0, 150.0, 0.5f); // very different music
    std::vector<float> now;
    for (int b = 0; b < 7; ++b)
        now.insert (now.end(), { p.getHeldAmount (b), p.getHeldFrequency (b) });
    for (int c = 0; c < solmere::master::numAutoControls; ++c)
        now.push_back (p.getAutoControlValue ((PellixAudioProcessor::AutoControl) c));
    EXPECT_EQ (now, frozen);

    // Released, Follow continues from the frozen values.
    p.setCorrectionHoldFromEditor (false);
    feed.seconds (2.0, 150.0, 0.5f);
    EXPECT_NE (p.getHeldAmount (5), frozen[10]);
}

TEST (CorrectionEngine, ManualControlsAndLockedSectionsNeverMove)
{
    Harness h;
    h.set ("correct", 1.0f);
    h.set ("correctionMode", 1.0f);
    h.set ("compressorLocked", 1.0f);
    h.prepare();
    auto& p = *h.processor;
    p.setDimensionAmountFromEditor (2, 0.61f);
    p.setLimiterDriveDbFromEditor (4.0f);
    const float glue = p.getAutoControlValue (PellixAudioProcessor::autoCompressorGlue);

    Feeder feed (h);
    feed.seconds (8.0, 1000.0);
    EXPECT_FLOAT_EQ (p.getHeldAmount (2), 0.61f);
    EXPECT_FLOAT_EQ (p.getLimiterDriveDb(), 4.0f);
    EXPECT_FLOAT_EQ (p.getAutoControlValue (PellixAudioProcessor::autoCompressorGlue), glue);
    EXPECT_NE (p.getHeldAmount (0), 0.5f) << "an untouched band does move";

    h.set ("eqLocked", 1.0f);
    const float weightBefore = p.getHeldAmount (0);
    feed.seconds (3.0, 300.0);
    EXPECT_FLOAT_EQ (p.getHeldAmount (0), weightBefore);
}

TEST (CorrectionEngine, NothingMovesOnUnusableBlocksOrWithCorrectOff)
{
    Harness h;
    h.set ("correct", 1.0f);
    h.prepare();
    Feeder feed (h);
    auto& p = *h.processor;
    feed.seconds (3.0, 1000.0, 0.001f);  // too quiet
    feed.seconds (3.0, 1000.0, 0.99f);   // too hot
    for (int b = 0; b < 7; ++b)
        EXPECT_FALSE (p.isBandHeld (b));
    EXPECT_FLOAT_EQ (p.getCorrectionStrengthForBand (3), 0.0f);
    EXPECT_FLOAT_EQ (p.getCorrectionTargetAmountForBand (3), 0.5f);
}
