#include "master/dsp/LookaheadDelay.h"
#include "master/dsp/Maximizer.h"
#include "master/dsp/PeakMeters.h"
#include "tests/master/TruePeakReference.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace solmere::master;

namespace
{
constexpr double pi = 3.14159265358979323846;

int lookaheadFor (double sampleRate) { return std::max (1, (int) std::lrint (0.001f * (float) sampleRate)); }

float ceilingGain (float ceilingDb) { return (float) std::pow (10.0, (double) ceilingDb / 20.0); }

/** The maximizer with its delay lines, as the processor owns them. */
struct Rig
{
    explicit Rig (double rate) : sampleRate (rate), lookahead (lookaheadFor (rate))
    {
        delay.prepare (lookahead);
        maximizer.prepare (rate, lookahead);
    }

    /** Runs whole signals through in blocks; returns the largest published reduction. */
    float run (std::vector<std::vector<float>>& channels, int blockSize, const solmere::master::MaximizerSettings& settings,
               std::vector<std::vector<float>>* dry = nullptr)
    {
        const int length = (int) channels[0].size();
        float largest = 0.0f;
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            std::vector<float*> block, dryBlock;
            for (auto& c : channels)
                block.push_back (c.data() + start);
            if (dry != nullptr)
                for (auto& c : *dry)
                    dryBlock.push_back (c.data() + start);
            const float reduction = maximizer.process (block.data(), (int) block.size(), n, delay,
                                                       dry != nullptr ? dryBlock.data() : nullptr, settings);
            EXPECT_TRUE (reduction >= 0.0f && reduction <= 100.0f) << reduction;
            largest = std::max (largest, reduction);
        }
        return largest;
    }

    double sampleRate;
    int lookahead;
    solmere::master::LookaheadDelay delay;
    solmere::master::Maximizer maximizer;
};

solmere::master::MaximizerSettings settingsWith (float liftDb, float ceilingDb, int oversampling, float speed = 1.0f)
{
    solmere::master::MaximizerSettings s;
    s.liftDb = liftDb;
    s.ceilingDb = ceilingDb;
    s.speed = speed;
    s.oversampling = oversampling;
    return s;
}

enum class Hostile { fullScaleNoise, loudNoise, square, nyquistSquare, spikes, dc, nearNyquistSine, nonFinite };

const char* nameOf (Hostile h)
{
    const char* names[] = { "full-scale noise", "+24 dB noise", "1 kHz square", "Nyquist square",
                            "single spikes", "DC", "0.45 fs sine", "NaN, infinities, 3e38" };
    return names[(int) h];
}

/** A hostile stereo body of `length` samples followed by a clean -12 dBFS 997 Hz tail of 0.3 s. */
std::vector<std::vector<float>> hostileSignal (Hostile kind, int length, double fs)
{
    const int tail = (int) (0.3 * fs);
    std::vector<std::vector<float>> x (2, std::vector<float> ((size_t) (length + tail), 0.0f));
    std::mt19937 rng (21);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (int i = 0; i < length; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const float sign = ch == 0 ? 1.0f : -1.0f;
            float v = 0.0f;
            switch (kind)
            {
                case Hostile::fullScaleNoise: v = uniform (rng); break;
                case Hostile::loudNoise: v = 16.0f * uniform (rng); break;
                case Hostile::square: v = std::fmod (i * 1000.0 / fs, 1.0) < 0.5 ? sign : -sign; break;
                case Hostile::nyquistSquare: v = i % 2 == 0 ? 1.0f : -1.0f; break;
                case Hostile::spikes: v = i % 5000 == 17 + ch ? sign : 0.0f; break;
                case Hostile::dc: v = ch == 0 ? 1.0f : -2.0f; break;
                case Hostile::nearNyquistSine: v = (float) std::sin (2.0 * pi * 0.45 * i + ch); break;
                case Hostile::nonFinite:
                {
                    const int phase = (i / 97) % 4;
                    v = phase == 0 ? nan : phase == 1 ? (i % 2 == 0 ? inf : -inf) : phase == 2 ? 3.0e38f * sign : uniform (rng);
                    break;
                }
            }
            x[(size_t) ch][(size_t) i] = v;
        }
    }
    for (int i = length; i < length + tail; ++i)
        x[0][(size_t) i] = x[1][(size_t) i] = (float) (0.25 * std::sin (2.0 * pi * 997.0 * i / fs));
    return x;
}

