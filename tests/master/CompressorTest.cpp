#include "master/dsp/Compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace solmere::master;

namespace
{
constexpr double sampleRate = 48000.0;

float ratioForGlue (float glue, bool punchLock)
{
    return std::min (punchLock ? 2.5f : 3.0f, 1.15f + 1.85f * glue);
}

float thresholdForGlue (float glue) { return -10.5f - 12.5f * glue; }

solmere::master::CompressorSettings settingsFor (float glue, bool punchLock, float mix = 1.0f)
{
    solmere::master::CompressorSettings s;
    s.glue = glue;
    s.speed = 0.5f;
    s.mix = mix;
    s.punchLock = punchLock;
    s.crestAverageDb = 3.0f;
    s.transientAverage = 0.0f;
    s.blockCrest = 1.0f;
    return s;
}

/** Feeds stereo DC of the given level for `seconds` in 512-sample blocks; returns the last block's
    published reduction and leaves the last output sample in `lastOutput`. */
float runDc (solmere::master::Compressor& compressor, const solmere::master::CompressorSettings& settings, float levelDb, double seconds,
             float* lastOutput = nullptr)
{
    const float amplitude = std::pow (10.0f, levelDb / 20.0f);
    std::vector<float> left (512), right (512);
    float* channels[] = { left.data(), right.data() };
    float published = 0.0f;
    for (int done = 0; done < (int) (seconds * sampleRate); done += 512)
    {
        std::fill (left.begin(), left.end(), amplitude);
        std::fill (right.begin(), right.end(), amplitude);
        published = compressor.process (channels, 2, 512, settings);
    }
    if (lastOutput != nullptr)
        *lastOutput = left.back();
    return published;
}

std::vector<float> noise (int length, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> value (-amplitude, amplitude);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = value (rng);
    return x;
}

// With a steady detector level (DC: RMS = peak) the envelope settles on the static curve:
// nothing below the knee, 0.75 (1 - 1/R) dB at the threshold, over * (1 - 1/R) from 3 dB above.
// With mix 1 the output then carries exactly that reduction.
TEST (Compressor, SettlesOnTheSoftKneeCurve)
{
    struct Case { float overDb; float slopes; };
    const Case cases[] = { { -4.0f, 0.0f }, { -3.0f, 0.0f }, { 0.0f, 0.75f }, { 3.0f, 3.0f }, { 9.0f, 9.0f } };

    for (float glue : { 0.0f, 0.5f, 1.0f })
    {
        for (const auto& c : cases)
        {
            solmere::master::Compressor compressor;
            compressor.prepare (sampleRate);
            const float levelDb = thresholdForGlue (glue) + c.overDb;
            float output = 0.0f;
            const float published = runDc (compressor, settingsFor (glue, false), levelDb, 2.0, &output);
            const float expected = c.slopes * (1.0f - 1.0f / ratioForGlue (glue, false));

            SCOPED_TRACE (testing::Message() << "glue " << glue << " over " << c.overDb);
            EXPECT_NEAR (published, expected, 0.01f);
            EXPECT_NEAR (20.0f * std::log10 (output), levelDb - expected, 0.01f);
        }
    }
}

// Punch lock scales the reduction by the block's crest factor (down to 0.58 from crest 5) and
// never lets the envelope above 3.5 dB.
TEST (Compressor, PunchLockScalesByCrestAndCapsAtThreePointFiveDb)
{
    struct Case { float blockCrest, overDb, expectedDb; };
    const float slope = 1.0f - 1.0f / 2.5f; // glue 1 under punch lock
    const Case cases[] = {
        { 1.0f, 3.0f, 3.0f * slope },
        { 5.0f, 3.0f, 0.58f * 3.0f * slope },
        { 3.6f, 3.0f, 0.79f * 3.0f * slope },
        { 3.6f, 9.0f, 3.5f },
        { 9.0f, 20.0f, 3.5f },
    };

    for (const auto& c : cases)
    {
        solmere::master::Compressor compressor;
        compressor.prepare (sampleRate);
        auto settings = settingsFor (1.0f, true);
        settings.blockCrest = c.blockCrest;
        SCOPED_TRACE (testing::Message() << "crest " << c.blockCrest << " over " << c.overDb);
        EXPECT_NEAR (runDc (compressor, settings, thresholdForGlue (1.0f) + c.overDb, 2.0), c.expectedDb, 0.01f);
    }

    // Hostile material at every speed: full-scale noise, a hard square and +40 dB bursts.
    for (float speed : { 0.0f, 1.0f })
    {
        solmere::master::Compressor compressor;
        compressor.prepare (sampleRate);
        auto settings = settingsFor (1.0f, true);
        settings.speed = speed;
        auto x = noise (96000, 1.0f, 3);
        for (int i = 48000; i < 96000; ++i)
            x[(size_t) i] = (i / 24) % 2 == 0 ? 100.0f : -100.0f;
        for (int start = 0; start < 96000; start += 480)
        {
            float* channels[] = { x.data() + start };
            ASSERT_LE (compressor.process (channels, 1, 480, settings), 3.5f + 1.0e-5f);
        }
    }
}

TEST (Compressor, MixZeroLeavesAudioUntouchedButPublishesReduction)
{
    solmere::master::Compressor compressor;
    compressor.prepare (sampleRate);
    const auto input = noise (48000, 1.0f, 5);
    auto left = input, right = input;
    float* channels[] = { left.data(), right.data() };
    float largest = 0.0f;
    for (int start = 0; start < 48000; start += 500)
    {
        float* block[] = { channels[0] + start, channels[1] + start };
        largest = std::max (largest, compressor.process (block, 2, 500, settingsFor (1.0f, false, 0.0f)));
    }
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
    EXPECT_GT (largest, 3.0f);
}

// After the level drops to silence the knee asks for nothing and the envelope decays by
// exp(-8 / (fs * release)) per gain update; the release depends on speed, crest and transients.
TEST (Compressor, ReleasesWithTheAdaptiveReleaseTime)
{
    struct Case { float speed, crestDb, transient, releaseSeconds; };
    const Case cases[] = {
        { 0.0f, 3.0f, 0.0f, 0.515f },  // slow, dense material
        { 1.0f, 3.0f, 0.0f, 0.18f },
        { 0.5f, 12.0f, 0.05f, 0.288f },
        { 1.0f, 20.0f, 0.2f, 0.085f }, // limited from below
    };
    constexpr int updates = 3000; // 0.5 s at 48 kHz

    for (const auto& c : cases)
    {
        solmere::master::Compressor compressor;
        compressor.prepare (sampleRate);
        auto settings = settingsFor (0.5f, false);
        settings.speed = c.speed;
        settings.crestAverageDb = c.crestDb;
        settings.transientAverage = c.transient;
        runDc (compressor, settings, thresholdForGlue (0.5f) + 6.0f, 2.0); // 2 s = 96000 samples, whole groups
        const double start = compressor.getEnvelopeDb();

        std::vector<float> silence (updates * 8, 0.0f);
        float* channels[] = { silence.data(), silence.data() };
        compressor.process (channels, 2, (int) silence.size(), settings);

        const double expected = start * std::exp (-8.0 * updates / (sampleRate * (double) c.releaseSeconds));
        SCOPED_TRACE (testing::Message() << "speed " << c.speed << " crest " << c.crestDb << " transient " << c.transient);
        EXPECT_GT (start, 1.0f);
        EXPECT_NEAR (compressor.getEnvelopeDb(), expected, 1.0e-3 * start);
    }
}

// The 8-sample gain computer and the gain interpolation carry across blocks: the host's block
// size must not change a single output sample.
TEST (Compressor, OutputDoesNotDependOnBlockSize)
{
    const auto input = noise (20000, 0.9f, 9);
    std::vector<float> reference;

    for (int blockSize : { 20000, 1, 7, 64, 513 })
    {
        solmere::master::Compressor compressor;
        compressor.prepare (sampleRate);
        auto x = input;
        for (int start = 0; start < (int) x.size(); start += blockSize)
        {
            float* channels[] = { x.data() + start };
            compressor.process (channels, 1, std::min (blockSize, (int) x.size() - start), settingsFor (0.8f, true, 0.7f));
        }
        if (reference.empty())
            reference = x;
        else
            EXPECT_EQ (x, reference) << "block size " << blockSize;
    }
}

// Whole groups of eight are worked out stage by stage, groups cut by a block's edges sample by
// sample: both must give the same samples, for any channel count and with corrupt groups among them.
TEST (Compressor, GroupsCutByBlockEdgesGiveTheSameOutput)
{
    for (int numChannels : { 1, 2, 3 })
    {
        std::vector<std::vector<float>> input;
        for (int ch = 0; ch < numChannels; ++ch)
            input.push_back (noise (12000, 0.9f, 20u + (unsigned) ch));
        input[0][3001] = std::numeric_limits<float>::quiet_NaN();
        input[(size_t) numChannels - 1][7777] = std::numeric_limits<float>::infinity();

        std::vector<std::vector<float>> reference;
        for (int blockSize : { 1, 12000, 5, 256, 300, 4096 })
        {
            SCOPED_TRACE (testing::Message() << numChannels << " channels, block size " << blockSize);
            solmere::master::Compressor compressor;
            compressor.prepare (sampleRate);
            auto x = input;
            float largest = 0.0f;
            for (int start = 0; start < 12000; start += blockSize)
            {
                std::vector<float*> channels;
                for (auto& c : x)
                    channels.push_back (c.data() + start);
                largest = std::max (largest, compressor.process (channels.data(), numChannels, std::min (blockSize, 12000 - start),
                                                                 settingsFor (0.9f, false, 0.8f)));
            }
            EXPECT_GT (largest, 1.0f);
            if (reference.empty())
                reference = x;
            else
                for (int ch = 0; ch < numChannels; ++ch) // bit for bit: the NaN sample stays NaN
                    EXPECT_EQ (std::memcmp (x[(size_t) ch].data(), reference[(size_t) ch].data(), 12000 * sizeof (float)), 0) << "channel " << ch;
        }
    }
}

TEST (Compressor, NonFiniteInputDoesNotPoisonTheDetector)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    solmere::master::Compressor compressor;
    compressor.prepare (sampleRate);
    const auto settings = settingsFor (1.0f, false);

