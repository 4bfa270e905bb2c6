/*
 * Drives the processor through the Harness as a host would, block by block, and checks the audio
 * that comes out. Most tests first switch the compressor, stereo and maximizer stages off with
 * neutralDynamics, so the chain should be a pure one-millisecond delay. They then compare the
 * output with the input shifted by the reported latency, using expectDelayed. Other tests cover
 * both bypass paths, the overall-gain glide, gain matching, the delta monitor, the
 * translation-check modes, empty and oversized blocks, the double-precision path and a mono
 * layout.
 */
#include "ProcessorHarness.h"

#include "master/dsp/TranslationCheck.h"

#include <gtest/gtest.h>

using namespace solmere::test;

namespace
{
// The channels use seeds seed and seed + 1 so they differ, which lets a channel swap or an
// unwanted fold-down show up in the comparisons.
std::vector<std::vector<float>> stereoNoise (int length, unsigned seed = 7, float amplitude = 0.25f)
{
    return { noise (length, amplitude, seed), noise (length, amplitude, seed + 1) };
}

/** True when out[i] == in[i - delay] * gain for every sample (zeros before the delay). */
void expectDelayed (const std::vector<float>& in, const std::vector<float>& out, int delay, float gain = 1.0f, float tolerance = 0.0f)
{
    ASSERT_EQ (in.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        // Samples before the delay must be zero within the tolerance; with delay 48 and gain 0.5,
        // out[100] must match 0.5 * in[52].
        const float expected = i < (size_t) delay ? 0.0f : in[i - (size_t) delay] * gain;
        if (std::abs (out[i] - expected) > tolerance)
        {
            // Stops at the first mismatch, so a wrong delay reports one sample rather than
            // thousands.
            ADD_FAILURE() << "sample " << i << ": " << out[i] << " instead of " << expected;
            return;
        }
    }
}
} // namespace

TEST (MasterChain, ReportsOneMillisecondOfLatency)
{
    // One millisecond in whole samples: 44100 Hz gives 44 and 22050 gives 22, while 300 Hz still
    // expects 1 sample. A rate of zero or below expects the 44 samples of 44.1 kHz.
    const std::pair<double, int> cases[] { { 44100.0, 44 }, { 48000.0, 48 }, { 22050.0, 22 }, { 96000.0, 96 },
                                           { 192000.0, 192 }, { 300.0, 1 }, { 0.0, 44 }, { -5.0, 44 } };
    for (const auto& [rate, latency] : cases)
    {
        // A new processor per rate, so no earlier preparation affects the reported latency.
        PellixAudioProcessor p;
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.getLatencySamples(), latency) << "at " << rate << " Hz";
    }
}

TEST (MasterChain, BypassIsTheInputDelayedByTheLatency)
{
    // Both ways of bypassing: the parameter, and the host's bypass call.
    for (const bool hostBypass : { false, true })
    {
        for (const int blockSize : { 1, 37, 512, 1000 })
        {
            // Each combination gets its own harness prepared for 512-sample blocks, so the
            // 1000-sample case feeds blocks larger than the prepared size.
            Harness h (48000.0, 512);
            h.set ("overallGain", 6.0f); // must not touch a bypassed block
            // Index 0 is Off in the translation choices, so any difference from the delayed input
            // must come from the bypass path itself.
            h.set ("translationMode", 0.0f);
            if (! hostBypass)
                h.set ("bypass", 1.0f);
            h.prepare();

            const auto input = stereoNoise (4000);
            auto output = input;
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int start = 0; start < 4000; start += blockSize)
            {
                // The last block is shorter when blockSize does not divide 4000; for 37 that is
                // 108 full blocks and a final block of 4 samples.
                const int n = std::min (blockSize, 4000 - start);
                // With avoidReallocating set, the buffer keeps its allocation and only changes its
                // visible length, so it can shrink for the final block.
                buffer.setSize (2, n, false, false, true);
                for (int ch = 0; ch < 2; ++ch)
                    buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
                if (hostBypass)
                    h.processor->processBlockBypassed (buffer, midi);
                else
                    h.processor->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n, output[(size_t) ch].data() + start);
            }

            SCOPED_TRACE ((hostBypass ? "host bypass, block " : "bypass parameter, block ") + std::to_string (blockSize));
            // 48 samples is one millisecond at 48 kHz, the same latency the processor reports when
            // it is not bypassed.
            expectDelayed (input[0], output[0], 48);
            expectDelayed (input[1], output[1], 48);
            EXPECT_GT (h.processor->getInputPeakDb (0), -20.0f); // the input meters keep running
            // Bypassed blocks must report no limiter gain reduction.
            EXPECT_FLOAT_EQ (h.processor->getLimiterGainReductionDb(), 0.0f);
        }
    }
}

