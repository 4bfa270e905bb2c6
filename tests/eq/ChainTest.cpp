/*
 * Drives the EQ processor through the test Harness, which prepares it, sets parameters by ID and
 * runs channel vectors through it, then checks the audio and the processor's meter and analysis
 * getters. Most tests call prepare before setting parameters and running; one sets a parameter
 * first to show that prepare still starts the band smoothing flat. Outputs are compared either bit
 * for bit or as dB ratios over a tail that skips smoothing and filter settling. Other tests call
 * processBlock and processBlockBypassed directly on juce buffers to cover host paths the Harness
 * does not take: double precision, empty or channel-less blocks, and a block before prepare.
 */
#include "ProcessorHarness.h"

#include "core/DimensionState.h"

#include <limits>

namespace solmere::eq::test
{
namespace
{
// Left and right come from noise calls that differ only in their third argument.
Signal stereoNoise (int length, float amplitude = 0.3f)
{
    return { noise (length, amplitude, 1), noise (length, amplitude, 2) };
}

// Root mean square from index from to the end, summed in double; callers pass a from below the
// length, e.g. 72000 of 96000 to measure only the last 24000 samples.
double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * (double) x[i];
    return std::sqrt (sum / (double) (x.size() - from));
}

// Level change in dB over the same tail of both signals: an output at twice the input's RMS reads
// about +6.02.
double ratioDb (const std::vector<float>& out, const std::vector<float>& in, size_t from)
{
    return 20.0 * std::log10 (rms (out, from) / rms (in, from));
}
} // namespace

