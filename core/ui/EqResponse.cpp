#include "core/ui/EqResponse.h"

#include "core/ui/EditorPalette.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace solmere::ui
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double designLimit = 0.45; // of the sample rate, where the processor's sections stop too
constexpr double lowestFrequency = 20.0;

double effectiveSampleRate (double sampleRate) noexcept
{
    return sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
}

VisualBiquad normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace

VisualBiquad makeVisualEqCoefficients (int type, double gainDb, double frequency, double q, double sampleRate)
{
    const double a = gainDb <= -100.0 ? 0.0 : std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * frequency / sampleRate;
    const double cw = std::cos (w0), sw = std::sin (w0);

    if (type == 0 || type == 4)
    {
        // Shelf slope 1: alpha = sin(w0) / 2 * sqrt(2).
        const double alpha = sw / 2.0 * std::sqrt (2.0);
        const double ra = 2.0 * std::sqrt (a) * alpha;
        if (type == 0)
            return normalise (a * ((a + 1.0) - (a - 1.0) * cw + ra),
                              2.0 * a * ((a - 1.0) - (a + 1.0) * cw),
                              a * ((a + 1.0) - (a - 1.0) * cw - ra),
                              (a + 1.0) + (a - 1.0) * cw + ra,
                              -2.0 * ((a - 1.0) + (a + 1.0) * cw),
                              (a + 1.0) + (a - 1.0) * cw - ra);
        return normalise (a * ((a + 1.0) + (a - 1.0) * cw + ra),
                          -2.0 * a * ((a - 1.0) + (a + 1.0) * cw),
                          a * ((a + 1.0) + (a - 1.0) * cw - ra),
                          (a + 1.0) - (a - 1.0) * cw + ra,
                          2.0 * ((a - 1.0) - (a + 1.0) * cw),
                          (a + 1.0) - (a - 1.0) * cw - ra);
    }

    // A peak of no gain at all (A = 0) is the limit of the cookbook form: silence. Its formula
    // would divide by A.
    if (a <= 0.0)
        return { 0.0, 0.0, 0.0, 0.0, 0.0 };

    const double alpha = sw / (2.0 * q);
    return normalise (1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a,
                      1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
}

VisualBiquad makeVisualCutCoefficients (bool lowCut, double frequency, double sampleRate)
{
    const double fs = effectiveSampleRate (sampleRate);
    const double f = frequency < 10.0 ? 10.0 : std::min (frequency, designLimit * fs);
    const double w0 = 2.0 * pi * f / fs;
    const double cw = std::cos (w0), alpha = std::sin (w0) / (2.0 * (1.0 / std::sqrt (2.0)));

    if (lowCut)
        return normalise ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
    return normalise ((1.0 - cw) / 2.0, 1.0 - cw, (1.0 - cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

namespace
{
/** phi = 4 sin^2 (w / 2) at a frequency: all a biquad's magnitude needs there. */
double unitCirclePhi (double frequency, double sampleRate) noexcept
{
    const double half = std::sin (pi * frequency / sampleRate);
    return 4.0 * half * half;
}

/** 20 log10 |H| at phi, with |H|^2 written as two real polynomials in phi instead of a complex
    division: as exact where a cut's stop band makes the sums nearly cancel (b0 + b1 + b2 and the
    bracket below vanish there, so nothing large is subtracted). |H| floored at 1e-7, the result at
    -100 dB. */
double magnitudeDbAt (const VisualBiquad& f, double phi) noexcept
{
    const double p = phi;
    const double b = f.b0 + f.b1 + f.b2, a = 1.0 + f.a1 + f.a2;
    const double numerator = b * b - p * (f.b1 * (f.b0 + f.b2) + 4.0 * f.b0 * f.b2) + p * p * f.b0 * f.b2;
    const double denominator = a * a - p * (f.a1 * (1.0 + f.a2) + 4.0 * f.a2) + p * p * f.a2;
    const double squared = std::max (numerator, 0.0) / denominator;
    const double dB = 10.0 * std::log10 (std::isfinite (squared) ? std::max (squared, 1.0e-14) : 1.0e-14);
    return std::max (dB, -100.0);
}
} // namespace

double visualMagnitudeDb (const VisualBiquad& f, double frequency, double sampleRate)
{
    return magnitudeDbAt (f, unitCirclePhi (frequency, effectiveSampleRate (sampleRate)));
}

double visualBandQ (double gainDb)
{
    return juce::jlimit (0.58, 2.8, 0.76 + 0.2 * std::abs (gainDb));
}

double EqResponse::frequencyAt (int i) const noexcept
{
    const double t = numPoints > 1 ? (double) i / (double) (numPoints - 1) : 0.0;
    return lowestFrequency * std::exp (logSpan * t);
}

double EqResponse::positionOf (double frequency) const noexcept
{
    return logSpan > 0.0 ? std::log (frequency / lowestFrequency) / logSpan : 0.0;
}

bool sameEqResponseInput (const EqResponseInput& a, const EqResponseInput& b) noexcept
{
    for (size_t i = 0; i < a.bands.size(); ++i)
    {
        const auto& x = a.bands[i];
        const auto& y = b.bands[i];
        if (x.gainDb != y.gainDb || x.frequencyHz != y.frequencyHz || x.targetGainDb != y.targetGainDb
            || x.targetFrequencyHz != y.targetFrequencyHz || x.manual != y.manual || x.strength != y.strength || x.weight != y.weight)
            return false;
    }
    return a.lowCutHz == b.lowCutHz && a.highCutHz == b.highCutHz && a.lowCutWeight == b.lowCutWeight
        && a.highCutWeight == b.highCutWeight && a.sampleRate == b.sampleRate && a.signalFade == b.signalFade
        && a.numPoints == b.numPoints;
}

const EqResponse& EqResponseCache::compute (const EqResponseInput& input)
{
    if (! valid || ! sameEqResponseInput (input, last))
    {
        computeEqResponse (input, response);
        last = input;
        valid = true;
    }
    return response;
}

void computeEqResponse (const EqResponseInput& input, EqResponse& out)
{
    const double fs = effectiveSampleRate (input.sampleRate);
    out.sampleRate = fs;
    out.fmax = std::min (0.45 * fs, 20000.0);
    out.logSpan = std::log (out.fmax / lowestFrequency);
    out.numPoints = juce::jlimit (2, maxResponsePoints, input.numPoints);
    out.lowCutActive = input.lowCutHz > 0.0;

    // Bands above the design limit are drawn where the processor designs them (a 16 kHz air band
    // at 22.05 kHz would otherwise fold over Nyquist into a filter that never plays).
    const auto bandFrequency = [fs] (double f) { return std::min (f, designLimit * fs); };

    std::array<VisualBiquad, numBands> shown, target;
    // A band whose target is its shown filter (a manual one) needs no second evaluation.
    std::array<bool, numBands> targetIsShown {};
    out.targetStrength = 0.0f;
    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = input.bands[(size_t) b];
        shown[(size_t) b] = makeVisualEqCoefficients (b, band.gainDb, bandFrequency (band.frequencyHz), visualBandQ (band.gainDb), fs);
        if (band.manual)
        {
            target[(size_t) b] = shown[(size_t) b];
            targetIsShown[(size_t) b] = true;
        }
        else
        {
            target[(size_t) b] = makeVisualEqCoefficients (b, band.targetGainDb, bandFrequency (band.targetFrequencyHz),
                                                           visualBandQ (band.targetGainDb), fs);
            out.targetStrength = std::max (out.targetStrength, band.strength);
        }
    }

    const bool hasLow = input.lowCutHz > 0.0, hasHigh = input.highCutHz > 0.0;
    const auto lowCut = makeVisualCutCoefficients (true, input.lowCutHz, fs);
    const auto highCut = makeVisualCutCoefficients (false, input.highCutHz, fs);

    out.maxIntensity = 0.0f;
    for (int i = 0; i < out.numPoints; ++i)
    {
        const double phi = unitCirclePhi (out.frequencyAt (i), fs);
        const double lowDb = hasLow ? magnitudeDbAt (lowCut, phi) : 0.0;
        const double highDb = hasHigh ? magnitudeDbAt (highCut, phi) : 0.0;

        double shownSum = (double) input.lowCutWeight * lowDb + (double) input.highCutWeight * highDb;
        double targetSum = lowDb + highDb;
        double strongest = -1.0;
        int dominant = 0;
        for (int b = 0; b < numBands; ++b)
        {
            const double shownDb = magnitudeDbAt (shown[(size_t) b], phi);
            const double weighted = (double) input.bands[(size_t) b].weight * shownDb;
            shownSum += weighted;
            targetSum += targetIsShown[(size_t) b] ? shownDb : magnitudeDbAt (target[(size_t) b], phi);
            if (std::abs (weighted) > strongest)
            {
                strongest = std::abs (weighted);
                dominant = b;
            }
        }

        out.shownDb[(size_t) i] = (float) shownSum;
        out.targetDb[(size_t) i] = (float) ((double) input.signalFade * targetSum);
        out.dominant[(size_t) i] = dominant;
        out.intensity[(size_t) i] = (float) std::min (strongest / 1.35, 1.0);
        out.maxIntensity = std::max (out.maxIntensity, out.intensity[(size_t) i]);
    }
}

float responseBadgeClearance (float radius) noexcept
{
    return 106.0f * juce::jlimit (0.7f, 1.5f, radius / 210.0f);
}

namespace
{
float curveY (const EqResponseStyle& style, float dB) noexcept
{
    return style.centre.y - juce::jlimit (-9.0f, 9.0f, dB) * 0.16f * style.radius / 9.0f;
}

float pointX (const EqResponse& r, const EqResponseStyle& style, int i) noexcept
{
    const float t = (float) i / (float) (r.numPoints - 1);
    return style.x0 + t * (style.x1 - style.x0);
}

juce::Path polyline (const EqResponse& r, const EqResponseStyle& style, bool ribbon)
{
    juce::Path p;
    p.preallocateSpace (3 * r.numPoints + 3);
    for (int i = 0; i < r.numPoints; ++i)
    {
        const juce::Point<float> point { pointX (r, style, i),
                                         ribbon ? ribbonY (r, style, i) : curveY (style, r.targetDb[(size_t) i]) };
        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    return p;
}
} // namespace

float shownCurveY (const EqResponse& r, const EqResponseStyle& style, int i) noexcept
{
    return curveY (style, r.shownDb[(size_t) juce::jlimit (0, r.numPoints - 1, i)]);
}

float ribbonY (const EqResponse& r, const EqResponseStyle& style, int i) noexcept
{
    const float ys = shownCurveY (r, style, i);
    if (i <= 0)
        return ys;

    const float t = (float) i / (float) (r.numPoints - 1);
    const float k = juce::jlimit (0.0f, 1.0f, style.ribbonActivityGain * style.activity + style.ribbonIntensityGain * r.maxIntensity);
    // Without a low cut the ripple fades in above the lowest frequencies, where the curve sits flat.
    const float e = r.lowCutActive ? 1.0f : juce::jlimit (0.0f, 1.0f, (t - 0.035f) / 0.18f);
    const float twoPi = juce::MathConstants<float>::twoPi;
    const float wave = 1.05f * std::sin (twoPi * t * 1.55f + 0.24f * style.ribbonPhase)
                     + 0.42f * std::sin (twoPi * t * 4.1f - 0.15f * style.ribbonPhase + 0.72f);
    return ys + wave * std::sin (juce::MathConstants<float>::pi * t) * (0.7f * r.intensity[(size_t) i] + 0.3f) * k * e;
}

void drawEqResponse (juce::Graphics& g, const EqResponse& r, const EqResponseStyle& style)
{
    if (r.numPoints < 2)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    const auto c = style.centre;

    // Nothing of the response reaches beyond +-9 dB (plus the ripple and half the widest stroke)
    // above the line or beyond the marker labels below it. Clipping to that band first keeps the
    // excluded strip cheap on a scaled context, where the clip becomes an edge table.
    const float reach = 0.16f * style.radius + 6.0f;
    g.reduceClipRegion (juce::Rectangle<float>::leftTopRightBottom (std::min (style.x0, style.x1) - 30.0f, c.y - reach,
                                                                    std::max (style.x0, style.x1) + 30.0f, c.y + std::max (reach, 30.0f))
                            .getSmallestIntegerContainer());
    const float clear = responseBadgeClearance (style.radius);
    const auto clip = g.getClipBounds();
    g.excludeClipRegion (juce::Rectangle<float>::leftTopRightBottom (c.x - clear, (float) clip.getY(), c.x + clear, (float) clip.getBottom())
                             .getSmallestIntegerContainer());

    const auto paper = solmere::palette::paper;
    const float a = style.alpha;
    const float n = r.maxIntensity;

    g.setColour (paper.withAlpha (style.baselineAlpha * a));
    g.drawLine (style.x0, c.y, style.x1, c.y, style.baselineThickness);

    if (style.drawTarget && r.targetStrength > 0.015f)
    {
        const auto target = polyline (r, style, false);
        juce::Path dashed;
        const float dashes[] = { 5.0f, 5.0f };
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, target, dashes, 2);
        g.setColour (paper.withAlpha ((0.13f + 0.22f * r.targetStrength) * a));
        g.fillPath (dashed);
    }

    const auto ribbon = polyline (r, style, true);
    g.setColour (paper.withAlpha ((style.ribbonAlphaBase + 0.055f * n) * style.breathing * a));
    g.strokePath (ribbon, juce::PathStrokeType (4.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The coloured segments, each in its band's colour with a weight and alpha that grow with the
    // intensity there. Neighbouring segments that look alike (same band, intensity within 1/64)
    // are stroked as one polyline: one edge table for a run instead of one per segment, which is
    // most of this drawing's cost, and no doubled alpha where two segments would overlap.
    constexpr float intensitySteps = 64.0f;
    juce::Path run;
    int runBand = -1;
    float runLevel = -1.0f;
    const auto strokeRun = [&]
    {
        if (runBand < 0)
            return;
        g.setColour (style.bandColours[(size_t) runBand].withAlpha ((0.13f + 0.36f * runLevel) * a));
        g.strokePath (run, juce::PathStrokeType (0.9f + 1.9f * runLevel, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        run.clear();
    };
    float previousY = ribbonY (r, style, 0);
    for (int i = 0; i + 1 < r.numPoints; ++i)
    {
        const float y = ribbonY (r, style, i + 1);
        const int band = r.dominant[(size_t) i + 1];
        const float level = std::round (juce::jlimit (0.0f, 1.0f, r.intensity[(size_t) i + 1]) * intensitySteps) / intensitySteps;
        if (band != runBand || level != runLevel)
        {
            strokeRun();
            runBand = band;
            runLevel = level;
            run.startNewSubPath (pointX (r, style, i), previousY);
        }
        run.lineTo (pointX (r, style, i + 1), y);
        previousY = y;
    }
    strokeRun();

    g.setColour (paper.withAlpha ((0.26f + 0.22f * n) * (0.94f + 0.06f * style.breathing) * a));
    g.strokePath (ribbon, juce::PathStrokeType (0.75f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    for (const auto& [frequency, label] : { std::pair<double, const char*> { 40.0, "40" }, { 1000.0, "1K" }, { 14000.0, "14K" } })
    {
        if (frequency > r.fmax)
            continue;
        const float x = style.x0 + (float) r.positionOf (frequency) * (style.x1 - style.x0);
        g.setColour (paper.withAlpha (style.markerLineAlpha * a));
        g.drawLine (x, c.y - 3.0f, x, c.y + 3.0f, 1.0f);
        if (style.drawMarkerLabel)
            style.drawMarkerLabel (g, label, { x - 22.0f, c.y + 12.0f, 44.0f, 16.0f }, paper.withAlpha (style.markerLabelAlpha * a));
    }
}
} // namespace solmere::ui