// The maximizer's promise is its ceiling: whatever arrives, at any block size, rate and
// oversampling, no sample of a limited channel is above it (NaN fails the comparison too), and
// once the input is clean again the gain recovers.
TEST (Maximizer, NeverExceedsTheCeiling)
{
    const Hostile inputs[] = { Hostile::fullScaleNoise, Hostile::loudNoise, Hostile::square, Hostile::nyquistSquare,
                               Hostile::spikes, Hostile::dc, Hostile::nearNyquistSine, Hostile::nonFinite };
    const float ceilingDb = -1.0f;
    const float ceiling = ceilingGain (ceilingDb) * (1.0f + 1.0e-6f);

    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int blockSize : { 1, 7, 64, 512, 4096, 65536 })
        {
            const int bodyLength = blockSize == 65536 ? 65536 + 4096 : 8192;
            for (auto input : inputs)
            {
                const auto signal = hostileSignal (input, bodyLength, fs);
                for (int F : { 1, 2, 4, 8 })
                {
                    SCOPED_TRACE (testing::Message() << nameOf (input) << ", block " << blockSize << ", " << fs << " Hz, F " << F);
                    Rig rig (fs);
                    auto x = signal;
                    rig.run (x, blockSize, settingsWith (9.0f, ceilingDb, F));

                    for (const auto& channel : x)
                        for (size_t i = 0; i < channel.size(); ++i)
                            ASSERT_TRUE (std::abs (channel[i]) <= ceiling) << "sample " << i << " = " << channel[i];

                    float tailPeak = 0.0f;
                    for (size_t i = x[0].size() - (size_t) (0.05 * fs); i < x[0].size(); ++i)
                        tailPeak = std::max (tailPeak, std::abs (x[0][i]));
                    EXPECT_GT (tailPeak, 0.6f) << "gain did not recover";
                    EXPECT_TRUE (std::isfinite (rig.maximizer.getGain()));
                }
            }
        }
    }
}

// Mono, and a third channel limited without delay, keep the promise too.
TEST (Maximizer, LimitsEveryChannelOfMonoAndMultichannelBuffers)
{
    const float ceiling = ceilingGain (-0.1f) * (1.0f + 1.0e-6f);
    for (int numChannels : { 1, 3 })
    {
        for (auto input : { Hostile::loudNoise, Hostile::nonFinite, Hostile::nearNyquistSine })
        {
            auto stereo = hostileSignal (input, 20000, 48000.0);
            std::vector<std::vector<float>> x (stereo.begin(), stereo.begin() + std::min (numChannels, 2));
            if (numChannels == 3)
                x.push_back (stereo[0]);

            Rig rig (48000.0);
            rig.run (x, 512, settingsWith (9.0f, -0.1f, 4));
            SCOPED_TRACE (testing::Message() << numChannels << " channels, " << nameOf (input));
            for (const auto& channel : x)
                for (float v : channel)
                    ASSERT_TRUE (std::abs (v) <= ceiling) << v;
        }
    }
}

// The final clip is only a safety net: the gain alone must bring every sample-domain peak to the
// ceiling. A constant probe on channel 1 reveals the gain applied to each output sample.
TEST (Maximizer, TheGainAloneHoldsTheCeiling)
{
    const float ceiling = ceilingGain (-1.0f);
    const float drive = (float) std::pow (10.0, 9.0 / 20.0);
    const float probe = 1.0e-3f;
    for (auto input : { Hostile::fullScaleNoise, Hostile::loudNoise, Hostile::square, Hostile::spikes, Hostile::nearNyquistSine })
    {
        for (int F : { 1, 4 })
        {
            Rig rig (48000.0);
            auto x = hostileSignal (input, 20000, 48000.0);
            const auto hostile = x[0];
            std::fill (x[1].begin(), x[1].end(), probe);
            rig.run (x, 512, settingsWith (9.0f, -1.0f, F));

            SCOPED_TRACE (testing::Message() << nameOf (input) << ", F " << F);
            for (size_t i = (size_t) rig.lookahead; i < x[0].size(); ++i)
            {
                const float gain = x[1][i] / (probe * drive);
                ASSERT_LE (std::abs (hostile[i - (size_t) rig.lookahead] * drive * gain), ceiling * 1.0001f) << i;
            }
        }
    }
}

