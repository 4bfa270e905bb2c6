/*
 * Checks TonalEq's filter design against closed-form references. Each band section is compared
 * with the double-precision cookbook biquad twice: through its coefficients, and by running a sine
 * through the EQ and fitting the output's amplitude. Cut sections are compared with a second-order
 * Butterworth magnitude under the bilinear transform. Further tests require every design's poles
 * to stay inside the unit circle, neutral settings to leave all sections identity and audio
 * bit-exact, the cut controls to map to the expected hertz, and no design to happen before prepare
 * gives a sample rate.
 */
#include "TonalEqTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using namespace solmere;
using namespace tonal_eq_test;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Coeffs
{
    // a0 is kept explicit, so a raw cookbook design and a normalised one (a0 = 1) evaluate alike.
    double b0, b1, b2, a0, a1, a2;
};

double responseDb (const Coeffs& c, double hz, double fs)
{
    // z1 is e^(-jw), so the ratio below is H(z) on the unit circle at hz.
    const auto z1 = std::polar (1.0, -2.0 * pi * hz / fs);
    const auto z2 = z1 * z1;
    return 20.0 * std::log10 (std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (c.a0 + c.a1 * z1 + c.a2 * z2)));
}

// The cookbook design of a band section, in double precision.
Coeffs cookbookBand (int band, double gainDb, double hz, double q, double fs)
{
    // A is the square root of the linear gain, hence gainDb / 40, as both the shelf and the peak
    // forms use.
    const double A = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * pi * hz / fs;
    const double cs = std::cos (w0), sn = std::sin (w0);
    // weight is a low shelf (s = +1) and air a high shelf (s = -1); the two forms differ only in
    // signs. k is 2 sqrt(A) alpha for shelf slope 1, so q plays no part in a shelf.
    if (band == weight || band == air)
    {
        const double k = 2.0 * std::sqrt (A) * sn / std::sqrt (2.0), s = band == weight ? 1.0 : -1.0;
        return { A * ((A + 1) - s * (A - 1) * cs + k), s * 2 * A * ((A - 1) - s * (A + 1) * cs), A * ((A + 1) - s * (A - 1) * cs - k),
                 (A + 1) + s * (A - 1) * cs + k, -s * 2 * ((A - 1) + s * (A + 1) * cs), (A + 1) + s * (A - 1) * cs - k };
    }
    // All other bands are peaking sections whose width is set by q.
    const double alpha = sn / (2.0 * q);
    return { 1 + alpha * A, -2 * cs, 1 - alpha * A, 1 + alpha / A, -2 * cs, 1 - alpha / A };
}

// Butterworth magnitude after the bilinear transform: the corner maps exactly, other frequencies warp with tan.
double butterworthDb (bool highPass, double hz, double cornerHz, double fs)
{
    // r is the prewarped frequency ratio; at hz == cornerHz, r is 1 and both branches give -3.01
    // dB.
    const double r = std::tan (pi * hz / fs) / std::tan (pi * cornerHz / fs);
    const double r4 = r * r * r * r;
    return 10.0 * std::log10 (highPass ? r4 / (1.0 + r4) : 1.0 / (1.0 + r4));
}

// Stereo sine through the EQ, amplitude of the steady-state output by a least-squares fit of sin and cos.
double measuredGainDb (TonalEq& eq, double hz, double fs)
{
    const int block = 512;
    // A quarter second is discarded for transients and a quarter second is fitted: at 48 kHz,
    // 12000 samples skipped and 12000 fitted.
    const int settle = (int) (0.25 * fs), total = settle + (int) (0.25 * fs);
    const double w = 2.0 * pi * hz / fs;
    std::vector<float> left ((size_t) block), right ((size_t) block);
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;

    for (int start = 0; start < total; start += block)
    {
        const int n = std::min (block, total - start);
        for (int i = 0; i < n; ++i)
            left[(size_t) i] = right[(size_t) i] = (float) std::sin (w * (start + i));
        float* channels[] { left.data(), right.data() };
        eq.process (channels, 2, n);

        for (int i = 0; i < n; ++i)
        {
            // Identical input on both channels must give identical output, sample for sample.
            EXPECT_EQ (left[(size_t) i], right[(size_t) i]);
            if (start + i < settle)
                continue;
            const double s = std::sin (w * (start + i)), c = std::cos (w * (start + i));
            ss += s * s; cc += c * c; sc += s * c;
            ys += (double) left[(size_t) i] * s; yc += (double) left[(size_t) i] * c;
        }
    }
    // Solves the 2x2 normal equations for y ~ a sin + b cos. The input amplitude is 1, so hypot(a,
    // b) in dB is the gain.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return 20.0 * std::log10 (std::hypot (a, b));
}

float expectedFrequency (int band, float norm)
{
    const auto& info = bands[(size_t) band];
    // Geometric interpolation from lowHz (norm 0) to highHz (norm 1); norm 0.5 gives sqrt(lowHz *
    // highHz).
    return (float) ((double) info.lowHz * std::pow ((double) info.highHz / (double) info.lowHz, (double) norm));
}

} // namespace

