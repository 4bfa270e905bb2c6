/*
 * Checks the visual EQ maths in three layers. First, the biquad coefficients are compared against
 * cookbook formulas worked out independently in cookbookDb. Next, computeEqResponse is checked as
 * it turns an EqResponseInput into per-point shown, target, intensity and dominant-band arrays.
 * Last, drawEqResponse is checked by reading pixels from a 600 by 300 image. The EqResponseCurve
 * fixture shares one input and one response across its tests: each test edits the input, then
 * calls computeEqResponse before it reads or draws the response.
 */
#include "core/ui/EqResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <set>

using namespace solmere::ui;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** |H(e^jw)| in dB of a cookbook design written out here from the published formulas. */
double cookbookDb (int type, double gainDb, double f0, double q, double fs, double f)
{
    // A is the amplitude factor 10^(gain/40), so +6 dB gives A ≈ 1.995. w0 is the centre as an
    // angle per sample.
    const double A = std::pow (10.0, gainDb / 40.0), w0 = 2 * pi * f0 / fs;
    const double cs = std::cos (w0), sn = std::sin (w0);
    double b[3], a[3];
    // Types 0 and 4 are the low and high shelves; every other type is taken as a peak, whose width
    // comes from q.
    if (type == 0 || type == 4)
    {
        // With S = 1 the first product is zero, so alpha reduces to sin(w0)/√2, and q plays no
        // part in a shelf.
        const double alpha = sn / 2 * std::sqrt ((A + 1 / A) * (1 / 1.0 - 1) + 2); // shelf slope S = 1
        // s flips the signs of the shared shelf formulas: +1 gives the low shelf and −1 the high
        // shelf.
        const double s = type == 0 ? 1.0 : -1.0;
        b[0] = A * ((A + 1) - s * (A - 1) * cs + 2 * std::sqrt (A) * alpha);
        b[1] = s * 2 * A * ((A - 1) - s * (A + 1) * cs);
        b[2] = A * ((A + 1) - s * (A - 1) * cs - 2 * std::sqrt (A) * alpha);
        a[0] = (A + 1) + s * (A - 1) * cs + 2 * std::sqrt (A) * alpha;
        a[1] = -s * 2 * ((A - 1) + s * (A + 1) * cs);
        a[2] = (A + 1) + s * (A - 1) * cs - 2 * std::sqrt (A) * alpha;
    }
    else
    {
        const double alpha = sn / (2 * q);
        b[0] = 1 + alpha * A; b[1] = -2 * cs; b[2] = 1 - alpha * A;
        a[0] = 1 + alpha / A; a[1] = -2 * cs; a[2] = 1 - alpha / A;
    }
    // z is e^(−jω) at the probe frequency, so the two polynomials below are the numerator and
    // denominator of H evaluated on the unit circle.
    const auto z = std::polar (1.0, -2 * pi * f / fs);
    return 20 * std::log10 (std::abs ((b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)));
}
} // namespace

TEST (VisualEqCoefficients, MatchTheCookbookMagnitudeForEveryType)
{
    struct Case { int type; double gainDb, f0, q, fs; };
    // The cases cover both shelves with boost and cut, three peak types, and rates from 44.1 to
    // 192 kHz.
    const Case cases[] = { { 0, 6.0, 60.0, 0.7, 44100 }, { 0, -9.0, 90.0, 1.2, 96000 }, { 4, 4.5, 10000.0, 0.7, 48000 },
                           { 4, -3.0, 8000.0, 0.7, 44100 }, { 1, 9.0, 300.0, 2.56, 48000 }, { 3, -7.5, 4000.0, 2.26, 192000 },
                           { 6, 0.5, 2000.0, 0.86, 44100 } };
    for (const auto& c : cases)
    {
        const auto coefficients = makeVisualEqCoefficients (c.type, c.gainDb, c.f0, c.q, c.fs);
        // The probes include the centre, frequencies either side of it, and a point just under
        // Nyquist, all matched to 1e-6 dB.
        for (double f : { 20.0, 55.0, c.f0 * 0.5, c.f0, c.f0 * 1.7, 5000.0, 0.49 * c.fs })
            EXPECT_NEAR (visualMagnitudeDb (coefficients, f, c.fs), cookbookDb (c.type, c.gainDb, c.f0, c.q, c.fs, f), 1e-6)
                << "type " << c.type << " at " << f << " Hz";
    }
}

