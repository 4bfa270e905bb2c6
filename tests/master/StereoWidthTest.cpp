#include "master/dsp/StereoWidth.h"

#include <gtest/gtest.h>

#include <complex>
#include <cmath>
#include <limits>
#include <vector>

using namespace solmere::master;

namespace
{
constexpr double pi = 3.14159265358979323846;

TEST (StereoWidth, TargetFadesWideningOutWithCorrelationButNeverNarrowing)
{
    struct Case { float width; bool on; float correlation; float expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 1.35f, true, -0.2f, 1.0f },     // unsafe image: no widening
        { 1.35f, true, -0.05f, 1.0f },
        { 1.35f, true, 0.2f, 1.175f },    // half allowed
        { 1.35f, true, 0.45f, 1.35f },
        { 1.35f, true, 0.9f, 1.35f },
        { 0.7f, true, -0.8f, 0.7f },      // narrowing is always allowed
        { 1.35f, false, 0.9f, 1.0f },     // section off glides to 1
        { 0.7f, false, 0.9f, 1.0f },
        { 2.0f, true, 1.0f, 1.35f },      // limited
        { 0.2f, true, 1.0f, 0.65f },
        { 1.3f, true, nan, 1.0f },        // unknown correlation counts as unsafe
        { nan, true, 0.9f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (solmere::master::StereoWidth::targetWidth (c.width, c.on, c.correlation), c.expected, 1.0e-6f)
            << c.width << " " << c.on << " " << c.correlation;
}

/** Gain of the side signal at f once the width has settled: the one-pole low-pass part passes at
    unity and the rest is scaled by w, H = Hlp + w (1 - Hlp), Hlp = a / (1 - (1 - a) z^-1). */
double analyticSideGain (double f, double fs, double width)
{
    const double a = 1.0 - std::exp (-879.646 / fs);
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const std::complex<double> lowPass = a / (1.0 - (1.0 - a) * z1);
    return std::abs (lowPass + width * (1.0 - lowPass));
}

struct Measured
{
    double sideGain, midError;
};

/** Feeds mid + side sines at f, lets the ramp settle, and measures the side gain by RMS and the
    largest change of the mid signal. */
Measured measure (double f, double fs, float effectiveWidth, float target)
{
    solmere::master::StereoWidth stage;
    stage.prepare (fs, effectiveWidth);
    const int length = (int) fs; // 1 s: 250 ms glide, then settled
    std::vector<float> left ((size_t) length), right ((size_t) length);
    std::vector<double> mid ((size_t) length), side ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        mid[(size_t) i] = 0.3 * std::sin (2.0 * pi * 1234.5 * i / fs);
        side[(size_t) i] = 0.3 * std::sin (2.0 * pi * f * i / fs + 0.3);
        left[(size_t) i] = (float) (mid[(size_t) i] + side[(size_t) i]);
        right[(size_t) i] = (float) (mid[(size_t) i] - side[(size_t) i]);
    }
    for (int start = 0; start < length; start += 480)
        stage.process (left.data() + start, right.data() + start, std::min (480, length - start), target);

    double inSide = 0.0, outSide = 0.0, midError = 0.0;
    for (int i = length / 2; i < length; ++i)
    {
        const double s = ((double) left[(size_t) i] - (double) right[(size_t) i]) * 0.5;
        const double m = ((double) left[(size_t) i] + (double) right[(size_t) i]) * 0.5;
        inSide += side[(size_t) i] * side[(size_t) i];
        outSide += s * s;
        midError = std::max (midError, std::abs (m - mid[(size_t) i]));
    }
    return { std::sqrt (outSide / inSide), midError };
}

// Width 1.35 on a well-correlated image widens the side content above ~140 Hz only; the mid
// signal is never touched.
TEST (StereoWidth, WidensOnlyTheSideAboveTheCorner)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        const float target = solmere::master::StereoWidth::targetWidth (1.35f, true, 0.9f);
        for (double f : { 20.0, 60.0, 140.0, 500.0, 2000.0, 12000.0 })
        {
            const auto m = measure (f, fs, 1.35f, target);
            SCOPED_TRACE (testing::Message() << f << " Hz at " << fs);
            EXPECT_NEAR (m.sideGain, analyticSideGain (f, fs, 1.35), 0.005);
            EXPECT_LT (m.midError, 1.0e-6);
            if (f <= 60.0)
            {
                EXPECT_LT (m.sideGain, 1.1);
            }
            if (f >= 2000.0)
            {
                EXPECT_GT (m.sideGain, 1.33);
            }
        }
    }
}