TEST (TonalEq, BandSectionsMatchTheCookbookResponse)
{
    for (double fs : { 22050.0, 44100.0, 192000.0 })
        for (int band = 0; band < numBands; ++band)
            for (float amount : { 0.0f, 0.5f, 1.0f })
                for (float norm : { 0.0f, 0.5f, 1.0f })
                {
                    SCOPED_TRACE (testing::Message() << "fs " << fs << " band " << band << " amount " << amount << " norm " << norm);
                    auto amounts = neutral, norms = neutral;
                    amounts[(size_t) band] = amount;
                    norms[(size_t) band] = norm;
                    TonalEq eq;
                    eq.prepare (fs, amounts, 0.0f, 0.0f);
                    settle (eq, amounts, norms);

                    // amount maps linearly onto +-9 dB: 0 gives -9, 0.5 gives 0, 1 gives +9. Q
                    // rises with the gain's size, from 0.76 when flat to 2.56 at 9 dB.
                    const double gainDb = ((double) amount - 0.5) * 18.0, q = 0.76 + 0.2 * std::abs (gainDb);
                    const double hz = expectedFrequency (band, norm);
                    EXPECT_NEAR (eq.getCurrentGainDb (band), gainDb, 1.0e-4);
                    EXPECT_NEAR (eq.getCurrentFrequencyHz (band), hz, hz * 1.0e-5);
                    EXPECT_NEAR (eq.getCurrentQ (band), q, 1.0e-4);

                    // A band placed above 0.45 fs is designed at 0.45 fs (the cookbook sections turn unstable near Nyquist).
                    const double designHz = std::min (hz, 0.45 * fs);
                    const auto cookbook = cookbookBand (band, gainDb, designHz, q, fs);
                    const auto& c = eq.getCoefficients (band);
                    // TonalEq's coefficients are normalised, so a0 is 1.
                    const Coeffs designed { c.b0, c.b1, c.b2, 1.0, c.a1, c.a2 };

                    // The design runs in single precision, where 1 - cos w0 loses its digits for small w0: low bands at
                    // high rates land off the double-precision cookbook curve (the 30 Hz shelf at 192 kHz by over 1 dB).
                    const double w0 = 2.0 * pi * designHz / fs;
                    // The tolerance widens in steps as w0 shrinks: 0.05 dB normally, 0.5 dB below
                    // 0.01 rad, 1.5 dB below 0.003 rad.
                    const double designTolerance = w0 < 0.003 ? 1.5 : (w0 < 0.01 ? 0.5 : 0.05);
                    const bool shelf = band == weight || band == air;
                    // At its corner a shelf reaches half its gain in dB; a peak reaches its full
                    // gain at the centre.
                    EXPECT_NEAR (responseDb (designed, designHz, fs), shelf ? gainDb / 2.0 : gainDb, designTolerance) << "at the centre";

                    // Probes span the design frequency, plus a fixed 1000 Hz; anything at or above
                    // 0.48 fs is skipped.
                    for (double f : { designHz, designHz * 0.5, designHz * 0.8, designHz * 1.25, designHz * 2.0, 1000.0 })
                        if (f < 0.48 * fs)
                        {
                            const double analytic = responseDb (designed, f, fs);
                            // Measured against analytic checks that processing realises the
                            // reported coefficients; analytic against cookbook checks the design
                            // itself.
                            EXPECT_NEAR (measuredGainDb (eq, f, fs), analytic, 0.05) << "at " << f << " Hz";
                            EXPECT_NEAR (analytic, responseDb (cookbook, f, fs), designTolerance) << "at " << f << " Hz";
                        }
                }
}

TEST (TonalEq, EveryDesignIsStable)
{
    for (double fs : { 22050.0, 32000.0, 44100.0, 192000.0 })
        for (float amount : { 0.0f, 1.0f })
            for (float norm : { 0.0f, 0.5f, 1.0f })
                for (float cut : { 0.0151f, 1.0f })
                {
                    BandValues amounts, norms;
                    amounts.fill (amount);
                    norms.fill (norm);
                    TonalEq eq;
                    eq.prepare (fs, amounts, cut, cut);
                    settle (eq, amounts, norms, cut, cut);
                    for (int s = 0; s < TonalEq::numSections; ++s)
                    {
                        const auto& c = eq.getCoefficients (s);
                        SCOPED_TRACE (testing::Message() << "fs " << fs << " amount " << amount << " norm " << norm << " section " << s);
                        // With a0 = 1, |a2| < 1 and |a1| < 1 + a2 place both poles inside the unit
                        // circle.
                        EXPECT_LT (std::abs (c.a2), 1.0f);
                        EXPECT_LT (std::abs (c.a1), 1.0f + c.a2);
                    }
                }
}