TEST (VisualEqCoefficients, PeaksAndShelvesReachTheirGainWhereTheDesignPutsIt)
{
    const double fs = 48000;
    // A peak must reach its full gain exactly at its centre frequency.
    EXPECT_NEAR (visualMagnitudeDb (makeVisualEqCoefficients (2, 6.0, 1000, 1.96, fs), 1000, fs), 6.0, 1e-9);
    // A low shelf cut reaches its full −6 dB far below the corner, and half of it (−3 dB) at the
    // 80 Hz corner.
    EXPECT_NEAR (visualMagnitudeDb (makeVisualEqCoefficients (0, -6.0, 80, 0.7, fs), 1.0, fs), -6.0, 0.01);
    EXPECT_NEAR (visualMagnitudeDb (makeVisualEqCoefficients (0, -6.0, 80, 0.7, fs), 80, fs), -3.0, 0.01);
    // A high shelf reaches its full gain near Nyquist and stays at 0 dB deep in the bass.
    EXPECT_NEAR (visualMagnitudeDb (makeVisualEqCoefficients (4, 8.0, 9000, 0.7, fs), 23999, fs), 8.0, 0.01);
    EXPECT_NEAR (visualMagnitudeDb (makeVisualEqCoefficients (4, 8.0, 9000, 0.7, fs), 20, fs), 0.0, 0.01);
}

TEST (VisualEqCoefficients, NoGainAtAllIsSilenceNotADivisionByZero)
{
    for (int type : { 0, 2, 4 })
    {
        // At −100 dB, A is 10^−2.5; the result must stay a finite number at least 99 dB down.
        const double dB = visualMagnitudeDb (makeVisualEqCoefficients (type, -100.0, 1000, 1.0, 48000), 1000, 48000);
        EXPECT_TRUE (std::isfinite (dB));
        EXPECT_LE (dB, -99.0) << "type " << type;
    }
}

TEST (VisualCutCoefficients, AreButterworthAndStopAtTheDesignLimit)
{
    // Both cuts must sit 3.0103 dB down (half power) at their corner, as a Butterworth response
    // does.
    EXPECT_NEAR (visualMagnitudeDb (makeVisualCutCoefficients (true, 100, 48000), 100, 48000), -3.0103, 0.001);
    EXPECT_NEAR (visualMagnitudeDb (makeVisualCutCoefficients (false, 12000, 48000), 12000, 48000), -3.0103, 0.001);
    // Beyond 0.45 fs the high cut is designed at 0.45 fs; below 10 Hz the low cut at 10 Hz.
    EXPECT_NEAR (visualMagnitudeDb (makeVisualCutCoefficients (false, 30000, 44100), 19845, 44100), -3.0103, 0.001);
    EXPECT_NEAR (visualMagnitudeDb (makeVisualCutCoefficients (true, 2, 44100), 10, 44100), -3.0103, 0.001);
}

class EqResponseCurve : public ::testing::Test
{
protected:
    // Starts with no gains and no cuts; SetUp fills in only the rate and the band frequencies.
    EqResponseInput input;
    EqResponse response;

    void SetUp() override
    {
        input.sampleRate = 48000;
        for (int b = 0; b < solmere::numBands; ++b)
        {
            auto& band = input.bands[(size_t) b];
            // The current and target frequency of each band both start at that band's default, so
            // a test only needs to change gains to see a response.
            band.frequencyHz = band.targetFrequencyHz = solmere::bands[(size_t) b].startFrequencyHz;
        }
    }