TEST (EqChain, NeutralSettingsAreTransparentAndAddNoLatency)
{
    struct Case { double rate; int block; int channels; };
    // The odd block of 33 at 192 kHz and the mono cases check that transparency holds whatever the
    // block size or channel count.
    for (const auto& c : { Case { 44100.0, 256, 1 }, Case { 44100.0, 256, 2 }, Case { 96000.0, 1000, 2 }, Case { 192000.0, 33, 1 } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        const int channels = c.channels;
        Harness h (c.rate, c.block, channels);
        h.prepare();
        EXPECT_EQ (h.processor->getLatencySamples(), 0);
        Signal in = channels == 1 ? Signal { noise (44100, 0.5f, 3) } : stereoNoise (44100, 0.5f);
        const auto out = h.run (in);
        // A tolerance of 1e-6 rather than equality, unlike the return-to-default test below.
        for (size_t ch = 0; ch < in.size(); ++ch)
            for (size_t i = 0; i < in[ch].size(); ++i)
                ASSERT_NEAR (out[ch][i], in[ch][i], 1.0e-6f) << "channel " << ch << " sample " << i;
    }
}

TEST (EqChain, ABandOrCutSetBackToItsDefaultIsBitExactAgain)
{
    // A user moves one control in the host and puts it back. Once the smoothing has had its time the
    // chain must pass audio untouched again, not a hair off flat with its section still running.
    struct Control { juce::String id; float moved, byDefault; };
    std::vector<Control> controls;
    // Each band's Amount is pushed to both ends (0 and 1) before returning to its default of 0.5;
    // the cuts go from 0 to 1 and back.
    for (int b = 0; b < numBands; ++b)
        for (float moved : { 0.0f, 1.0f })
            controls.push_back ({ juce::String (bandKey (b)) + "Amount", moved, 0.5f });
    controls.push_back ({ "lowCut", 1.0f, 0.0f });
    controls.push_back ({ "highCut", 1.0f, 0.0f });

    struct Host { double rate; int block; };
    for (const auto& host : { Host { 48000.0, 512 }, Host { 44100.0, 37 }, Host { 96000.0, 4096 } })
    {
        // The amount smoothing (18 % per block) comes within a hair of flat in under 50 blocks; the band
        // gains then glide for 80 ms and the cuts for 450 ms.
        const int settle = 50 * host.block + (int) (0.5 * host.rate);
        for (const auto& c : controls)
        {
            SCOPED_TRACE (c.id + " " + juce::String (c.moved) + " at " + juce::String (host.rate) + " Hz, blocks of " + juce::String (host.block));
            Harness h (host.rate, host.block);
            h.prepare();
            h.set (c.id, c.moved);
            h.run (stereoNoise ((int) (0.5 * host.rate), 0.9f));
            h.set (c.id, c.byDefault);
            h.run (stereoNoise (settle, 0.9f));

            // Fresh noise, judged by exact equality: any section still running, however close to
            // flat, leaves a nonzero difference.
            const Signal in { noise ((int) (0.25 * host.rate), 0.9f, 11), noise ((int) (0.25 * host.rate), 0.9f, 12) };
            const auto out = h.run (in);
            float largest = 0.0f;
            for (size_t ch = 0; ch < in.size(); ++ch)
                for (size_t i = 0; i < in[ch].size(); ++i)
                    largest = std::max (largest, std::abs (out[ch][i] - in[ch][i]));
            EXPECT_EQ (largest, 0.0f);
        }
    }
}

TEST (EqChain, DynamicsParametersChangeNothing)
{
    // The EQ has no compressor or limiter: their five parameters are kept for the host and the editor only.
    Harness plain, dynamics;
    // Both processors get identical EQ settings, so the dynamics parameters set below are the only
    // difference between them.
    for (auto* h : { &plain, &dynamics })
    {
        h->prepare();
        h->set ("correct", 1.0f);
        h->set ("clarityAmount", 0.7f);
    }
    dynamics.set ("compressorGlue", 1.0f);
    dynamics.set ("compressorSpeed", 0.0f);
    dynamics.set ("compressorMix", 1.0f);
    dynamics.set ("limiterDrive", 6.0f);
    dynamics.set ("limiterCeiling", -6.0f);

    const auto in = stereoNoise (24000, 0.9f);
    // Vector equality compares every sample of both channels bit for bit.
    EXPECT_EQ (plain.run (in), dynamics.run (in));
    EXPECT_EQ (dynamics.processor->getCompressorGainReductionDb(), 0.0f);
    EXPECT_EQ (dynamics.processor->getLimiterGainReductionDb(), 0.0f);
}

TEST (EqChain, EditorIsCreated)
{
    PellixAudioProcessor processor;
    // The editor is declared after the processor, so the unique_ptr deletes it before the
    // processor is destroyed.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
}

TEST (EqChain, BypassPassesInputBitForBitAndKeepsAnalysing)
{
    Harness h;
    h.prepare();
    // Gain, weight, low cut and correction would all change the output, so bit-exact output shows
    // the bypass parameter overrides them.
    h.set ("overallGain", -6.0f);
    h.set ("weightAmount", 1.0f);
    h.set ("lowCut", 0.5f);
    h.set ("correct", 1.0f);
    h.set ("bypass", 1.0f);

    const auto in = stereoNoise (48000);
    const auto out = h.run (in);
    EXPECT_EQ (out, in);
    EXPECT_GT (h.processor->getSignalRms(), 0.1f);
    EXPECT_GT (h.processor->getInputPeakDb (0), -12.0f);
    // In bypass the output meter reads the same as the input meter, while the RMS and input peak
    // show analysis still ran.
    EXPECT_EQ (h.processor->getOutputPeakDb (1), h.processor->getInputPeakDb (1));

    // The host's bypass path: input untouched, outputs beyond the inputs cleared.
    Harness host;
    host.prepare();
    host.set ("overallGain", -6.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, in[(size_t) ch].data(), 512);
    juce::MidiBuffer midi;
    // Calls the host's bypass entry directly on a single 512-sample buffer, without the bypass
    // parameter set.
    host.processor->processBlockBypassed (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), in[(size_t) ch][(size_t) i]);
}

TEST (EqChain, LeavingBypassStartsTheTrimAtUnity)
{
    Harness h;
    h.prepare();
    h.set ("correct", 1.0f);
    const auto loud = sine (1000.0, h.rate, 48000, 0.999f);

    // Without bypass a full-scale sine settles at a trim of -0.85 dB.
    const auto settled = h.run ({ loud, loud });
    // The expectation scales -0.85 dB by (0.999 - 0.82) / 0.18, about 0.994, giving about -0.845
    // dB, measured over the second half once the trim has settled.
    EXPECT_NEAR (ratioDb (settled[0], loud, 24000), -0.85 * (0.999 - 0.82) / 0.18, 0.01);

    h.set ("bypass", 1.0f);
    h.run ({ loud, loud });
    h.set ("bypass", 0.0f);
    const auto resumed = h.run ({ loud, loud });
    // The first 20 samples stay within 5e-4 of the input: after bypass the trim ramps from unity
    // instead of jumping back to its settled value.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_NEAR (resumed[0][i], loud[i], 5.0e-4f) << i; // the ramp has only just left 1
    EXPECT_NEAR (ratioDb (resumed[0], loud, 24000), -0.85 * (0.999 - 0.82) / 0.18, 0.01);
}