// After a spike has left the hold the gain returns to 1 exponentially with a time constant of
// 140 ms at speed 0 down to 55 ms at speed 1; the glide averages the released gain, which keeps
// the ratio of the remaining reductions at two instants exactly exponential.
TEST (Maximizer, ReleasesWithTheSpeedDependentTimeConstant)
{
    struct Case { float speed; double seconds; };
    const Case cases[] = { { 0.0f, 0.14 }, { 0.5f, 0.0975 }, { 1.0f, 0.055 } };
    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        Rig rig (fs);
        const int spikeAt = 500, first = 1500, second = 2500;
        const float probe = 0.01f;
        std::vector<std::vector<float>> x (2, std::vector<float> (4000, probe));
        x[0][spikeAt] = 1.0f;
        rig.run (x, 4000, settingsWith (0.0f, -6.0f, 1, c.speed));

        const double floorGain = (double) ceilingGain (-6.0f - solmere::master::Maximizer::ceilingMarginDb);
        const double ratio = (1.0 - (double) (x[1][second] / probe)) / (1.0 - (double) (x[1][first] / probe));
        EXPECT_NEAR (ratio, std::exp (-(second - first) / (fs * c.seconds)), 2.0e-3) << "speed " << c.speed;
        EXPECT_NEAR (x[1][(size_t) (spikeAt + rig.lookahead)] / probe, floorGain, 1.0e-5) << "still held";
    }
}

// A single full-scale spike on a quiet probe: the gain is already down when the spike leaves the
// delay (the spike lands just under the ceiling), it starts to fall once the spike has been read
// and not before, and it glides down in equal steps instead of jumping.
TEST (Maximizer, AnticipatesASpikeByTheLookahead)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        Rig rig (fs);
        const int L = rig.lookahead, spikeAt = 1000;
        const int D = rig.maximizer.getDetectionDelay(), W = rig.maximizer.getGlideLength();
        std::vector<std::vector<float>> x (2, std::vector<float> (4000, 0.1f));
        x[0][spikeAt] = 1.0f;
        rig.run (x, 256, settingsWith (0.0f, -1.5f, 1));

        const float ceiling = ceilingGain (-1.5f);
        const float floorGain = ceilingGain (-1.5f - solmere::master::Maximizer::ceilingMarginDb);
        SCOPED_TRACE (fs);
        EXPECT_LE (D + W + 2, L) << "the read and the glide fit in the look-ahead";
        EXPECT_LE (x[0][(size_t) (spikeAt + L)], ceiling);
        EXPECT_NEAR (x[0][(size_t) (spikeAt + L)], floorGain, 1.0e-6f);
        EXPECT_EQ (x[1][(size_t) (spikeAt + D - 1)], 0.1f) << "the spike has not been read yet";
        const float step = 0.1f * (1.0f - floorGain) / (float) W;
        for (int i = spikeAt + D; i < spikeAt + D + W; ++i)
            ASSERT_NEAR (x[1][(size_t) (i - 1)] - x[1][(size_t) i], step, 1.0e-6f) << i;
        for (int i = spikeAt + D + W - 1; i <= spikeAt + L; ++i)
            ASSERT_NEAR (x[1][(size_t) i], 0.1f * floorGain, 1.0e-6f) << i;
        EXPECT_EQ (x[1][(size_t) (L - 1)], 0.0f) << "the delay starts empty";
        EXPECT_EQ (x[1][(size_t) L], 0.1f);
    }
}

// A sine at fs/4 sampled 45 degrees off its crests has its true peak exactly sqrt(2) above its
// samples. With true-peak detection the crests between samples land on the ceiling (less the
// margin); with sample-peak detection only the samples do.
TEST (Maximizer, TruePeakDetectionKeepsInterSamplePeaksUnderTheCeiling)
{
    const float ceiling = ceilingGain (-1.0f);
    for (int F : { 1, 2, 4, 8 })
    {
        Rig rig (48000.0);
        std::vector<std::vector<float>> x (2, std::vector<float> (48000));
        for (int i = 0; i < 48000; ++i)
            x[0][(size_t) i] = x[1][(size_t) i] = (float) std::sin (pi / 2.0 * i + pi / 4.0);
        rig.run (x, 512, settingsWith (6.0f, -1.0f, F));

        float samplePeak = 0.0f;
        for (size_t i = 24000; i < x[0].size(); ++i)
            samplePeak = std::max (samplePeak, std::abs (x[0][i]));
        const double truePeak = (double) samplePeak * std::sqrt (2.0);
        SCOPED_TRACE (F);
        if (F == 1)
            EXPECT_NEAR (samplePeak, ceilingGain (-1.0f - solmere::master::Maximizer::ceilingMarginDb), 1.0e-5f);
        else
            EXPECT_NEAR (testing_reference::toDb (truePeak), -1.0 - (double) solmere::master::Maximizer::ceilingMarginDb, 0.02);
        EXPECT_LE (samplePeak, ceiling);
    }
}