    int pointNear (double frequency) const
    {
        // positionOf is treated as a 0 to 1 fraction along the curve. For example, a fraction of
        // 0.5 on a 221-point curve gives index 110.
        return (int) std::lround (response.positionOf (frequency) * (response.numPoints - 1));
    }
};

TEST_F (EqResponseCurve, IsFlatWithNoGainAndNoCuts)
{
    computeEqResponse (input, response);
    for (int i = 0; i < response.numPoints; ++i)
        ASSERT_NEAR (response.shownDb[(size_t) i], 0.0f, 1e-4f);
    // A flat curve must report zero peak intensity.
    EXPECT_FLOAT_EQ (response.maxIntensity, 0.0f);
}

TEST_F (EqResponseCurve, SumsWeightedBandsAndScalesTheTargetBySignal)
{
    auto& clarity = input.bands[solmere::clarity];
    clarity.gainDb = 6.0;
    clarity.frequencyHz = 1000.0;
    clarity.weight = 0.5f;
    clarity.targetGainDb = -4.0;
    clarity.targetFrequencyHz = 1000.0;
    clarity.strength = 0.4f;
    // With weight 0.5 and a signal fade of 0.25, the test expects the shown curve at half of the
    // design and the target at a quarter.
    input.signalFade = 0.25f;
    computeEqResponse (input, response);

    const int i = pointNear (1000.0);
    const double f = response.frequencyAt (i);
    // The band is designed here as type 2 with the gain-dependent Q from visualBandQ, which is how
    // the response is expected to build it.
    const double shown = visualMagnitudeDb (makeVisualEqCoefficients (2, 6.0, 1000, visualBandQ (6.0), 48000), f, 48000);
    const double target = visualMagnitudeDb (makeVisualEqCoefficients (2, -4.0, 1000, visualBandQ (-4.0), 48000), f, 48000);
    EXPECT_NEAR (response.shownDb[(size_t) i], 0.5 * shown, 1e-4);
    EXPECT_NEAR (response.targetDb[(size_t) i], 0.25 * target, 1e-4);
    EXPECT_EQ (response.dominant[(size_t) i], (int) solmere::clarity);
    // Intensity is the weighted magnitude divided by 1.35, clamped at 1.
    EXPECT_NEAR (response.intensity[(size_t) i], std::min (0.5 * shown / 1.35, 1.0), 1e-5);
    // The strength of the only pending band passes straight through as targetStrength.
    EXPECT_FLOAT_EQ (response.targetStrength, 0.4f);
}

TEST_F (EqResponseCurve, AManualBandHeadsNowhereAndSetsNoTargetStrength)
{
    auto& presence = input.bands[solmere::presence];
    presence.manual = true;
    presence.gainDb = 5.0;
    presence.targetGainDb = -9.0;
    presence.strength = 0.9f;
    input.signalFade = 1.0f;
    computeEqResponse (input, response);
    // A manual band contributes no targetStrength, even though its own strength is 0.9.
    EXPECT_FLOAT_EQ (response.targetStrength, 0.0f);
    for (int i = 0; i < response.numPoints; ++i)
        ASSERT_NEAR (response.targetDb[(size_t) i], response.shownDb[(size_t) i], 1e-4f);
}

TEST_F (EqResponseCurve, EndsAtTheDesignLimitAndKeepsBandsAboveItPlayable)
{
    input.sampleRate = 22050;
    input.bands[solmere::air].gainDb = 6.0;
    // Nyquist here is 11025 Hz; the test expects the band to be drawn at the 9922.5 Hz limit, not
    // dropped.
    input.bands[solmere::air].frequencyHz = 16000.0; // above Nyquist at this rate
    input.numPoints = 221;
    computeEqResponse (input, response);
    // The span ends at 0.45 × 22050 = 9922.5 Hz.
    EXPECT_DOUBLE_EQ (response.fmax, 9922.5);
    EXPECT_EQ (response.numPoints, 221);
    // The last of the 221 points, index 220, lands exactly on fmax.
    EXPECT_NEAR (response.frequencyAt (220), 9922.5, 1e-6);
    const double atLimit = visualMagnitudeDb (makeVisualEqCoefficients (4, 6.0, 9922.5, visualBandQ (6.0), 22050), 9922.5, 22050);
    // The band moved to the limit must draw there at its full designed shape.
    EXPECT_NEAR (response.shownDb[220], atLimit, 1e-4);
}