TEST (MasterChain, NeutralChainIsAPureDelayWithTheOverallGain)
{
    for (const float gainDb : { 0.0f, -6.0f })
    {
        Harness h;
        h.neutralDynamics();
        h.set ("overallGain", gainDb);
        h.prepare(); // the gain ramp starts at its target
        const auto input = stereoNoise (6000);
        const auto output = h.run (input, 333);
        // -6 dB gives 10^(-6/20) ≈ 0.501 applied to each delayed sample, within 1e-6.
        expectDelayed (input[0], output[0], 48, std::pow (10.0f, gainDb / 20.0f), 1.0e-6f);
        expectDelayed (input[1], output[1], 48, std::pow (10.0f, gainDb / 20.0f), 1.0e-6f);
    }
}

TEST (MasterChain, ABandOrCutSetBackToItsDefaultIsAPureDelayAgain)
{
    // A user moves one EQ control in the host and puts it back, or lets the correction run and switches
    // it off again (no timer publishes to the host here, so every parameter still reads its default).
    // Once the smoothing has had its time the neutral chain is an exact delay again.
    struct Control { juce::String id; float moved, byDefault; };
    // Each band amount goes to 0 and, in a separate run, to 1 before returning to 0.5; the cuts
    // and correction go to 1 and back to 0.
    std::vector<Control> controls;
    for (int b = 0; b < solmere::numBands; ++b)
        for (float moved : { 0.0f, 1.0f })
            controls.push_back ({ juce::String (solmere::bandKey (b)) + "Amount", moved, 0.5f });
    controls.push_back ({ "lowCut", 1.0f, 0.0f });
    controls.push_back ({ "highCut", 1.0f, 0.0f });
    controls.push_back ({ "correct", 1.0f, 0.0f });

    struct Host { double rate; int block; };
    for (const auto& host : { Host { 48000.0, 512 }, Host { 44100.0, 37 }, Host { 96000.0, 4096 } })
    {
        // The amount smoothing (18 % per block) comes within a hair of flat in under 50 blocks; the band
        // gains then glide for 80 ms, the cuts and the trim for at most 450 ms.
        const int settle = 50 * host.block + (int) (0.5 * host.rate);
        for (const auto& c : controls)
        {
            SCOPED_TRACE (c.id + " " + juce::String (c.moved) + " at " + juce::String (host.rate) + " Hz, blocks of " + juce::String (host.block));
            Harness h (host.rate, host.block);
            h.neutralDynamics();
            h.prepare();
            h.set (c.id, c.moved);
            // One second of loud noise with the control moved, before it is set back.
            h.run (stereoNoise ((int) host.rate, 7, 0.9f));
            h.set (c.id, c.byDefault);
            h.run (stereoNoise (settle, 7, 0.9f));

            const auto in = stereoNoise ((int) (0.25 * host.rate), 11, 0.9f);
            const auto out = h.run (in);
            const auto delay = (size_t) h.processor->getLatencySamples();
            float largest = 0.0f;
            // Samples before the latency are skipped; from there the output must equal the input
            // exactly, since the expected largest difference is 0, not a tolerance.
            for (size_t ch = 0; ch < in.size(); ++ch)
                for (size_t i = delay; i < in[ch].size(); ++i)
                    largest = std::max (largest, std::abs (out[ch][i] - in[ch][i - delay]));
            EXPECT_EQ (largest, 0.0f);
        }
    }
}

