#include "master/dsp/PeakMeters.h"
#include "master/dsp/TruePeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace solmere::master;

namespace
{
constexpr double pi = 3.14159265358979323846;

float toDb (double x) { return (float) (20.0 * std::log10 (x)); }

std::vector<float> sine (int length, double cyclesPerSample, double phase, double amplitude = 1.0)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * cyclesPerSample * i + phase));
    return x;
}

// The Catmull-Rom cubic reproduces any parabola exactly, so on samples of q(t) = a (t - t0)^2 + b
// the estimate must be the largest |q| on the grid t = k / F of the segment [0, 1].
TEST (EstimateTruePeak, ReadsAParabolaOnTheOversampledGrid)
{
    struct Case { double a, t0, b; };
    const Case cases[] = { { -2.0, 0.5, 1.0 }, { 3.0, 0.25, -0.9 }, { -0.4, 0.8, 0.3 }, { 0.0, 0.0, -0.5 } };

    for (const auto& c : cases)
    {
        auto q = [&c] (double t) { return c.a * (t - c.t0) * (t - c.t0) + c.b; };
        for (int F : { 1, 2, 4, 8 })
        {
            double expected = std::max (std::abs (q (0.0)), std::abs (q (1.0)));
            for (int k = 1; k < F; ++k)
                expected = std::max (expected, std::abs (q ((double) k / F)));

            SCOPED_TRACE (testing::Message() << "a " << c.a << " t0 " << c.t0 << " b " << c.b << " F " << F);
            EXPECT_NEAR (solmere::master::estimateTruePeak ((float) q (-1.0), (float) q (0.0), (float) q (1.0), (float) q (2.0), F),
                         expected, 2.0e-6);
        }
    }
}

// Each finer grid contains the coarser ones, so a higher factor can only read more.
TEST (EstimateTruePeak, FinerOversamplingNeverReadsLess)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> value (-1.5f, 1.5f);
    for (int trial = 0; trial < 10000; ++trial)
    {
        const float p0 = value (rng), p1 = value (rng), p2 = value (rng), p3 = value (rng);
        const float one = solmere::master::estimateTruePeak (p0, p1, p2, p3, 1);
        const float two = solmere::master::estimateTruePeak (p0, p1, p2, p3, 2);
        const float four = solmere::master::estimateTruePeak (p0, p1, p2, p3, 4);
        const float eight = solmere::master::estimateTruePeak (p0, p1, p2, p3, 8);
        ASSERT_EQ (one, std::max (std::abs (p1), std::abs (p2)));
        ASSERT_LE (one, two);
        ASSERT_LE (two, four);
        ASSERT_LE (four, eight);
    }
}

TEST (EstimateTruePeak, OversamplingFollowsTheTruePeakSwitch)
{
    struct Case { bool on; int choice; int factor; };
    const Case cases[] = { { true, 0, 1 }, { true, 1, 2 }, { true, 2, 4 }, { true, 3, 8 },
                           { false, 3, 1 }, { false, 2, 1 }, { true, -1, 1 }, { true, 9, 8 } };
    for (const auto& c : cases)
        EXPECT_EQ (solmere::master::truePeakOversampling (c.on, c.choice), c.factor) << c.on << " " << c.choice;
}

// A full-scale sine at fs/8 sampled half a sample away from its crests: the sample peak is
// cos(pi/8) = -0.69 dB, the true peak 0 dB.
TEST (OutputTruePeakMeter, CatchesPeaksBetweenSamplesOnlyWhenOversampling)
{
    const auto x = sine (4096, 1.0 / 8.0, pi / 8.0);
    const float* channels[] = { x.data(), x.data() };

    for (int F : { 1, 2, 4, 8 })
    {
        solmere::master::OutputTruePeakMeter meter;
        meter.prepare();
        meter.process (channels, 2, (int) x.size(), F);
        SCOPED_TRACE (F);
        if (F == 1)
            EXPECT_NEAR (meter.getPeakDb (0), toDb (std::cos (pi / 8.0)), 0.01);
        else
            EXPECT_NEAR (meter.getPeakDb (0), 0.0f, 0.1f);
        EXPECT_EQ (meter.getPeakDb (0), meter.getPeakDb (1));
    }
}