// Bright, dense and square material driven 9 dB into the limiter, read as the loudness standard
// reads true peak: at most 0.1 dB over the ceiling, at four and eight times oversampling and at
// 44.1 and 48 kHz. (Finer readers are checked on rendered files against ffmpeg's meter.)
TEST (Maximizer, CeilingHoldsForIndependentTruePeakReaders)
{
    enum Kind { whiteNoise, brightNoise, sweep, square, highSquare };
    const char* names[] = { "full-scale white noise", "noise above 4 kHz", "sweep to 20 kHz", "997 Hz square", "5 kHz square" };
    for (double fs : { 44100.0, 48000.0 })
    {
        const int length = (int) (0.6 * fs);
        for (int kind : { whiteNoise, brightNoise, sweep, square, highSquare })
        {
            std::vector<std::vector<float>> input (2, std::vector<float> ((size_t) length));
            std::mt19937 rng (3);
            std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
            float previous = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                const double t = i / fs;
                for (int ch = 0; ch < 2; ++ch)
                {
                    float v = 0.0f;
                    switch (kind)
                    {
                        case whiteNoise: v = uniform (rng); break;
                        case brightNoise: { const float u = uniform (rng); v = 0.7f * (u - previous); previous = u; break; }
                        case sweep: v = (float) std::sin (2.0 * pi * (20.0 * t + (20000.0 - 20.0) / (2.0 * 0.6) * t * t) + ch); break;
                        case square: v = std::fmod (t * 997.0 + 0.1 * ch, 1.0) < 0.5 ? 1.0f : -1.0f; break;
                        case highSquare: v = std::fmod (t * 5000.0 + 0.1 * ch, 1.0) < 0.5 ? 1.0f : -1.0f; break;
                    }
                    input[(size_t) ch][(size_t) i] = v;
                }
            }

            for (int F : { 4, 8 })
            {
                Rig rig (fs);
                auto x = input;
                rig.run (x, 512, settingsWith (9.0f, -1.0f, F));
                SCOPED_TRACE (testing::Message() << names[kind] << ", " << fs << " Hz, F " << F);
                for (const auto& channel : x)
                    EXPECT_LE (testing_reference::toDb (testing_reference::standardTruePeak (channel, 2000)), -1.0 + 0.1);
            }
        }
    }
}

// The worst case for a stepped gain: a tone sitting at the ceiling, then a burst 6 dB louder. The
// gain glides down over the look-ahead (no step larger than the glide's) and the burst's true peak
// stays under the ceiling.
TEST (Maximizer, GlidesIntoALouderBurst)
{
    const double fs = 48000.0;
    Rig rig (fs);
    const int length = 24000, burstAt = 12000;
    std::vector<std::vector<float>> x (2, std::vector<float> ((size_t) length));
    const float ceiling = ceilingGain (-1.0f);
    for (int i = 0; i < length; ++i)
        x[0][(size_t) i] = x[1][(size_t) i] = (float) ((i < burstAt ? 0.85 : 1.7) * (double) ceiling * std::sin (2.0 * pi * 3000.0 * i / fs));
    const auto input = x;
    rig.run (x, 512, settingsWith (0.0f, -1.0f, 4));

    const int W = rig.maximizer.getGlideLength();
    double largestStep = 0.0;
    for (int i = burstAt - 100; i < burstAt + 200; ++i)
    {
        // The gain is the ratio of output to delayed input wherever the input is not near zero.
        const float in0 = input[0][(size_t) (i - rig.lookahead)], in1 = input[0][(size_t) (i + 1 - rig.lookahead)];
        if (std::abs (in0) > 0.3f && std::abs (in1) > 0.3f)
            largestStep = std::max (largestStep, std::abs ((double) x[0][(size_t) i] / (double) in0 - (double) x[0][(size_t) (i + 1)] / (double) in1));
    }
    EXPECT_LT (largestStep, 0.5 * 1.1 / W + 1.0e-4) << "a 6 dB step would change the gain by 0.5 at once";
    EXPECT_LE (testing_reference::toDb (testing_reference::standardTruePeak (x[0], 1000)), -1.0 + 0.1);
}

