#include "master/dsp/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

using namespace solmere::master;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** |H|^2 of the K-weighting, evaluated analytically in double from the loudness standard's
    published 48 kHz coefficients (at 48 kHz) or its analog prototypes (elsewhere). */
double kWeightingPower (double f, double fs)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / fs);
    auto section = [&z1] (double b0, double b1, double b2, double a1, double a2)
    { return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1); };

    if (fs == 48000.0)
        return std::norm (section (1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585)
                          * section (1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621));

    double K = std::tan (pi * 1681.974450955533 / fs), Q = 0.7071752369554196;
    const double Vh = std::pow (10.0, 3.999843853973347 / 20.0), Vb = std::pow (Vh, 0.4996667741545416);
    double a0 = 1.0 + K / Q + K * K;
    const auto shelf = section ((Vh + Vb * K / Q + K * K) / a0, 2.0 * (K * K - Vh) / a0, (Vh - Vb * K / Q + K * K) / a0,
                                2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0);
    K = std::tan (pi * 38.13547087602444 / fs);
    Q = 0.5003270373238773;
    a0 = 1.0 + K / Q + K * K;
    const auto highPass = section (1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0);
    return std::norm (shelf * highPass);
}

/** Loudness of steady sines of peak amplitude a per channel: 10 log10(sum a^2 / 2 |H|^2) - 0.691. */
double sineLoudness (double f, double fs, double leftAmplitude, double rightAmplitude)
{
    const double power = (leftAmplitude * leftAmplitude + rightAmplitude * rightAmplitude) / 2.0;
    return 10.0 * std::log10 (power * kWeightingPower (f, fs)) - 0.691;
}

double dbToAmplitude (double dB) { return std::pow (10.0, dB / 20.0); }

/** Feeds a signal segment by segment, generating each channel sample from a function of time. */
struct Feeder
{
    explicit Feeder (double rate, int channelCount = 2) : fs (rate), channels (channelCount)
    {
        meter.prepare (fs);
    }

    template <typename Generator>
    void feed (double seconds, Generator&& generate, int blockSize = 512)
    {
        const int total = (int) std::lrint (seconds * fs);
        std::vector<std::vector<float>> buffer ((size_t) channels, std::vector<float> ((size_t) blockSize));
        for (int done = 0; done < total; done += blockSize)
        {
            const int n = std::min (blockSize, total - done);
            std::vector<const float*> pointers;
            for (int ch = 0; ch < channels; ++ch)
            {
                for (int i = 0; i < n; ++i)
                    buffer[(size_t) ch][(size_t) i] = generate (ch, position + i);
                pointers.push_back (buffer[(size_t) ch].data());
            }
            meter.process (pointers.data(), channels, n);
            position += n;
        }
    }

    double fs;
    int channels;
    long position = 0;
    solmere::master::LoudnessMeter meter;
};

auto sineOf (double f, double fs, double leftAmplitude, double rightAmplitude, double thirdAmplitude = 0.0)
{
    return [=] (int ch, long i)
    {
        const double amplitude = ch == 0 ? leftAmplitude : ch == 1 ? rightAmplitude : thirdAmplitude;
        return (float) (amplitude * std::sin (2.0 * pi * f * (double) i / fs));
    };
}