TEST (MasterChain, OverallGainGlidesOver35Milliseconds)
{
    Harness h;
    h.neutralDynamics();
    h.prepare();
    h.set ("overallGain", -6.0f);
    const std::vector<std::vector<float>> ones (2, std::vector<float> (4800, 0.5f));
    // 480-sample blocks, so the ramp advances in steps of 480 samples.
    const auto output = h.run (ones, 480);
    // 0.5 lowered by 6 dB, about 0.2506.
    const float target = 0.5f * std::pow (10.0f, -6.0f / 20.0f);
    // 35 ms at 48 kHz is 1680 samples. Each block moves linearly from the ramp's value before it to
    // its value after it, so the glide completes at the end of the block holding sample 1680 (1920),
    // plus 48 samples of latency.
    EXPECT_NEAR (output[0][48], 0.5f, 1.0e-3f);
    EXPECT_GT (output[0][1000], target + 0.01f);
    // Output 1900 comes from input 1852, inside the last ramp block, so it must still sit just
    // above the target.
    EXPECT_GT (output[0][1900], target + 1.0e-4f);
    EXPECT_NEAR (output[0][1968], target, 1.0e-5f);
    EXPECT_NEAR (output[0][4700], target, 1.0e-5f);
}

TEST (MasterChain, GainMatchReturnsToTheInputLevelWithinItsLimits)
{
    struct Case
    {
        float overallGainDb, expectedOutputDb;
    };
    // +12 dB is matched back to the input; -18 dB is made up by at most +6 dB.
    for (const auto& c : { Case { 12.0f, 0.0f }, Case { -18.0f, -12.0f }, Case { -6.0f, 0.0f } })
    {
        Harness h;
        h.neutralDynamics();
        h.set ("overallGain", c.overallGainDb);
        h.set ("gainMatch", 1.0f);
        h.prepare();
        // Two 0.1-amplitude, one-second sines at 440 Hz, built with different sixth arguments for
        // the two channels.
        const auto input = std::vector<std::vector<float>> { sine (440.0, 48000.0, 48000, 0.1f), sine (440.0, 48000.0, 48000, 0.1f, 1.0) };
        const auto output = h.run (input);
        // Measures only samples 24000 to 48000, leaving the first half second out, as output RMS
        // over input RMS in dB.
        const double levelDb = 20.0 * std::log10 (rms (output[0], 24000, 48000) / rms (input[0], 24000, 48000));
        EXPECT_NEAR (levelDb, c.expectedOutputDb, 0.05) << "overall gain " << c.overallGainDb;
    }
}

TEST (MasterChain, DeltaMonitorIsTheScaledDifferenceFromTheAlignedDry)
{
    const auto input = stereoNoise (8000, 3, 0.6f);
    // Each render builds a fresh harness, so the two runs differ only in the delta switch.
    auto render = [&] (bool delta)
    {
        Harness h;
        h.set ("overallGain", 3.0f);
        h.set ("delta", delta ? 1.0f : 0.0f);
        h.prepare();
        return h.run (input, 256);
    };
    const auto processed = render (false);
    const auto heard = render (true);
    const float gain = std::pow (10.0f, 3.0f / 20.0f);
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < heard[ch].size(); ++i)
        {
            // The dry reference is the input delayed by 48 samples and carrying the 3 dB overall
            // gain (about 1.413), so the delta contains only what the other stages change, scaled
            // by 1.75.
            const float dry = i < 48 ? 0.0f : input[ch][i - 48] * gain;
            ASSERT_NEAR (heard[ch][i], (processed[ch][i] - dry) * 1.75f, 1.0e-5f) << "channel " << ch << " sample " << i;
        }
}