// Full-scale DC against a -6 dB ceiling asks for exactly 6 dB and the margin (sample-peak detection:
// an interpolation through the step would add its ringing).
TEST (Maximizer, PublishesTheDeepestGainOfTheBlock)
{
    Rig rig (48000.0);
    std::vector<std::vector<float>> x (2, std::vector<float> (4800, 1.0f));
    EXPECT_NEAR (rig.run (x, 4800, settingsWith (0.0f, -6.0f, 1)), 6.0f + solmere::master::Maximizer::ceilingMarginDb, 1.0e-3f);

    // Quiet input afterwards: the gain releases (55 ms at speed 1) and the reduction returns to
    // about 0 (the single-precision release stalls within 1e-4 of unity, under 0.001 dB).
    std::vector<std::vector<float>> quiet (2, std::vector<float> (48000, 0.1f));
    rig.run (quiet, 48000, settingsWith (0.0f, -6.0f, 1));
    std::vector<std::vector<float>> last (2, std::vector<float> (64, 0.1f));
    EXPECT_NEAR (rig.run (last, 64, settingsWith (0.0f, -6.0f, 1)), 0.0f, 1.0e-3f);
}

TEST (Maximizer, OffIsAPureDelayOfTheLookahead)
{
    for (double fs : { 44100.0, 48000.0, 192000.0 })
    {
        Rig rig (fs);
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> value (-3.0f, 3.0f);
        std::vector<std::vector<float>> input (3, std::vector<float> (10000));
        for (auto& channel : input)
            for (auto& v : channel)
                v = value (rng);
        auto x = input;
        auto dry = std::vector<std::vector<float>> (input.begin(), input.begin() + 2);
        for (int start = 0; start < 10000; start += 333)
        {
            const int n = std::min (333, 10000 - start);
            float* channels[] = { x[0].data() + start, x[1].data() + start, x[2].data() + start };
            float* dryChannels[] = { dry[0].data() + start, dry[1].data() + start };
            EXPECT_EQ (rig.maximizer.processOff (channels, 3, n, rig.delay, dryChannels), 0.0f);
        }

        SCOPED_TRACE (fs);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 10000; ++i)
            {
                const float expected = i < rig.lookahead ? 0.0f : input[(size_t) ch][(size_t) (i - rig.lookahead)];
                ASSERT_EQ (x[(size_t) ch][(size_t) i], expected) << "channel " << ch << " sample " << i;
                ASSERT_EQ (dry[(size_t) ch][(size_t) i], expected) << "dry channel " << ch << " sample " << i;
            }
        }
        EXPECT_EQ (x[2], input[2]) << "channels above 1 are not delayed";
    }
}

// The dry copy passes through the dry lines aligned with the limited audio.
TEST (Maximizer, DelaysTheDryCopyByTheLookahead)
{
    Rig rig (48000.0);
    std::vector<std::vector<float>> x (2, std::vector<float> (2000)), dry;
    for (int i = 0; i < 2000; ++i)
        x[0][(size_t) i] = x[1][(size_t) i] = (float) std::sin (0.01 * i);
    dry = x;
    const auto input = x;
    rig.run (x, 100, settingsWith (3.0f, -1.0f, 4), &dry);
    for (int i = rig.lookahead; i < 2000; ++i)
        ASSERT_EQ (dry[0][(size_t) i], input[0][(size_t) (i - rig.lookahead)]) << i;
}

TEST (Maximizer, OutputDoesNotDependOnBlockSize)
{
    auto signal = hostileSignal (Hostile::loudNoise, 12000, 48000.0);
    std::vector<std::vector<float>> reference;
    for (int blockSize : { 12000 + 14400, 1, 7, 64, 4096 })
    {
        Rig rig (48000.0);
        auto x = signal;
        rig.run (x, blockSize, settingsWith (6.0f, -1.0f, 4, 0.3f));
        if (reference.empty())
            reference = x;
        else
            EXPECT_EQ (x, reference) << "block size " << blockSize;
    }
}

// Samples that reached the delay lines while the maximizer was off (or bypassed) were never
// checked; switching it on must still not let them out above the ceiling or as NaN.
TEST (Maximizer, SwitchingOnAfterUncheckedDelayContentKeepsTheCeiling)
{
    Rig rig (48000.0);
    std::vector<float> bad (64, std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i < bad.size(); i += 2)
        bad[i] = 50.0f;
    float* channels[] = { bad.data(), bad.data() };
    rig.maximizer.processOff (channels, 2, 64, rig.delay, nullptr);

    std::vector<std::vector<float>> x (2, std::vector<float> (256, 0.0f));
    rig.run (x, 256, settingsWith (0.0f, -1.0f, 4));
    const float ceiling = ceilingGain (-1.0f) * (1.0f + 1.0e-6f);
    for (const auto& channel : x)
        for (float v : channel)
            ASSERT_TRUE (std::abs (v) <= ceiling) << v;

    // The NaN samples come out muted, not as full-scale clicks.
    // Output i < L is input i + 64 - L of the block that went through while off.
    for (int i = 0; i < rig.lookahead; ++i)
        EXPECT_NEAR (x[0][(size_t) i], (i + 64 - rig.lookahead) % 2 == 0 ? ceilingGain (-1.0f) : 0.0f, 1.0e-6f) << i;
}