// Steady sines read their K-weighted power on all three scales, and the reference signals of the
// loudness standard read their defined values: a 1 kHz sine at -23 dBFS in both channels is
// -23.0 LUFS; a full-scale 997 Hz sine is about -3 LUFS in one channel and 0 in both.
TEST (LoudnessMeter, SteadySinesReadTheirKWeightedPower)
{
    struct Case { double fs, f, leftDb, rightDb; int channels; double thirdDb; double reference; };
    const double none = -1000.0;
    const Case cases[] = {
        { 48000.0, 1000.0, -23.0, -23.0, 2, none, -23.0 },  // EBU R128 reference
        { 44100.0, 1000.0, -23.0, -23.0, 2, none, -23.0 },
        { 44100.0, 997.0, 0.0, none, 2, none, -3.0 },        // one channel
        { 96000.0, 997.0, 0.0, 0.0, 2, none, 0.0 },          // both
        { 48000.0, 997.0, 0.0, none, 1, none, -3.0 },        // mono buffer
        { 48000.0, 997.0, 0.0, 0.0, 3, 0.0, 0.0 },           // a third channel is not measured
        { 192000.0, 5000.0, -10.0, -10.0, 2, none, -6.68 },  // the shelf's plateau
        { 48000.0, 60.0, -6.0, -12.0, 2, none, -1000.0 },    // high-pass slope
    };

    for (const auto& c : cases)
    {
        const double left = dbToAmplitude (c.leftDb), right = c.channels > 1 ? dbToAmplitude (c.rightDb) : 0.0;
        const double expected = sineLoudness (c.f, c.fs, left, right);
        Feeder feeder (c.fs, c.channels);
        feeder.feed (5.0, sineOf (c.f, c.fs, left, right, dbToAmplitude (c.thirdDb)));

        SCOPED_TRACE (testing::Message() << c.f << " Hz at " << c.fs << ", " << c.channels << " channels");
        EXPECT_NEAR (feeder.meter.getMomentaryLufs(), expected, 0.02);
        EXPECT_NEAR (feeder.meter.getShortTermLufs(), expected, 0.02);
        EXPECT_NEAR (feeder.meter.getIntegratedLufs(), expected, 0.02);
        if (c.reference > -100.0)
        {
            EXPECT_NEAR (feeder.meter.getIntegratedLufs(), c.reference, 0.1) << "against the standard's value";
        }
    }
}

TEST (LoudnessMeter, SilenceStaysUngated)
{
    Feeder feeder (48000.0);
    feeder.feed (3.0, [] (int, long) { return 0.0f; });
    EXPECT_EQ (feeder.meter.getIntegratedLufs(), -100.0f);
    const float floorLufs = (float) (10.0 * std::log10 (1.0e-12) - 0.691);
    EXPECT_NEAR (feeder.meter.getMomentaryLufs(), floorLufs, 1.0e-4);
    EXPECT_NEAR (feeder.meter.getShortTermLufs(), floorLufs, 1.0e-4);
}

// Two steady levels, 10 s each, 1 kHz in both channels: blocks below -70 LUFS never count, and
// blocks more than 10 LU under the absolute-gated mean do not count either.
TEST (LoudnessMeter, IntegratedAppliesTheAbsoluteAndRelativeGates)
{
    struct Case { const char* what; double firstLufs, secondLufs, expected; };
    const double bothIncluded = 10.0 * std::log10 ((1.0 + std::pow (10.0, -0.6)) / 2.0); // -6 LU half of the time
    const Case cases[] = {
        { "all below the absolute gate", -75.0, -80.0, -100.0 },
        { "just above the absolute gate", -65.0, -65.0, -65.0 },
        { "quiet half under the relative gate", -20.0, -36.0, -20.0 },
        { "quiet half within 10 LU", -20.0, -26.0, -20.0 + bothIncluded },
        { "loud half alone passes the absolute gate", -60.0, -75.0, -60.0 },
    };
    const double fs = 48000.0, f = 1000.0;
    const double unit = std::sqrt (1.0 / kWeightingPower (f, fs)); // amplitude per channel reading -0.691 LUFS

    for (const auto& c : cases)
    {
        const double first = unit * std::pow (10.0, (c.firstLufs + 0.691) / 20.0);
        const double second = unit * std::pow (10.0, (c.secondLufs + 0.691) / 20.0);
        Feeder feeder (fs);
        feeder.feed (10.0, sineOf (f, fs, first, first));
        feeder.feed (10.0, sineOf (f, fs, second, second));

        SCOPED_TRACE (c.what);
        EXPECT_NEAR (feeder.meter.getIntegratedLufs(), c.expected, 0.05);
        EXPECT_NEAR (feeder.meter.getMomentaryLufs(), c.secondLufs, 0.02);
    }
}

