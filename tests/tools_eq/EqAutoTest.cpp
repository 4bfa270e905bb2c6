/*
 * Checks the EQ renderer's automatic correction on a bass-heavy noise signal. One test learns over
 * a passage, holds the result for the whole file and saves the state. It then renders from that
 * state and expects identical bytes and band gains. Others check that a band set by the user keeps
 * its gain and that follow mode adapts without holding.
 */
#include "EqRendererTestSupport.h"

#include "tools/render/eq/EqOptions.h"

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
/** Noise with a strong low end: an EQ that asks for balance takes the weight down. */
Channels heavyBass (int length, double rate)
{
    auto channels = noiseChannels (2, length, 9);
    for (auto& channel : channels)
    {
        double phase = 0.0;
        for (auto& x : channel)
        {
            // Quiet noise at 0.05 sits under a 0.5-amplitude 50 Hz sine. The phase advances by
            // 2π·50/rate per sample, so at 48 kHz one cycle takes 960 samples.
            x = 0.05f * x + 0.5f * (float) std::sin (phase);
            phase += 6.283185307179586 * 50.0 / rate;
        }
    }
    return channels;
}

EqRenderOptions automatic (const juce::File& input, const juce::File& output, CorrectionRun run)
{
    auto options = eqOptionsFor (input, output, {});
    options.correction = run;
    return options;
}
} // namespace

TEST (EqAutomaticRender, LearnsThenRendersTheWholeFileHeldAndItsStateRendersTheSame)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), heavyBass (48000 * 12, 48000.0), 48000.0);

    auto learned = automatic (scratch.file ("in.wav"), scratch.file ("learned.wav"), CorrectionRun::learnThenHold);
    learned.saveState = scratch.file ("song.state");
    const auto result = renderEq (learned);
    ASSERT_EQ (result.exitCode, 0) << result.error;
    EXPECT_TRUE (result.summary.held);
    EXPECT_TRUE (result.summary.correctOn);
    // On the 12-second file the learned passage must span 8 seconds, within 0.11.
    EXPECT_NEAR (result.summary.passageEndSeconds - result.summary.passageStartSeconds, 8.0, 0.11);
    EXPECT_LT (result.summary.bandGainDb[0], -1.0) << "the weight band comes down on a bass-heavy file";
    ASSERT_TRUE (scratch.file ("song.state").existsAsFile());

    // The saved state renders the same file bit for bit: nothing of the listening pass leaks in.
    auto fromState = automatic (scratch.file ("in.wav"), scratch.file ("state.wav"), CorrectionRun::fromState);
    fromState.loadState = scratch.file ("song.state");
    const auto again = renderEq (fromState);
    ASSERT_EQ (again.exitCode, 0) << again.error;
    juce::MemoryBlock a, b;
    ASSERT_TRUE (scratch.file ("learned.wav").loadFileAsData (a));
    ASSERT_TRUE (scratch.file ("state.wav").loadFileAsData (b));
    EXPECT_TRUE (a == b);
    // All seven band gains must match exactly between the learned render and the render driven by
    // the state.
    for (int band = 0; band < 7; ++band)
        EXPECT_FLOAT_EQ (again.summary.bandGainDb[band], result.summary.bandGainDb[band]) << band;
}

TEST (EqAutomaticRender, BandSetByTheUserStaysWhereSet)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), heavyBass (48000 * 10, 48000.0), 48000.0);
    auto options = eqOptionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), { { "weightAmount", "0.75" } });
    options.correction = CorrectionRun::learnThenHold;
    const auto result = renderEq (options);
    ASSERT_EQ (result.exitCode, 0) << result.error;
    EXPECT_NEAR (result.summary.bandGainDb[0], 4.5, 0.01); // (0.75 - 0.5) * 18 dB, whatever the music asks
}

TEST (EqAutomaticRender, FollowAdaptsWithoutHolding)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), heavyBass (48000 * 10, 48000.0), 48000.0);
    const auto result = renderEq (automatic (scratch.file ("in.wav"), scratch.file ("out.wav"), CorrectionRun::follow));
    ASSERT_EQ (result.exitCode, 0) << result.error;
    EXPECT_FALSE (result.summary.held);
    EXPECT_TRUE (result.summary.followMode);
    // Follow mode must still pull the weight band down, by more than 0.5 dB.
    EXPECT_LT (result.summary.bandGainDb[0], -0.5);
}