/** A loud mix-like stereo signal: decaying low thumps every 0.25 s, a chord and noise hits with
    bright transients, different in the two channels. */
std::vector<std::vector<float>> mixSignal (int length, double fs)
{
    std::vector<std::vector<float>> x (2, std::vector<float> ((size_t) length, 0.0f));
    std::mt19937 rng (5);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    const int beat = (int) (0.25 * fs);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / fs, sinceBeat = (i % beat) / fs;
        const double thump = 0.7 * std::exp (-sinceBeat * 18.0) * std::sin (2.0 * pi * 55.0 * sinceBeat);
        const double chord = 0.12 * (std::sin (2.0 * pi * 220.0 * t) + std::sin (2.0 * pi * 277.2 * t) + std::sin (2.0 * pi * 329.6 * t));
        const double hit = (i / beat) % 2 == 1 ? 0.5 * std::exp (-sinceBeat * 60.0) : 0.0;
        for (int ch = 0; ch < 2; ++ch)
            x[(size_t) ch][(size_t) i] = (float) (thump + chord * (ch == 0 ? 1.0 : 0.8) + hit * (double) noise (rng));
    }
    return x;
}

// Where the output is the maximizer's, the output meter reads only where the maximizer's estimates
// say a peak can be; its readings must be those of reading every segment, block for block.
TEST (Maximizer, OutputMeterGuidedByItsEstimatesReadsTheSame)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> signal;
        float liftDb;
    };
    const double fs = 48000.0;
    std::vector<Case> cases;
    cases.push_back ({ "mix, 9 dB lift", mixSignal (48000, fs), 9.0f });
    cases.push_back ({ "mix, no lift", mixSignal (24000, fs), 0.0f });
    for (auto kind : { Hostile::fullScaleNoise, Hostile::nyquistSquare, Hostile::spikes, Hostile::nearNyquistSine, Hostile::nonFinite })
        cases.push_back ({ nameOf (kind), hostileSignal (kind, 12000, fs), 6.0f });

    constexpr int capacity = 2048;
    for (const auto& c : cases)
    {
        for (int blockSize : { 1, 37, 512, 2048, 4096 })
        {
            for (int F : { 1, 4, 8 })
            {
                SCOPED_TRACE (testing::Message() << c.name << ", block " << blockSize << ", F " << F);
                Rig rig (fs);
                rig.maximizer.prepare (fs, rig.lookahead, capacity);
                solmere::master::OutputTruePeakMeter everywhere, guided;
                everywhere.prepare();
                guided.prepare();

                auto x = c.signal;
                const int length = (int) x[0].size();
                int guidedBlocks = 0;
                for (int start = 0; start < length; start += blockSize)
                {
                    const int n = std::min (blockSize, length - start);
                    float* block[] = { x[0].data() + start, x[1].data() + start };
                    rig.maximizer.process (block, 2, n, rig.delay, nullptr, settingsWith (c.liftDb, -1.0f, F, 0.5f));

                    const float* estimates[] = { rig.maximizer.getOutputPeakEstimates (0), rig.maximizer.getOutputPeakEstimates (1) };
                    ASSERT_EQ (estimates[0] == nullptr, estimates[1] == nullptr);
                    if (n > capacity || start < rig.lookahead + 24)
                    {
                        ASSERT_EQ (estimates[0], nullptr) << "at " << start;
                    }
                    guidedBlocks += estimates[0] != nullptr ? 1 : 0;

                    const float* output[] = { block[0], block[1] };
                    everywhere.process (output, 2, n, F);
                    guided.process (output, 2, n, F, estimates[0] != nullptr ? estimates : nullptr);
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        ASSERT_EQ (guided.getPeakDb (ch), everywhere.getPeakDb (ch)) << "channel " << ch << " at " << start;
                    }
                }
                if (blockSize <= capacity)
                {
                    EXPECT_GT (guidedBlocks, 0);
                }
            }
        }
    }
}