// The integrated value looks back over the newest 600 blocks only.
TEST (LoudnessMeter, IntegratedForgetsBlocksOlderThanSixtySeconds)
{
    const double fs = 44100.0;
    const double amplitude = dbToAmplitude (-12.0);
    Feeder feeder (fs);
    feeder.feed (10.0, sineOf (1000.0, fs, amplitude * 4.0, amplitude * 4.0), 4096);
    feeder.feed (61.0, sineOf (1000.0, fs, amplitude, amplitude), 4096);
    EXPECT_NEAR (feeder.meter.getIntegratedLufs(), sineLoudness (1000.0, fs, amplitude, amplitude), 0.02);
}

TEST (LoudnessMeter, ResetReadsFloorUntilTheNextFullBlock)
{
    const double fs = 48000.0, amplitude = 0.5;
    Feeder feeder (fs);
    feeder.feed (2.0, sineOf (1000.0, fs, amplitude, amplitude));
    ASSERT_GT (feeder.meter.getIntegratedLufs(), -20.0f);

    feeder.meter.requestReset();
    feeder.feed (0.05, sineOf (1000.0, fs, amplitude, amplitude));
    EXPECT_EQ (feeder.meter.getMomentaryLufs(), -100.0f);
    EXPECT_EQ (feeder.meter.getShortTermLufs(), -100.0f);
    EXPECT_EQ (feeder.meter.getIntegratedLufs(), -100.0f);

    // The filter state was kept, so the first block after the reset already reads the sine.
    feeder.feed (0.1, sineOf (1000.0, fs, amplitude, amplitude));
    EXPECT_NEAR (feeder.meter.getMomentaryLufs(), sineLoudness (1000.0, fs, amplitude, amplitude), 0.02);
    EXPECT_EQ (feeder.meter.getMomentaryLufs(), feeder.meter.getIntegratedLufs());
}

TEST (LoudnessMeter, ReadingsDoNotDependOnBlockSize)
{
    std::mt19937 rng (3);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    std::vector<float> signal (2 * 160000);
    for (auto& v : signal)
        v = noise (rng);
    auto generator = [&signal] (int ch, long i) { return signal[(size_t) (2 * i + ch)]; };

    Feeder reference (48000.0);
    reference.feed (160000 / 48000.0, generator, 160000);
    for (int blockSize : { 1, 7, 4800, 65536 })
    {
        Feeder feeder (48000.0);
        feeder.feed (160000 / 48000.0, generator, blockSize);
        EXPECT_EQ (feeder.meter.getMomentaryLufs(), reference.meter.getMomentaryLufs()) << blockSize;
        EXPECT_EQ (feeder.meter.getShortTermLufs(), reference.meter.getShortTermLufs()) << blockSize;
        EXPECT_EQ (feeder.meter.getIntegratedLufs(), reference.meter.getIntegratedLufs()) << blockSize;
    }
}

// NaN and infinities are measured as silence: once the signal is clean again the readings are
// those of the clean signal alone.
TEST (LoudnessMeter, NonFiniteInputDoesNotPoisonTheMeasurement)
{
    const double fs = 48000.0, amplitude = 0.3;
    Feeder feeder (fs);
    feeder.feed (1.0, [] (int ch, long i)
    {
        const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3.0e38f };
        return bad[(size_t) ((i + ch) % 3)];
    });
    EXPECT_TRUE (std::isfinite (feeder.meter.getMomentaryLufs()));

    feeder.feed (3.5, sineOf (1000.0, fs, amplitude, amplitude));
    const double expected = sineLoudness (1000.0, fs, amplitude, amplitude);
    EXPECT_NEAR (feeder.meter.getMomentaryLufs(), expected, 0.02);
    EXPECT_NEAR (feeder.meter.getShortTermLufs(), expected, 0.02);
    EXPECT_NEAR (feeder.meter.getIntegratedLufs(), expected, 0.02);
}
} // namespace
