/*
 * Checks HalfbandDecimator in two ways. gainDb feeds a steady tone through a fresh decimator and
 * measures its level in dB, so the tests can hold the passband flat and the alias band well down.
 * A second test feeds the same noise as one block and as random small pieces, and the outputs must
 * match. prepare is called before any process, and process reports how many output samples it
 * wrote.
 */
#include "core/HalfbandDecimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace solmere;

namespace
{
std::vector<float> tone (double cyclesPerSample, int length)
{
    std::vector<float> x ((size_t) length);
    // The 0.3 phase offset keeps the tone's first samples off the sine's zero crossing.
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (float) (0.5 * std::sin (2.0 * 3.14159265358979323846 * cyclesPerSample * i + 0.3));
    return x;
}

/** Gain in dB of a tone through the decimator, from the RMS after the filter has filled. */
double gainDb (double cyclesPerSample)
{
    HalfbandDecimator decimator;
    decimator.prepare();
    auto x = tone (cyclesPerSample, 1 << 15);
    std::vector<float> y (x.size());
    const int n = decimator.process (x.data(), (int) x.size(), y.data());
    double sum = 0.0;
    int count = 0;
    // Outputs before numTaps are skipped, because the filter is still filling with the tone there.
    for (int i = HalfbandDecimator::numTaps; i < n; ++i, ++count)
        sum += (double) y[(size_t) i] * (double) y[(size_t) i];
    // A sine of amplitude 0.5 has mean square 0.125, so 0 dB means the tone kept its level.
    return 10.0 * std::log10 (sum / count / (0.5 * 0.5 / 2.0));
}
} // namespace

TEST (HalfbandDecimator, PassesTheBandItKeepsAndRejectsWhatWouldFoldIntoIt)
{
    struct Case { double frequency; double lowestDb, highestDb; };
    // Frequencies as fractions of the input rate: kept up to 0.21 (20 kHz at 96 kHz), rejected from 0.29
    // (what would fold back under 0.21 once the rate is halved).
    const Case cases[] {
        { 0.01, -0.005, 0.005 }, { 0.1, -0.005, 0.005 }, { 0.21, -0.005, 0.005 },
        { 0.29, -300.0, -70.0 }, { 0.35, -300.0, -70.0 }, { 0.49, -300.0, -70.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        const double g = gainDb (c.frequency);
        EXPECT_GE (g, c.lowestDb);
        EXPECT_LE (g, c.highestDb);
    }
}

TEST (HalfbandDecimator, AStreamCutAnywhereDecimatesAsOne)
{
    // A fixed seed keeps the noise and the cut points the same on every run.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x (5000);
    for (auto& v : x)
        v = noise (random);

    HalfbandDecimator whole, pieces;
    whole.prepare();
    pieces.prepare();
    std::vector<float> expected (x.size()), got;
    expected.resize ((size_t) whole.process (x.data(), (int) x.size(), expected.data()));

    // Pieces of 0 to 37 samples include empty calls, and the 64-sample buffer always holds the
    // largest piece.
    std::uniform_int_distribution<int> length (0, 37);
    std::vector<float> buffer (64);
    for (size_t start = 0; start < x.size();)
    {
        const int n = std::min ((int) (x.size() - start), length (random));
        std::copy (x.begin() + (long) start, x.begin() + (long) start + n, buffer.begin());
        const int written = pieces.process (buffer.data(), n, buffer.data()); // in place, as its caller does
        got.insert (got.end(), buffer.begin(), buffer.begin() + written);
        start += (size_t) n;
    }
    ASSERT_EQ (got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ (got[i], expected[i]) << i;
}