// Audio that reached the output without passing the maximizer's reader (the off path, the bypass
// path) has no estimate: none are given until it has left the delay and the meter's span.
TEST (Maximizer, GivesNoEstimatesWhileTheDelayHoldsUnreadAudio)
{
    Rig rig (48000.0);
    rig.maximizer.prepare (48000.0, rig.lookahead, 512);
    std::vector<float> left (512, 0.5f), right (512, -0.5f);
    float* channels[] = { left.data(), right.data() };
    const auto settings = settingsWith (0.0f, -1.0f, 4);
    const int span = rig.lookahead + 24;

    for (int round = 0; round < 3; ++round)
    {
        if (round == 1)
            rig.maximizer.processOff (channels, 2, 16, rig.delay, nullptr);
        if (round == 2)
            rig.maximizer.resetGain();
        int done = 0;
        for (; done < span; done += 16)
        {
            rig.maximizer.process (channels, 2, 16, rig.delay, nullptr, settings);
            ASSERT_EQ (rig.maximizer.getOutputPeakEstimates (0), nullptr) << round << " after " << done;
        }
        rig.maximizer.process (channels, 2, 16, rig.delay, nullptr, settings);
        EXPECT_NE (rig.maximizer.getOutputPeakEstimates (0), nullptr) << round;
        EXPECT_NE (rig.maximizer.getOutputPeakEstimates (1), nullptr) << round;
    }

    // Mono has one channel of estimates; a longer block than prepared for has none.
    rig.maximizer.process (channels, 1, 16, rig.delay, nullptr, settings);
    EXPECT_NE (rig.maximizer.getOutputPeakEstimates (0), nullptr);
    EXPECT_EQ (rig.maximizer.getOutputPeakEstimates (1), nullptr);
    std::vector<float> longBlock (1024, 0.25f);
    float* longChannels[] = { longBlock.data(), longBlock.data() };
    rig.maximizer.process (longChannels, 2, 1024, rig.delay, nullptr, settings);
    EXPECT_EQ (rig.maximizer.getOutputPeakEstimates (0), nullptr);
}

// The same on finished music (Debian's game music, installed by the setup script), mastered loud:
// the limiter works on most peaks, so the gain moves under nearly every segment the meter reads.
TEST (Maximizer, OutputMeterGuidedByItsEstimatesReadsTheSameOnRecordedMusic)
{
    int tracks = 0;
    for (const char* path : { "/usr/share/games/wesnoth/1.16/data/core/music/battle-epic.ogg",
                              "/usr/share/games/wesnoth/1.16/data/core/music/frantic.ogg" })
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
        if (reader == nullptr || reader->numChannels != 2)
            continue;
        ++tracks;
        const int length = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (40.0 * reader->sampleRate));
        juce::AudioBuffer<float> music (2, length);
        reader->read (&music, 0, length, 0, true, true);

        SCOPED_TRACE (path);
        Rig rig (reader->sampleRate);
        rig.maximizer.prepare (reader->sampleRate, rig.lookahead, 512);
        solmere::master::OutputTruePeakMeter everywhere, guided;
        everywhere.prepare();
        guided.prepare();
        int guidedBlocks = 0;
        for (int start = 0; start + 512 <= length; start += 512)
        {
            float* block[] = { music.getWritePointer (0, start), music.getWritePointer (1, start) };
            rig.maximizer.process (block, 2, 512, rig.delay, nullptr, settingsWith (8.0f, -1.5f, 4, 0.5f));
            const float* estimates[] = { rig.maximizer.getOutputPeakEstimates (0), rig.maximizer.getOutputPeakEstimates (1) };
            guidedBlocks += estimates[0] != nullptr ? 1 : 0;
            const float* output[] = { block[0], block[1] };
            everywhere.process (output, 2, 512, 4);
            guided.process (output, 2, 512, 4, estimates[0] != nullptr ? estimates : nullptr);
            for (int ch = 0; ch < 2; ++ch)
            {
                ASSERT_EQ (guided.getPeakDb (ch), everywhere.getPeakDb (ch)) << "channel " << ch << " at " << start;
            }
        }
        EXPECT_GT (guidedBlocks, length / 512 - 2);
    }
    if (tracks == 0)
        GTEST_SKIP() << "no game music installed";
}
} // namespace