TEST (TonalEq, NeutralSettingsPassAudioUnchanged)
{
    TonalEq eq;
    eq.prepare (48000.0, neutral, 0.0f, 0.0f);
    // A low cut of 0.015 still maps to off, so every section, cuts included, must be the identity.
    settle (eq, neutral, neutral, 0.015f, 0.0f);
    for (int s = 0; s < TonalEq::numSections; ++s)
        EXPECT_TRUE (eq.getCoefficients (s).isIdentity()) << "section " << s;

    for (int n : { 1, 7, 512, 4099 })
    {
        auto left = noise (n, 1), right = noise (n, 2);
        const auto inLeft = left, inRight = right;
        float* channels[] { left.data(), right.data() };
        eq.process (channels, 2, n);
        // Exact equality: identity sections must leave samples bit-exact for every length tried,
        // including one sample and odd lengths.
        EXPECT_EQ (left, inLeft);
        EXPECT_EQ (right, inRight);
    }
}

TEST (TonalEq, CutsAreButterworthSectionsAtTheirCorners)
{
    struct Case { double fs; float lowNorm, highNorm; double cornerHz; };
    // For norm 0.5, b is (0.5 - 0.015) / (1 - 0.015). The low cut runs 20 * 6^t from 20 to 120 Hz;
    // the high cut runs 22000 * (6/11)^t from 22000 to 12000 Hz.
    const double b = 0.485 / 0.985;
    const Case cases[] {
        { 48000.0, 0.0151f, 0.0f, 20.0 * std::pow (6.0, 0.0001 / 0.985) },
        { 48000.0, 1.0f, 0.0f, 120.0 },
        { 44100.0, 0.5f, 0.0f, 20.0 * std::pow (6.0, b) },
        { 192000.0, 1.0f, 0.0f, 120.0 },
        { 44100.0, 0.0f, 1.0f, 12000.0 },
        { 48000.0, 0.0f, 0.5f, 22000.0 * std::pow (6.0 / 11.0, b) },
        { 96000.0, 0.0f, 0.0151f, 22000.0 * std::pow (6.0 / 11.0, 0.0001 / 0.985) },
        { 22050.0, 0.0f, 1.0f, 9922.5 }, // 12 kHz is beyond 0.45 fs
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "fs " << c.fs << " low " << c.lowNorm << " high " << c.highNorm);
        // A positive low norm means this case tests the low cut, a high-pass; the other cut is
        // left off.
        const bool highPass = c.lowNorm > 0.0f;
        TonalEq eq;
        eq.prepare (c.fs, neutral, c.lowNorm, c.highNorm);
        // The cut not under test must remain the identity.
        EXPECT_TRUE (eq.getCoefficients (highPass ? TonalEq::highCutSection : TonalEq::lowCutSection).isIdentity());

        // At its corner a second-order Butterworth section is 3.0103 dB down (half power).
        EXPECT_NEAR (measuredGainDb (eq, c.cornerHz, c.fs), -3.0103, 0.05);
        for (double f : { c.cornerHz * 0.25, c.cornerHz * 0.5, c.cornerHz * 2.0, c.cornerHz * 4.0 })
            if (f < 0.48 * c.fs)
            {
                EXPECT_NEAR (measuredGainDb (eq, f, c.fs), butterworthDb (highPass, f, c.cornerHz, c.fs), 0.05) << "at " << f << " Hz";
            }
    }
}

TEST (TonalEq, CutControlsInHertz)
{
    struct Case { float norm; float lowHz, highHz; };
    // Norms at or below 0.015, negatives included, give 0 Hz (off), and norms above 1 give the
    // same corners as 1. For example, 0.0151 gives 20 * 6^(0.0001 / 0.985), about 20.0036 Hz.
    const Case cases[] {
        { -1.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f },
        { 0.015f, 0.0f, 0.0f },
        { 0.0151f, 20.0036f, 21998.65f },
        { 0.5f, 20.0f * std::pow (6.0f, 0.485f / 0.985f), 22000.0f * std::pow (6.0f / 11.0f, 0.485f / 0.985f) },
        { 1.0f, 120.0f, 12000.0f },
        { 1.7f, 120.0f, 12000.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (TonalEq::lowCutHz (c.norm), c.lowHz, 0.01f) << c.norm;
        EXPECT_NEAR (TonalEq::highCutHz (c.norm), c.highHz, 0.1f) << c.norm;
    }

    TonalEq eq;
    eq.prepare (48000.0, neutral, 0.015f, 0.015f);
    EXPECT_TRUE (eq.getCoefficients (TonalEq::lowCutSection).isIdentity());
    EXPECT_TRUE (eq.getCoefficients (TonalEq::highCutSection).isIdentity());
}

TEST (TonalEq, DesignWaitsForASampleRate)
{
    TonalEq eq;
    BandValues full;
    full.fill (1.0f);
    auto norms = neutral;
    // With no sample rate yet, full boost and both cuts at maximum must still leave every section
    // the identity.
    eq.prepareBands (full, norms, 512);
    eq.updateEdgeCoefficients (1.0f, 1.0f);
    for (int s = 0; s < TonalEq::numSections; ++s)
        EXPECT_TRUE (eq.getCoefficients (s).isIdentity()) << "section " << s;
}