// Correlation -0.2 gives target 1: once the glide from the prepared 1.35 is over the stage
// changes nothing, at any frequency.
TEST (StereoWidth, UnsafeCorrelationLeavesTheImageAlone)
{
    const float target = solmere::master::StereoWidth::targetWidth (1.35f, true, -0.2f);
    for (double f : { 50.0, 1000.0, 10000.0 })
    {
        const auto m = measure (f, 48000.0, 1.35f, target);
        EXPECT_NEAR (m.sideGain, 1.0, 1.0e-5) << f;
        EXPECT_LT (m.midError, 1.0e-6) << f;
    }
}

// Narrowing scales the high side content down by the same rule.
TEST (StereoWidth, NarrowsTheSideAboveTheCorner)
{
    for (double f : { 30.0, 3000.0 })
        EXPECT_NEAR (measure (f, 48000.0, 0.65f, 0.65f).sideGain, analyticSideGain (f, 48000.0, 0.65), 0.005) << f;
}

// The glide is linear over floor(0.25 fs) samples: a constant side signal well above the corner
// (alternating samples) shows the width sample by sample.
TEST (StereoWidth, GlidesLinearlyOverAQuarterSecond)
{
    const double fs = 48000.0;
    const int glide = 12000;
    solmere::master::StereoWidth stage;
    stage.prepare (fs, 1.0f);
    std::vector<float> left (20000), right (20000);
    for (int i = 0; i < 20000; ++i)
    {
        left[(size_t) i] = i % 2 == 0 ? 0.5f : -0.5f;
        right[(size_t) i] = -left[(size_t) i];
    }
    stage.process (left.data(), right.data(), 20000, 0.65f);

    // With a Nyquist side signal the low-pass part is tiny: side' ~ width * s.
    for (int i : { 2000, 6000, 11000 })
        EXPECT_NEAR ((double) std::abs (left[(size_t) i]) / 0.5, 1.0 - 0.35 * (i + 1) / glide, 0.01) << i;
    EXPECT_NEAR ((double) std::abs (left[15000]) / 0.5, 0.65, 0.01);
    EXPECT_EQ (stage.getCurrentWidth(), 0.65f);
}

// After NaN and infinite samples the stage behaves exactly like a fresh one.
TEST (StereoWidth, NonFiniteInputDoesNotPoisonTheSideFilter)
{
    solmere::master::StereoWidth used, fresh;
    used.prepare (48000.0, 1.35f);
    fresh.prepare (48000.0, 1.35f);
    std::vector<float> left (4800, std::numeric_limits<float>::quiet_NaN()), right (4800, std::numeric_limits<float>::infinity());
    for (size_t i = 0; i < left.size(); i += 3)
        left[i] = 1.0e38f;
    used.process (left.data(), right.data(), 4800, 1.35f);

    std::vector<float> l (4800), r (4800);
    for (int i = 0; i < 4800; ++i)
    {
        l[(size_t) i] = (float) std::sin (0.3 * i);
        r[(size_t) i] = (float) std::sin (0.3 * i + 1.0);
    }
    auto l2 = l, r2 = r;
    used.process (l.data(), r.data(), 4800, 1.35f);
    fresh.process (l2.data(), r2.data(), 4800, 1.35f);
    EXPECT_EQ (l, l2);
    EXPECT_EQ (r, r2);
}
} // namespace
