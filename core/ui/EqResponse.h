#pragma once

#include "core/BandModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

namespace solmere::ui
{
/** A biquad normalised by a0: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. */
struct VisualBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** The audio-EQ-cookbook biquad of a band for drawing: type 0 a low shelf and type 4 a high
    shelf (shelf slope 1), any other type a peak with the given Q. A gain of -100 dB or less
    means A = 0. */
VisualBiquad makeVisualEqCoefficients (int type, double gainDb, double frequency, double q, double sampleRate);

/** The cookbook second-order high-pass (low cut) or low-pass (high cut), Q = 1/sqrt(2), at
    min(frequency, 0.45 fs), or 10 Hz for anything lower. */
VisualBiquad makeVisualCutCoefficients (bool lowCut, double frequency, double sampleRate);

/** 20 log10 |H| at `frequency`, with |H| floored at 1e-7 and the result at -100 dB. */
double visualMagnitudeDb (const VisualBiquad& filter, double frequency, double sampleRate);

/** The Q the response draws a band with: wider for small gains, as the EQ itself does. */
double visualBandQ (double gainDb);

/** The most points a response is evaluated at. */
inline constexpr int maxResponsePoints = 241;

/** One band of the response: what plays now (shown) and where the correction heads (target). */
struct EqResponseBand
{
    double gainDb = 0.0, frequencyHz = 1000.0;
    double targetGainDb = 0.0, targetFrequencyHz = 1000.0;
    bool manual = false;   // a manual band's target is its shown filter
    float strength = 0.0f; // smoothed correction strength; the largest non-manual one sets the dashed curve
    float weight = 1.0f;   // share of the band in the shown sum
};

/** Everything the response is computed from, in plain values. */
struct EqResponseInput
{
    std::array<EqResponseBand, numBands> bands {};
    double lowCutHz = 0.0, highCutHz = 0.0; // 0 = off
    float lowCutWeight = 1.0f, highCutWeight = 1.0f;
    double sampleRate = 0.0;                 // 0 or less: not known yet (44.1 kHz is drawn)
    float signalFade = 0.0f;                 // scales the target sum
    int numPoints = maxResponsePoints;       // points from 20 Hz to fmax, at most maxResponsePoints
};

/** The response sampled at numPoints log-spaced frequencies from 20 Hz to fmax. */
struct EqResponse
{
    double sampleRate = 44100.0, fmax = 19845.0, logSpan = 0.0;
    int numPoints = 0;
    std::array<float, maxResponsePoints> shownDb {}, targetDb {}, intensity {};
    std::array<int, maxResponsePoints> dominant {};
    float maxIntensity = 0.0f;  // N
    float targetStrength = 0.0f; // s
    bool lowCutActive = false;

    /** The design frequency of point i. */
    double frequencyAt (int i) const noexcept;
    /** The horizontal place of a frequency, 0 at 20 Hz, 1 at fmax. */
    double positionOf (double frequency) const noexcept;
};

/** Evaluates every band and cut filter at every point. Allocates nothing. */
void computeEqResponse (const EqResponseInput& input, EqResponse& out);

/** True when every value of the two inputs is the same. */
bool sameEqResponseInput (const EqResponseInput& a, const EqResponseInput& b) noexcept;

/** The last response a window computed, evaluated again only when its input changed (with no
    music the bands hold still while the ribbon keeps moving over them). */
class EqResponseCache
{
public:
    const EqResponse& compute (const EqResponseInput& input);

private:
    EqResponseInput last;
    EqResponse response;
    bool valid = false;
};

/** How the response is placed and styled; the two windows differ only here. */
struct EqResponseStyle
{
    juce::Point<float> centre;
    float radius = 100.0f;
    float x0 = 0.0f, x1 = 0.0f;    // horizontal span
    float alpha = 1.0f;            // section factor: 0.26 with the EQ switched off
    bool drawTarget = true;        // the dashed target curve, when a correction is pending
    float activity = 0.0f;
    float ribbonActivityGain = 1.35f, ribbonIntensityGain = 0.32f; // ribbon depth k = clamp(g_a activity + g_n N)
    float ribbonPhase = 0.0f;      // animation time of the ribbon's ripple
    float breathing = 1.0f;        // slow brightness factor of ribbon and outline
    float ribbonAlphaBase = 0.032f;
    float baselineAlpha = 0.17f, baselineThickness = 0.8f;
    float markerLineAlpha = 0.18f, markerLabelAlpha = 0.5f;
    /** The seven band colours, by band index (the compass's zone colours). */
    std::array<juce::Colour, numBands> bandColours {};
    /** Draws a marker label ("40", "1K", "14K") in the given colour. */
    std::function<void (juce::Graphics&, const juce::String&, juce::Rectangle<float>, juce::Colour)> drawMarkerLabel;
};

/** Half-width of the strip around the centre badge that the response never crosses. */
float responseBadgeClearance (float radius) noexcept;

/** Draws the response: baseline, dashed target, ribbon, band-coloured segments, outline and
    frequency markers, leaving the strip over the centre badge clear. */
void drawEqResponse (juce::Graphics& g, const EqResponse& response, const EqResponseStyle& style);

/** The ribbon's vertical place at point i (the shown curve plus its ripple). */
float ribbonY (const EqResponse& response, const EqResponseStyle& style, int i) noexcept;

/** The shown curve's vertical place at point i. */
float shownCurveY (const EqResponse& response, const EqResponseStyle& style, int i) noexcept;
} // namespace solmere::ui