TEST (EqChain, OutputTrimTakesBackBoostsByAtMostTwoDecibels)
{
    struct Case { const char* what; bool correct; float weightAmount; float amplitude; double expectedDb; };
    const Case cases[] {
        { "correct off: no trim", false, 0.5f, 0.999f, 0.0 },
        { "quiet, flat: no trim", true, 0.5f, 0.1f, 0.0 },
        { "quiet, +9 dB band: 0.25 x 9 clamps to 2", true, 1.0f, 0.1f, -2.0 },
        { "quiet, +3.6 dB band: 0.9 dB", true, 0.7f, 0.1f, -0.9 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Harness h;
        h.prepare();
        h.set ("correct", c.correct ? 1.0f : 0.0f);
        // Every band and cut the user's, so the automatic correction moves nothing and the trim alone acts.
        for (int b = 1; b < 7; ++b)
            h.processor->setDimensionAmountFromEditor (b, 0.5f);
        h.processor->setLowCutNormalizedFromEditor (0.0f);
        h.processor->setHighCutNormalizedFromEditor (0.0f);
        h.set ("weightAmount", c.weightAmount);
        // 5 kHz sits far above the weight shelf (at most 100 Hz), so what changes its level is the trim.
        const auto in = sine (5000.0, h.rate, 96000, c.amplitude);
        const auto out = h.run ({ in, in });
        // Measured over the last 24000 of 96000 samples.
        EXPECT_NEAR (ratioDb (out[0], in, 72000), c.expectedDb, 0.02);
    }
}

TEST (EqChain, OverallGainRampsOverThirtyFiveMilliseconds)
{
    for (int block : { 64, 512, 4096 })
    {
        SCOPED_TRACE (block);
        Harness h (48000.0, block);
        h.prepare();
        h.set ("overallGain", -6.0f);
        const std::vector<float> dc (8192, 0.5f);
        const auto out = h.run ({ dc, dc });
        // 0.035 x 48000 = 1680 samples; the target gain is 10^(-6/20), about 0.5012.
        const int length = (int) std::floor (0.035 * 48000.0); // 1680 samples
        const double target = std::pow (10.0, -6.0 / 20.0);
        // The ramp moves in equal steps over its length; each block applies a straight line from the
        // ramp's value at its start to the value at its end.
        const auto ramp = [&] (int i) { return 1.0 + (target - 1.0) * std::min (1.0, i / (double) length); };
        // Worked point for blocks of 512 at i = 1000: the block starts at 512, the ramp reads
        // 0.848 there and 0.696 at 1024, so the gain is about 0.703 and the sample about 0.3515.
        for (int i = 0; i < 8192; i += 7)
        {
            const int start = i / block * block;
            const double gain = ramp (start) + (ramp (start + block) - ramp (start)) * (i - start) / block;
            ASSERT_NEAR (out[0][(size_t) i], 0.5 * gain, 2.0e-5) << "sample " << i;
        }
        EXPECT_LT (out[0][1000], 0.45f); // on its way ...
        EXPECT_GT (out[0][1000], 0.30f); // ... not there at once
    }
}

TEST (EqChain, PrepareStartsTheBandSmoothingFlat)
{
    // Whatever the band parameters say, the smoothing starts at 0.5 and moves 18 % of the way per block.
    Harness h;
    // Set before prepare on purpose: prepare must still start the applied amount at 0.5.
    h.set ("bodyAmount", 0.9f);
    h.prepare();
    EXPECT_EQ (h.processor->getAppliedBandAmount (body), 0.5f);
    const auto x = sine (300.0, h.rate, 512, 0.2f);
    h.run ({ x, x });
    // One block moves 18 % of the gap 0.9 - 0.5, giving 0.572.
    EXPECT_NEAR (h.processor->getAppliedBandAmount (body), 0.5f + 0.18f * 0.4f, 1.0e-6f);
    EXPECT_EQ (h.processor->getAppliedBandAmount (air), 0.5f);
    // Index 9 lies beyond the bands, and the getter is expected to read 0.5 for it.
    EXPECT_EQ (h.processor->getAppliedBandAmount (9), 0.5f);
}

TEST (EqChain, BandAmountBoostsItsRange)
{
    // Presence at +9 dB (amount 1): a 4.5 kHz tone comes up by 9 dB, 200 Hz stays put.
    Harness h;
    h.prepare();
    h.set ("presenceAmount", 1.0f);
    const auto high = sine (4500.0, h.rate, 96000, 0.05f);
    const auto low = sine (200.0, h.rate, 96000, 0.05f);
    const auto outHigh = h.run ({ high, high });
    const double boost = ratioDb (outHigh[0], high, 72000);
    // The upper bound 9.05 allows the boost just over its nominal +9 dB; the lower bound allows up
    // to 0.5 dB short.
    EXPECT_GT (boost, 8.5);
    EXPECT_LT (boost, 9.05);
    const auto outLow = h.run ({ low, low });
    EXPECT_NEAR (ratioDb (outLow[0], low, 72000), 0.0, 0.1);
    // By the end of the two runs the presence smoothing has reached its target of 1.
    EXPECT_NEAR (h.processor->getAppliedBandAmount (presence), 1.0f, 1.0e-4f);
}

TEST (EqChain, DoublePrecisionMatchesTheFloatChain)
{
    Harness f, d;
    for (auto* h : { &f, &d })
    {
        h->prepare();
        h->set ("overallGain", -3.0f);
        h->set ("bodyAmount", 0.8f);
        h->set ("highCut", 0.6f);
    }
    const auto in = stereoNoise (20000);
    const auto expected = f.run (in);

    juce::AudioBuffer<double> buffer (2, 20000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 20000; ++i)
            buffer.setSample (ch, i, in[(size_t) ch][(size_t) i]);
    juce::MidiBuffer midi;
    // 512-sample chunks; the last one holds the remaining 32 samples (20000 - 39 x 512).
    for (int start = 0; start < 20000; start += 512)
    {
        const int n = std::min (512, 20000 - start);
        // This view points into buffer's own channel arrays from start for n samples, so
        // processing writes its results straight back into buffer.
        juce::AudioBuffer<double> view (buffer.getArrayOfWritePointers(), 2, start, n);
        d.processor->processBlock (view, midi);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ ((float) buffer.getSample (ch, i), expected[(size_t) ch][(size_t) i]) << ch << ' ' << i;
}

TEST (EqChain, EmptyBlocksAndMissingInputs)
{
    Harness h;
    h.prepare();
    h.run (stereoNoise (4096));
    const float before = h.processor->getInputPeakDb (0);
    ASSERT_GT (before, -100.0f);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    // A buffer of zero samples must leave the meters exactly as they were.
    h.processor->processBlock (empty, midi);
    EXPECT_EQ (h.processor->getInputPeakDb (0), before); // a block of no samples changes nothing

    juce::AudioBuffer<float> noChannels (0, 256);
    // A block with no channels resets both channels' peak meters to the -100 dB floor.
    h.processor->processBlock (noChannels, midi);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (h.processor->getInputPeakDb (ch), -100.0f);
        EXPECT_EQ (h.processor->getOutputPeakDb (ch), -100.0f);
    }
}

TEST (EqChain, ABlockBeforePrepareIsHarmless)
{
    // Some hosts call processBlock before prepareToPlay; the chain must neither crash nor make noise.
    PellixAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    // DC at 0.25 on both channels; the check below allows no output above that level and nothing
    // non-finite.
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::abs (buffer.getSample (0, i)) <= 0.25f + 1.0e-6f);
}