TEST (MasterChain, DeltaOfAnUntouchedChainIsSilence)
{
    // Proves the dry copy travels through the same delay as the audio.
    Harness h;
    h.neutralDynamics();
    h.set ("delta", 1.0f);
    h.prepare();
    // In the neutral chain the processed audio equals the gained, delayed input, so any offset
    // between the dry copy and the audio would leave a residue above 1e-6.
    const auto output = h.run (stereoNoise (3000), 100);
    for (const auto& channel : output)
        for (float x : channel)
            ASSERT_NEAR (x, 0.0f, 1.0e-6f);
}

TEST (MasterChain, BlockLargerThanTheDryBufferIsProcessedWithoutDelta)
{
    Harness h (48000.0, 512);
    h.neutralDynamics();
    h.set ("delta", 1.0f);
    h.prepare();
    const auto input = stereoNoise (40000);
    // A single 40000-sample block, far above the 512 the harness was prepared for.
    const auto output = h.run (input, 40000);
    // The dry copy cannot hold 40000 samples, so the delta monitor stays out of this block.
    expectDelayed (input[0], output[0], 48);
    expectDelayed (input[1], output[1], 48);
}

TEST (MasterChain, TranslationMonoFoldsAHardLeftSignal)
{
    Harness h;
    h.neutralDynamics();
    h.set ("translationMode", 1.0f);
    h.prepare();
    const auto left = sine (1000.0, 48000.0, 4800);
    // The left channel carries the sine and the right is silent; Mono is choice index 1.
    const auto output = h.run ({ left, std::vector<float> (4800, 0.0f) });
    // Both outputs must be half the left input delayed by 48, the average of the two channels.
    expectDelayed (left, output[0], 48, 0.5f, 1.0e-6f);
    expectDelayed (left, output[1], 48, 0.5f, 1.0e-6f);
}

TEST (MasterChain, TranslationPhoneAndSmallSpeakerBandLimit)
{
    struct Case
    {
        int mode;
        double frequency;
        double minDb, maxDb; // level relative to the mono fold-down
    };
    // Mode 3 is Phone and mode 2 Small Speaker. With the same sine on both channels the mono
    // fold-down equals the input, so levels are taken against the input. At 1 kHz the signal
    // passes within about 1 dB, while phone mode must cut 50 Hz by at least 9 dB and 15 kHz by at
    // least 7 dB.
    const Case cases[] {
        { 3, 1000.0, -1.5, 0.0 }, { 3, 50.0, -30.0, -9.0 }, { 3, 15000.0, -30.0, -7.0 },
        { 2, 1000.0, -1.0, 0.0 }, { 2, 40.0, -30.0, -7.0 }, { 2, 18000.0, -30.0, -4.5 },
    };
    for (const auto& c : cases)
    {
        Harness h;
        h.neutralDynamics();
        h.set ("translationMode", (float) c.mode);
        h.prepare();
        const auto s = sine (c.frequency, 48000.0, 24000);
        const auto output = h.run ({ s, s });
        // Measures only the second half of the half-second signal, samples 12000 to 24000.
        const double db = 20.0 * std::log10 (rms (output[0], 12000, 24000) / rms (s, 12000, 24000));
        EXPECT_GE (db, c.minDb) << "mode " << c.mode << " at " << c.frequency << " Hz";
        EXPECT_LE (db, c.maxDb) << "mode " << c.mode << " at " << c.frequency << " Hz";
    }
}