TEST_F (EqResponseCurve, EveryPointIsTheWeightedSumOfItsFiltersMagnitudes)
{
    // The curve is evaluated point by point from the filters' cosines; each point must be what
    // the filters' own magnitudes sum to, deep in a cut's stop band and near the design limit too.
    struct Case
    {
        const char* name;
        double sampleRate, lowCutHz, highCutHz;
        double fade, lowWeight, highWeight;
        double gainStep;
        bool manualOdd;
    };
    // The cases mix weights, fades and manual bands, and include cut corners that make deep stop
    // bands.
    const Case cases[] = {
        { "flat, no cuts", 48000, 0, 0, 1.0, 1.0, 1.0, 0.0, false },
        { "boosts and cuts, both filters", 48000, 400, 900, 0.75, 0.5, 1.0, 2.5, false },
        { "steep stop bands at 44.1 kHz", 44100, 2000, 120, 1.0, 1.0, 0.25, -2.0, true },
        { "lowest cut, highest rate", 192000, 5, 60000, 0.25, 1.0, 1.0, 1.25, true },
        { "fading manual bands", 96000, 30, 18000, 0.0, 0.125, 0.125, -1.3, true },
    };
    for (const auto& c : cases)
    {
        input.sampleRate = c.sampleRate;
        input.lowCutHz = c.lowCutHz;
        input.highCutHz = c.highCutHz;
        input.lowCutWeight = (float) c.lowWeight;
        input.highCutWeight = (float) c.highWeight;
        input.signalFade = (float) c.fade;
        for (int b = 0; b < solmere::numBands; ++b)
        {
            auto& band = input.bands[(size_t) b];
            // Each band's gain steps away from band 3 and is clamped to ±9 dB. For example, with a
            // step of 2.5, band 0 gets −7.5 dB and band 6 gets +7.5 dB.
            band.gainDb = juce::jlimit (-9.0, 9.0, c.gainStep * (b - 3));
            // The target opposes half the played gain and adds 1 dB, so a +6 dB band heads for −2
            // dB.
            band.targetGainDb = -0.5 * band.gainDb + 1.0;
            // The target frequency is 1.3 times the played one, which can pass the design limit;
            // limited brings it back.
            band.targetFrequencyHz = 1.3 * band.frequencyHz;
            band.manual = c.manualOdd && b % 2 == 1;
            // Bands 0, 3 and 6 carry full weight; all other bands carry 0.4.
            band.weight = b % 3 == 0 ? 1.0f : 0.4f;
        }
        computeEqResponse (input, response);

        const double fs = c.sampleRate;
        // This mirrors the response's own clamp, 0.45 fs, on every band frequency.
        const auto limited = [fs] (double f) { return std::min (f, 0.45 * fs); };
        for (int i = 0; i < response.numPoints; ++i)
        {
            const double f = response.frequencyAt (i);
            const double low = c.lowCutHz > 0 ? visualMagnitudeDb (makeVisualCutCoefficients (true, c.lowCutHz, fs), f, fs) : 0.0;
            const double high = c.highCutHz > 0 ? visualMagnitudeDb (makeVisualCutCoefficients (false, c.highCutHz, fs), f, fs) : 0.0;
            // Cuts enter the shown curve by their own weights but enter the target unweighted. The
            // whole target is then scaled by the fade.
            double shown = c.lowWeight * low + c.highWeight * high, target = low + high, strongest = -1.0;
            int dominant = 0;
            for (int b = 0; b < solmere::numBands; ++b)
            {
                const auto& band = input.bands[(size_t) b];
                const double s = visualMagnitudeDb (makeVisualEqCoefficients (b, band.gainDb, limited (band.frequencyHz), visualBandQ (band.gainDb), fs), f, fs);
                const double t = band.manual ? s : visualMagnitudeDb (makeVisualEqCoefficients (b, band.targetGainDb, limited (band.targetFrequencyHz), visualBandQ (band.targetGainDb), fs), f, fs);
                const double weighted = (double) band.weight * s;
                shown += weighted;
                target += t;
                // strongest starts at −1, so band 0 is always taken first. The strict comparison
                // keeps the lower index when two bands tie.
                if (std::abs (weighted) > strongest)
                {
                    strongest = std::abs (weighted);
                    dominant = b;
                }
            }
            ASSERT_NEAR (response.shownDb[(size_t) i], shown, 1e-4) << c.name << ", point " << i;
            ASSERT_NEAR (response.targetDb[(size_t) i], c.fade * target, 1e-4) << c.name << ", point " << i;
            ASSERT_NEAR (response.intensity[(size_t) i], std::min (strongest / 1.35, 1.0), 1e-5) << c.name << ", point " << i;
            // The dominant band is compared only where some band has a real effect; on flat
            // stretches every band ties at zero.
            if (strongest > 1e-6)
            {
                ASSERT_EQ (response.dominant[(size_t) i], dominant) << c.name << ", point " << i;
            }
        }
    }
}