TEST (EqChain, MetersReadEachChannel)
{
    Harness h;
    h.prepare();
    h.set ("overallGain", -6.0f);
    const auto left = std::vector<float> (48000, 0.5f);
    const auto right = std::vector<float> (48000, 0.25f);
    h.run ({ left, right });
    // Constant 0.5 reads about -6.02 dB and 0.25 about -12.04 dB.
    EXPECT_NEAR (h.processor->getInputPeakDb (0), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_NEAR (h.processor->getInputPeakDb (1), 20.0f * std::log10 (0.25f), 1.0e-4f);
    // Channel 7 does not exist, and the test expects it to read the same as the last channel.
    EXPECT_EQ (h.processor->getInputPeakDb (7), h.processor->getInputPeakDb (1));
    // Output peaks sit 6 dB under the input once the 35 ms gain ramp has finished.
    EXPECT_NEAR (h.processor->getOutputPeakDb (0), 20.0f * std::log10 (0.5f) - 6.0f, 1.0e-3f);
    EXPECT_NEAR (h.processor->getOutputPeakDb (1), 20.0f * std::log10 (0.25f) - 6.0f, 1.0e-3f);
    EXPECT_EQ (h.processor->getCompressorGainReductionDb(), 0.0f);
    EXPECT_EQ (h.processor->getLimiterGainReductionDb(), 0.0f);

    h.processor->releaseResources();
    // Releasing resources drops the output meter back to its floor.
    EXPECT_EQ (h.processor->getOutputPeakDb (0), -100.0f);
}

TEST (EqChain, StatusCodeAndDimensionFreeze)
{
    Harness h;
    h.prepare();
    // A 60 Hz tone: far too much weight for the natural-balance goal.
    const auto bass = sine (60.0, h.rate, 96000, 0.3f);
    h.run ({ bass, bass });
    // State 3 follows a weight reading above 0.58; the text must match the shared table for that
    // state in the eq program.
    EXPECT_EQ (h.processor->getCurrentDimensionState(), 3); // weight above its share
    EXPECT_GT (h.processor->getAnalysisDimensionValue (weight), 0.58f);
    EXPECT_EQ (h.processor->getCurrentDimensionText(), juce::String (dimensionStateTexts (3, Program::eq).dimension));

    const float weightBefore = h.processor->getAnalysisDimensionValue (weight);
    const auto quiet = sine (3000.0, h.rate, 48000, 0.005f);
    h.run ({ quiet, quiet });
    EXPECT_EQ (h.processor->getCurrentDimensionState(), 1);
    // A 0.005 tone gives state 1, and the analysis values hold their last reading instead of
    // following the quiet signal.
    EXPECT_EQ (h.processor->getAnalysisDimensionValue (weight), weightBefore); // frozen while too quiet

    const auto hot = sine (3000.0, h.rate, 4800, 0.99f);
    h.run ({ hot, hot });
    // A near full-scale tone gives state 2, and the values stay frozen there too; index -1 is
    // expected to read 0.5.
    EXPECT_EQ (h.processor->getCurrentDimensionState(), 2);
    EXPECT_EQ (h.processor->getAnalysisDimensionValue (weight), weightBefore);
    EXPECT_EQ (h.processor->getAnalysisDimensionValue (-1), 0.5f);
}

TEST (EqChain, NonFiniteInputLeavesNoTrace)
{
    Harness h;
    h.prepare();
    h.set ("bodyAmount", 0.8f);
    auto bad = stereoNoise (2048);
    // A NaN, an infinity and a huge finite value are injected into the signal at different points.
    bad[0][100] = std::numeric_limits<float>::quiet_NaN();
    bad[1][700] = std::numeric_limits<float>::infinity();
    bad[1][900] = 1.0e35f;
    const auto during = h.run (bad);
    const auto after = h.run (stereoNoise (48000));
    // Neither the block holding the bad samples nor the clean second that follows may give a
    // non-finite output or one of magnitude 10 or more.
    for (const auto* out : { &during, &after })
        for (const auto& channel : *out)
            for (size_t i = 0; i < channel.size(); ++i)
                ASSERT_TRUE (std::isfinite (channel[i]) && std::abs (channel[i]) < 10.0f) << i;
    for (int b = 0; b < numBands; ++b)
        EXPECT_TRUE (std::isfinite (h.processor->getAnalysisDimensionValue (b)));
    EXPECT_TRUE (std::isfinite (h.processor->getSignalRms()));
}
} // namespace solmere::eq::test