// The gain the maximizer applies, worked out the plain way sample by sample: peaks read on the driven
// signal, their maximum over the hold window, the target under the detection ceiling, instant attack
// and exponential release, then the moving average of the released gain in fixed point. Inputs are
// signed powers of two, so an output sample divided by its delayed input is the gain exactly, and
// the maximizer's output must be that gain times the delayed input to the bit, at every block size.
TEST (Maximizer, GainEqualsThePlainSampleBySampleComputation)
{
    constexpr double fs = 48000.0;
    const int lookahead = lookaheadFor (fs);
    const int taps = InterSamplePeakReader::defaultTaps;
    const int readerDelay = std::min (taps / 2, std::max (1, lookahead - 3));
    const int averageLength = std::max (1, lookahead - readerDelay - 2);
    const int holdLength = averageLength + 5;
    const float ceilingDb = -1.0f, speed = 0.3f;

    // Bursts of loud samples among quiet stretches, so the target keeps dropping and releasing.
    const int length = 20000;
    std::mt19937 rng (8);
    std::uniform_int_distribution<int> octave (0, 6), coin (0, 1), burst (0, 9);
    std::vector<float> input[2];
    for (auto& channel : input)
        channel.assign ((size_t) length, 0.0f);
    for (int i = 0; i < length; ++i)
    {
        const bool loud = (i / 300) % 10 == burst (rng) % 3;
        for (auto& channel : input)
            channel[(size_t) i] = (coin (rng) != 0 ? 1.0f : -1.0f) * std::ldexp (1.0f, loud ? -octave (rng) / 3 : -2 - octave (rng));
    }

    // Peaks of each driven sample's segment (the reader's history starts silent), largest channel.
    InterSamplePeakReader reader;
    reader.prepare (2 * readerDelay);
    std::vector<float> peaks ((size_t) length, 0.0f);
    for (const auto& channel : input)
    {
        std::vector<float> padded ((size_t) (taps - 1), 0.0f), own ((size_t) length);
        padded.insert (padded.end(), channel.begin(), channel.end());
        reader.read (padded.data(), length, 4, own.data());
        for (int i = 0; i < length; ++i)
            peaks[(size_t) i] = std::max (peaks[(size_t) i], own[(size_t) i]);
    }

    const float ceiling = std::pow (10.0f, ceilingDb / 20.0f);
    const float detectCeiling = ceiling * std::pow (10.0f, -Maximizer::ceilingMarginDb / 20.0f);
    const float release = std::exp (-1.0f / ((float) fs * (0.14f - 0.085f * speed)));
    int bits = 0;
    while ((1 << bits) < averageLength)
        ++bits;
    const float fixedScale = std::ldexp (1.0f, 62 - bits);
    const double fixedToAverage = std::ldexp (1.0, bits - 62) / (double) averageLength;

    std::vector<float> gains ((size_t) length);
    std::vector<std::int64_t> fixed ((size_t) averageLength, (std::int64_t) fixedScale);
    std::int64_t sum = (std::int64_t) fixedScale * averageLength;
    float released = 1.0f;
    for (int i = 0; i < length; ++i)
    {
        float held = 0.0f;
        for (int k = std::max (0, i - holdLength + 1); k <= i; ++k)
            held = std::max (held, peaks[(size_t) k]);
        const float target = std::min (1.0f, detectCeiling / (held + 1.0e-9f));
        released = std::min (target, released * release + target * (1.0f - release));
        const auto newest = (std::int64_t) (released * fixedScale);
        sum += newest - fixed[(size_t) (i % averageLength)];
        fixed[(size_t) (i % averageLength)] = newest;
        gains[(size_t) i] = (float) ((double) sum * fixedToAverage);
    }

    for (int blockSize : { 1, 3, 64, 256, 1000 })
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize));
        Rig rig (fs);
        std::vector<std::vector<float>> channels { input[0], input[1] };
        rig.run (channels, blockSize, settingsWith (0.0f, ceilingDb, 4, speed));
        int mismatches = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = lookahead; i < length; ++i)
            {
                const float expected = std::clamp (input[ch][(size_t) (i - lookahead)] * gains[(size_t) i], -ceiling, ceiling);
                if (channels[(size_t) ch][(size_t) i] != expected && ++mismatches <= 3)
                    ADD_FAILURE() << "channel " << ch << " sample " << i << ": " << channels[(size_t) ch][(size_t) i]
                                  << " instead of " << expected;
            }
        EXPECT_EQ (mismatches, 0);
    }
    EXPECT_LT (*std::min_element (gains.begin(), gains.end()), 0.8f); // the limiter did work
}