TEST (MasterChain, TranslationSwitchStartsFromClearedFilters)
{
    const auto a = noise (2048, 0.5f, 11), b = noise (2048, 0.5f, 12);
    // Takes the channels by value so the shared inputs a and b are never overwritten, and returns
    // only the left channel.
    auto process = [] (solmere::master::TranslationCheck& t, std::vector<float> left, std::vector<float> right, int mode)
    {
        float* channels[] { left.data(), right.data() };
        t.process (channels, 2, (int) left.size(), mode, 48000.0);
        return left;
    };

    solmere::master::TranslationCheck switched, fresh;
    switched.prepare (solmere::master::TranslationCheck::off);
    fresh.prepare (solmere::master::TranslationCheck::off);
    // The switched instance first runs Phone on other audio, leaving history in its filters.
    process (switched, a, b, solmere::master::TranslationCheck::phone);
    const auto afterSwitch = process (switched, b, a, solmere::master::TranslationCheck::smallSpeaker);
    const auto fromScratch = process (fresh, b, a, solmere::master::TranslationCheck::smallSpeaker);
    // Exact equality shows that switching to Small Speaker dropped that history.
    EXPECT_EQ (afterSwitch, fromScratch);
}

TEST (MasterChain, EmptyAndChannelLessBlocksAreHarmless)
{
    Harness h;
    h.prepare();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    h.processor->processBlock (empty, midi);
    juce::AudioBuffer<float> noChannels (0, 512);
    h.processor->processBlock (noChannels, midi);
    // Neither the zero-length nor the zero-channel block may lift the input meter from its -100 dB
    // floor.
    EXPECT_FLOAT_EQ (h.processor->getInputPeakDb (0), -100.0f);

    // A host handing over fewer channels than the layout: processed, never read past the buffer.
    juce::AudioBuffer<float> mono (1, 512);
    mono.clear();
    mono.setSample (0, 10, 0.5f);
    h.processor->processBlock (mono, midi);
    // One sample at 0.5 gives an input peak of 20·log10(0.5) ≈ -6.02 dB on channel 0.
    EXPECT_NEAR (h.processor->getInputPeakDb (0), 20.0f * std::log10 (0.5f), 1.0e-4f);
}

TEST (MasterChain, DoublePrecisionMatchesFloat)
{
    const auto input = stereoNoise (5000, 21, 0.8f);
    Harness floatRun, doubleRun;
    // Both harnesses get the same gain and preparation, so the only difference is the sample type.
    for (auto* h : { &floatRun, &doubleRun })
    {
        h->set ("overallGain", 4.0f);
        h->prepare();
    }
    const auto expected = floatRun.run (input, 500);

    juce::AudioBuffer<double> buffer (2, 500);
    juce::MidiBuffer midi;
    for (int start = 0; start < 5000; start += 500)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 500; ++i)
                buffer.setSample (ch, i, (double) input[(size_t) ch][(size_t) (start + i)]);
        doubleRun.processor->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 500; ++i)
                ASSERT_FLOAT_EQ ((float) buffer.getSample (ch, i), expected[(size_t) ch][(size_t) (start + i)]);
    }

    // Larger than the float scratch buffer: passes through untouched.
    juce::AudioBuffer<double> huge (2, 40000);
    for (int i = 0; i < 40000; ++i)
        huge.setSample (0, i, 0.25), huge.setSample (1, i, -0.25);
    // This 40000-sample block exceeds the float scratch buffer; the two probed samples must keep
    // their exact input values.
    doubleRun.processor->processBlock (huge, midi);
    EXPECT_EQ (huge.getSample (0, 123), 0.25);
    EXPECT_EQ (huge.getSample (1, 39999), -0.25);
}

TEST (MasterChain, MonoLayoutRunsTheWholeChain)
{
    // The third argument asks for one channel; at 44.1 kHz one millisecond is 44 samples.
    Harness h (44100.0, 256, 1);
    h.neutralDynamics();
    h.prepare();
    EXPECT_EQ (h.processor->getLatencySamples(), 44);
    const std::vector<std::vector<float>> input { noise (3000, 0.3f, 5) };
    const auto output = h.run (input);
    expectDelayed (input[0], output[0], 44);
}