TEST_F (EqResponseCurve, UnknownRateDrawsFortyFourOne)
{
    input.sampleRate = 0.0;
    computeEqResponse (input, response);
    // A rate of zero falls back to 44100 Hz, so the span ends at 0.45 × 44100 = 19845 Hz.
    EXPECT_DOUBLE_EQ (response.sampleRate, 44100.0);
    EXPECT_DOUBLE_EQ (response.fmax, 19845.0);
}

namespace
{
struct Drawn
{
    // Transparent 600 by 300 canvas, so any alpha comes from the drawing.
    juce::Image image { juce::Image::ARGB, 600, 300, true };
    // Collects each marker label that the style's callback is asked to draw.
    std::set<juce::String> labels;
};

EqResponseStyle plainStyle (Drawn& drawn)
{
    EqResponseStyle style;
    style.centre = { 300.0f, 150.0f };
    style.radius = 150.0f;
    // The x range spans 1.72 R either side of the centre, which is x = 42 to 558.
    style.x0 = 300.0f - 1.72f * 150.0f;
    style.x1 = 300.0f + 1.72f * 150.0f;
    style.ribbonIntensityGain = 0.0f; // no ripple: the ribbon is the shown curve
    // Every band is red, so red outweighing blue in a pixel marks the band curve.
    style.bandColours.fill (juce::Colours::red);
    // Labels are recorded rather than drawn, so a test can compare exactly which markers appeared.
    style.drawMarkerLabel = [&drawn] (juce::Graphics&, const juce::String& text, juce::Rectangle<float>, juce::Colour) { drawn.labels.insert (text); };
    return style;
}
} // namespace

TEST_F (EqResponseCurve, ADrawnBoostStandsItsGainAboveTheBaseline)
{
    // Presence at 5 kHz lands right of the centre badge's clear strip.
    input.bands[solmere::presence].gainDb = 9.0;
    input.bands[solmere::presence].frequencyHz = 5000.0;
    computeEqResponse (input, response);

    Drawn drawn;
    auto style = plainStyle (drawn);
    {
        juce::Graphics g (drawn.image);
        drawEqResponse (g, response, style);
    }
    // +9 dB at the band's frequency stands 0.16 R above the centre line.
    const int x = juce::roundToInt (style.x0 + (float) response.positionOf (5000.0) * (style.x1 - style.x0));
    // A lift of 0.16 × 150 = 24 px above the centre line at y = 150 puts the curve at y = 126.
    const int expectedY = juce::roundToInt (150.0f - 0.16f * 150.0f);
    // The densest ink of that column is the curve (segment, ribbon and outline overlap there).
    int densest = -1, best = 0;
    for (int y = 0; y < 300; ++y)
    {
        const auto p = drawn.image.getPixelAt (x, y);
        if (p.getAlpha() > best)
        {
            best = p.getAlpha();
            densest = y;
        }
    }
    EXPECT_NEAR (densest, expectedY, 2);
    // The densest pixel must carry the band's red, not some other colour.
    EXPECT_GT (drawn.image.getPixelAt (x, densest).getRed(), drawn.image.getPixelAt (x, densest).getBlue());

    // The strip over the centre badge stays untouched.
    for (int y = 0; y < 300; ++y)
        ASSERT_EQ (drawn.image.getPixelAt (300, y).getAlpha(), 0) << y;
}