    auto x = noise (4800, 1.0f, 13);
    for (int i = 0; i < 4800; i += 37)
        x[(size_t) i] = i % 3 == 0 ? nan : (i % 3 == 1 ? inf : 1.0e30f);
    float* channels[] = { x.data(), x.data() };
    EXPECT_TRUE (std::isfinite (compressor.process (channels, 2, 4800, settings)));
    EXPECT_TRUE (std::isfinite (compressor.getAppliedGain()));

    float output = 0.0f;
    const float published = runDc (compressor, settings, thresholdForGlue (1.0f) + 3.0f, 4.0, &output);
    EXPECT_NEAR (published, 3.0f * (1.0f - 1.0f / 3.0f), 0.01f);
    EXPECT_TRUE (std::isfinite (output));
}

// reset() is also the state of a switched-off compressor: gain 1 at once, no envelope left.
TEST (Compressor, ResetReturnsToUnityImmediately)
{
    solmere::master::Compressor compressor;
    compressor.prepare (sampleRate);
    runDc (compressor, settingsFor (1.0f, false), 0.0f, 1.0);
    ASSERT_LT (compressor.getAppliedGain(), 0.5f);

    compressor.reset();
    const auto input = noise (256, 0.01f, 17);
    auto x = input;
    float* channels[] = { x.data() };
    EXPECT_EQ (compressor.process (channels, 1, 256, settingsFor (1.0f, false)), 0.0f);
    EXPECT_EQ (x, input);
}
} // namespace