// Sines whose crests fall between samples, as in the broadcast loudness meters' true-peak
// conformance signals: fs/4 on and 45 degrees off its crests, fs/6 at 60 degrees, fs/8 at
// 67.5 degrees (at -6 dB), and fs/4 at 45 degrees with its samples at full scale (+3 dB true peak).
// A conforming meter reads within +0.2 / -0.4 dB, whatever the host's block length: a block edge
// must not invent samples.
TEST (OutputTruePeakMeter, ReadsConformanceSinesWithinTolerance)
{
    struct Case { double cyclesPerSample, phaseDegrees, amplitudeDb; };
    const Case cases[] = { { 0.25, 0.0, -6.0 }, { 0.25, 45.0, -6.0 }, { 1.0 / 6.0, 60.0, -6.0 },
                           { 0.125, 67.5, -6.0 }, { 0.25, 45.0, 3.0103 } };
    for (const auto& c : cases)
    {
        // Cosine so the phase is measured from a crest.
        const auto x = sine (9600, c.cyclesPerSample, c.phaseDegrees * pi / 180.0 + pi / 2.0, std::pow (10.0, c.amplitudeDb / 20.0));
        for (int F : { 2, 4, 8 })
        {
            for (int blockSize : { 1, 7, 64, 512 })
            {
                solmere::master::OutputTruePeakMeter meter;
                meter.prepare();
                float highest = -100.0f;
                for (int start = 0; start < (int) x.size(); start += blockSize)
                {
                    const float* channels[] = { x.data() + start };
                    meter.process (channels, 1, std::min (blockSize, (int) x.size() - start), F);
                    // The tone's abrupt start rings like any step; its reading has fallen away by now.
                    if (start >= 4800)
                        highest = std::max (highest, meter.getPeakDb (0));
                }
                SCOPED_TRACE (testing::Message() << c.cyclesPerSample << " cycles/sample at " << c.phaseDegrees
                                                 << " degrees, F " << F << ", blocks of " << blockSize);
                EXPECT_LE (highest, c.amplitudeDb + 0.2);
                EXPECT_GE (highest, c.amplitudeDb - 0.4);
                if (blockSize >= 64)
                {
                    EXPECT_GE (meter.getPeakDb (0), c.amplitudeDb - 0.4) << "a steady tone holds its reading";
                }
            }
        }
    }
}

TEST (OutputTruePeakMeter, FallsByTheHoldFactorPerBlockDownToTheFloor)
{
    solmere::master::OutputTruePeakMeter meter;
    meter.prepare();
    std::vector<float> loud (256, 0.0f), silence (256, 0.0f);
    loud[100] = 1.0f;
    const float* loudChannels[] = { loud.data() };
    const float* silentChannels[] = { silence.data() };

    meter.process (loudChannels, 1, 256, 4);
    EXPECT_NEAR (meter.getPeakDb (0), 0.0f, 1.0e-4f);
    EXPECT_EQ (meter.getPeakDb (1), -100.0f) << "a mono buffer leaves channel 1 alone";

    for (int block = 1; block <= 20; ++block)
    {
        meter.process (silentChannels, 1, 256, 4);
        ASSERT_NEAR (meter.getPeakDb (0), toDb (std::pow (0.93, block)), 1.0e-3) << block;
    }
    for (int block = 0; block < 200; ++block)
        meter.process (silentChannels, 1, 256, 4);
    EXPECT_EQ (meter.getPeakDb (0), -100.0f);
}

TEST (PeakMeters, NonFiniteInputLeavesFiniteReadingsThatRecover)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> bad { 0.1f, nan, 0.2f, inf, -inf, nan }, quiet (512, 0.25f);

    for (int F : { 1, 4, 8 })
    {
        solmere::master::OutputTruePeakMeter output;
        solmere::master::InputPeakMeter input;
        output.prepare();
        input.reset();
        const float* badChannels[] = { bad.data(), bad.data() };
        const float* quietChannels[] = { quiet.data(), quiet.data() };

        output.process (badChannels, 2, (int) bad.size(), F);
        input.process (badChannels, 2, (int) bad.size());
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_TRUE (std::isfinite (output.getPeakDb (ch)));
            EXPECT_TRUE (std::isfinite (input.getPeakDb (ch)));
        }

        // Long enough for the +100 dB overload reading to fall below the steady level.
        for (int block = 0; block < 400; ++block)
        {
            output.process (quietChannels, 2, (int) quiet.size(), F);
            input.process (quietChannels, 2, (int) quiet.size());
        }
        SCOPED_TRACE (F);
        EXPECT_NEAR (output.getPeakDb (0), toDb (0.25), 1.0e-3);
        EXPECT_NEAR (input.getPeakDb (1), toDb (0.25), 1.0e-3);
    }
}

TEST (InputPeakMeter, ReadsChannelOneOnlyFromStereoInput)
{
    std::vector<float> left (64, 0.5f), right (64, -0.125f);
    const float* channels[] = { left.data(), right.data() };

    solmere::master::InputPeakMeter mono, stereo;
    mono.process (channels, 1, 64);
    stereo.process (channels, 2, 64);

    EXPECT_NEAR (mono.getPeakDb (0), toDb (0.5), 1.0e-4);
    EXPECT_EQ (mono.getPeakDb (1), -100.0f);
    EXPECT_NEAR (stereo.getPeakDb (1), toDb (0.125), 1.0e-4);
    EXPECT_EQ (stereo.getPeakDb (7), stereo.getPeakDb (1));
    EXPECT_EQ (stereo.getPeakDb (-3), stereo.getPeakDb (0));
}
} // namespace
