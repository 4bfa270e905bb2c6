/*
 * Tests RateConverter three ways. A converted sine is compared with the ideal tone at the output
 * rate, shifted by the converter's reported delay. canConvert and prepare are checked to accept
 * and reject the same rate pairs. A stream fed in random-length pieces must give bit-identical
 * output to the same stream converted in one call. Each test prepares its converter before process
 * and reads process's return as the number of output samples written.
 */
#include "core/RateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace solmere;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** How far a converted tone strays from the ideal one (the same tone at the output rate, late by the
    converter's delay), in dB under the tone: the pass band's ripple, the images and the delay at once. */
double strayDb (double inputRate, double outputRate, double hz)
{
    RateConverter converter;
    EXPECT_TRUE (converter.prepare (inputRate, outputRate));
    // Half a second of input: 22050 samples at 44100 Hz.
    std::vector<float> x ((size_t) inputRate / 2);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (0.5 * std::sin (2.0 * pi * hz * (double) i / inputRate + 0.3));
    // Room for the exact ratio plus two samples; 22050 at 44100 -> 48000 gives 24000 + 2.
    std::vector<float> y ((size_t) (x.size() * outputRate / inputRate) + 2);
    const int n = converter.process (x.data(), (int) x.size(), y.data());
    EXPECT_NEAR (n, x.size() * outputRate / inputRate, 1.0);

    double error = 0.0, power = 0.0;
    // Output near either end is skipped, where the filter's taps reach past the signal. For 44100
    // -> 48000, ceil(48000 / 44100) is 2, so 4 * tapsPerPhase samples are dropped at each end.
    const int settled = 2 * RateConverter::tapsPerPhase * (int) std::ceil (outputRate / inputRate);
    for (int k = settled; k < n - settled; ++k)
    {
        // getDelay is in output samples, so a wrong delay counts as error just as ripple or images
        // would.
        const double t = ((double) k - converter.getDelay()) / outputRate;
        const double ideal = 0.5 * std::sin (2.0 * pi * hz * t + 0.3);
        const double miss = (double) y[(size_t) k] - ideal;
        error += miss * miss;
        power += ideal * ideal;
    }
    // Error energy over tone energy, in dB; more negative is better.
    return 10.0 * std::log10 (error / power);
}
} // namespace

TEST (RateConverter, ConvertsTheWholeBandItCarriesWithoutImages)
{
    struct Case { double inputRate, outputRate, hz, worstDb; };
    // Tones near the top of each input band (19500 Hz at 44.1 kHz, 14000 Hz at 32 kHz) get a
    // looser bound of -60 dB.
    const Case cases[] {
        { 44100.0, 48000.0, 100.0, -65.0 },   { 44100.0, 48000.0, 1000.0, -65.0 },
        { 44100.0, 48000.0, 9000.0, -65.0 },  { 44100.0, 48000.0, 19500.0, -60.0 },
        { 32000.0, 48000.0, 440.0, -65.0 },   { 32000.0, 48000.0, 14000.0, -60.0 },
        { 48000.0, 48000.0, 5000.0, -65.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.inputRate) + " -> " + std::to_string (c.outputRate) + ", " + std::to_string (c.hz) + " Hz");
        EXPECT_LT (strayDb (c.inputRate, c.outputRate, c.hz), c.worstDb);
    }
}

TEST (RateConverter, ConvertsOnlyWhatItsTableHolds)
{
    struct Case { double inputRate, outputRate; bool converts; };
    const Case cases[] {
        { 44100.0, 48000.0, true }, { 32000.0, 48000.0, true }, { 48000.0, 48000.0, true },
        { 22050.0, 48000.0, false }, // 320 phases
        { 96000.0, 48000.0, false }, // only up
        { 44100.5, 48000.0, false }, { 0.0, 48000.0, false }, { -44100.0, 48000.0, false },
        { std::nan (""), 48000.0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.inputRate) + " -> " + std::to_string (c.outputRate));
        EXPECT_EQ (RateConverter::canConvert (c.inputRate, c.outputRate), c.converts);
        RateConverter converter;
        EXPECT_EQ (converter.prepare (c.inputRate, c.outputRate), c.converts);
        const float x[4] { 0.1f, 0.2f, 0.3f, 0.4f };
        float y[16] {};
        // Only rejected pairs have process checked: a converter whose prepare failed must write
        // nothing.
        if (! c.converts)
        {
            EXPECT_EQ (converter.process (x, 4, y), 0);
        }
    }
}

TEST (RateConverter, AStreamCutAnywhereConvertsAsOne)
{
    // A fixed seed repeats the same noise and piece lengths on every run.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x (7000);
    for (auto& v : x)
        v = noise (random);

    RateConverter whole, pieces;
    whole.prepare (44100.0, 48000.0);
    pieces.prepare (44100.0, 48000.0);
    std::vector<float> expected (x.size() * 2), got;
    // Twice the input length is room enough; the vector then shrinks to what was written.
    expected.resize ((size_t) whole.process (x.data(), (int) x.size(), expected.data()));

    // Lengths include zero, so empty calls must leave the state intact. 300 input samples give
    // about 327 output samples at 48000 / 44100, within the 400-sample buffer.
    std::uniform_int_distribution<int> length (0, 300);
    std::vector<float> buffer (400);
    for (size_t start = 0; start < x.size();)
    {
        const int n = std::min ((int) (x.size() - start), length (random));
        const int written = pieces.process (x.data() + start, n, buffer.data());
        got.insert (got.end(), buffer.begin(), buffer.begin() + written);
        start += (size_t) n;
    }
    // Exact equality: state carried across calls must reproduce the single-call result bit for
    // bit.
    ASSERT_EQ (got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ (got[i], expected[i]) << i;
}