TEST_F (EqResponseCurve, MarkersAppearOnlyWhereTheSpanReachesThem)
{
    // At 22050 Hz the span stops at 9922.5 Hz, so the 14K marker is left out; at 48 kHz the span
    // reaches 21600 Hz and includes it.
    for (const auto& [rate, expected] : { std::pair<double, std::set<juce::String>> { 22050.0, { "40", "1K" } },
                                          { 48000.0, { "40", "1K", "14K" } } })
    {
        input.sampleRate = rate;
        computeEqResponse (input, response);
        Drawn drawn;
        const auto style = plainStyle (drawn);
        juce::Graphics g (drawn.image);
        drawEqResponse (g, response, style);
        EXPECT_EQ (drawn.labels, expected) << rate;
    }
}

TEST_F (EqResponseCurve, DashedTargetOnlyForAPendingCorrection)
{
    // Presence heads for -9 dB while it plays flat; the dashed target sits 0.16 R below the line.
    auto& presence = input.bands[solmere::presence];
    presence.frequencyHz = presence.targetFrequencyHz = 5000.0;
    presence.targetGainDb = -9.0;
    input.signalFade = 1.0f;

    // The probe is a 13-pixel-wide band of rows 170 to 176 around y = 174, which is 24 px (0.16 R)
    // below the centre line. It returns the most opaque alpha found there.
    const auto inkBelow = [this] (float strength)
    {
        input.bands[solmere::presence].strength = strength;
        computeEqResponse (input, response);
        Drawn drawn;
        const auto style = plainStyle (drawn);
        {
            juce::Graphics g (drawn.image);
            drawEqResponse (g, response, style);
        }
        const int x = juce::roundToInt (style.x0 + (float) response.positionOf (5000.0) * (style.x1 - style.x0));
        int ink = 0;
        for (int dx = -6; dx <= 6; ++dx)
            for (int y = 150 + 20; y <= 150 + 26; ++y)
                ink = std::max (ink, (int) drawn.image.getPixelAt (x + dx, y).getAlpha());
        return ink;
    };
    EXPECT_GT (inkBelow (0.5f), 40);
    // A barely pending correction with strength 0.015 must draw no dashed target at all.
    EXPECT_EQ (inkBelow (0.015f), 0);
}

TEST_F (EqResponseCurve, ASwitchedOffSectionDrawsFaintly)
{
    input.bands[solmere::presence].gainDb = 9.0;
    input.bands[solmere::presence].frequencyHz = 5000.0;
    computeEqResponse (input, response);

    const auto densest = [this] (float alpha)
    {
        Drawn drawn;
        auto style = plainStyle (drawn);
        // The style's alpha dims the whole drawing; 0.26 stands for a switched-off section.
        style.alpha = alpha;
        {
            juce::Graphics g (drawn.image);
            drawEqResponse (g, response, style);
        }
        const int x = juce::roundToInt (style.x0 + (float) response.positionOf (5000.0) * (style.x1 - style.x0));
        int most = 0;
        for (int y = 0; y < 300; ++y)
            most = std::max (most, (int) drawn.image.getPixelAt (x, y).getAlpha());
        return most;
    };
    const int on = densest (1.0f), off = densest (0.26f);
    EXPECT_GT (on, 100);
    // At alpha 0.26 the strongest ink must stay under 40% of the fully drawn curve's ink.
    EXPECT_LT (off, on * 4 / 10);
}
