/*
 * Turns EQ parameter values into display text and turns typed text back into values. Band
 * frequencies map between a normalised 0–1 value and Hz on a logarithmic scale over each band's
 * range. Cut values up to cutOffThreshold mean off, so a typed frequency always comes back just
 * above it.
 */
#include "core/ui/ValueTexts.h"

#include "core/BandModel.h"
#include "core/TonalEq.h"

#include <algorithm>
#include <cmath>

namespace solmere::ui
{
namespace
{
constexpr double cutOffThreshold = 0.015;

/** The number a typed text starts with, in Hz: "2.5k" and "2.5 kHz" are 2500. */
double typedFrequency (const juce::String& text)
{
    const double number = text.trim().getDoubleValue();
    // Any k in the text, as in kHz, multiplies the number by a thousand.
    return text.containsIgnoreCase ("k") ? number * 1000.0 : number;
}

/** One decimal place, with no "-0.0" for values that round to zero. */
double roundedToTenth (double value) noexcept
{
    const double rounded = std::round (value * 10.0) / 10.0;
    // Rounding -0.04 gives -0.0. That compares equal to 0.0 and is replaced, so gainText shows 0.0
    // dB.
    return rounded == 0.0 ? 0.0 : rounded;
}
} // namespace

juce::String gainText (double dB)
{
    if (dB <= -99.0)
        return "-inf dB";
    const double shown = roundedToTenth (dB);
    return (shown > 0.0 ? "+" : "") + juce::String (shown, 1) + " dB";
}

juce::String frequencyText (double hz)
{
    if (hz < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz / 1000.0, 1) + " kHz";
}

double bandFrequencyHz (int band, double value) noexcept
{
    const auto& info = solmere::bands[(size_t) solmere::clampBand (band)];
    const double low = info.lowHz, high = info.highHz;
    // This is geometric interpolation: for a band from 100 to 400 Hz, 0.5 gives 100 × 4^0.5 = 200
    // Hz.
    return low * std::pow (high / low, std::clamp (value, 0.0, 1.0));
}

juce::String bandFrequencyText (int band, double value)
{
    return frequencyText (bandFrequencyHz (band, value));
}

double bandFrequencyValueFromText (int band, const juce::String& text)
{
    const auto& info = solmere::bands[(size_t) solmere::clampBand (band)];
    const double low = info.lowHz, high = info.highHz;
    const double f = std::clamp (typedFrequency (text), low, high);
    // This inverts bandFrequencyHz. The typed frequency is clamped to the band first, so the ratio
    // of logs stays within 0 to 1.
    return std::clamp (std::log (f / low) / std::log (high / low), 0.0, 1.0);
}

juce::String cutText (Cut cut, double value)
{
    if (value <= cutOffThreshold)
        return "Off";
    // The processor's own mapping, so the text names the corner the filter uses.
    const float hz = cut == Cut::low ? solmere::TonalEq::lowCutHz ((float) value)
                                     : solmere::TonalEq::highCutHz ((float) value);
    return frequencyText (hz);
}

juce::String cutCaptionText (double hz)
{
    return hz > 0.0 ? frequencyText (hz) : juce::String ("OFF");
}

double cutValueFromText (Cut cut, const juce::String& text)
{
    const double number = text.trim().getDoubleValue();
    if (text.containsIgnoreCase ("off") || number <= 0.0)
        return 0.0;

    const double f = typedFrequency (text);
    double t = 0.0;
    // For the low cut, 20 Hz maps to 0 and 120 Hz to 1 on a log scale, so typing 60 gives log 3 /
    // log 6 ≈ 0.613, stored as about 0.619. The high cut runs the other way, with 22 kHz at 0 and
    // 12 kHz at 1.
    if (cut == Cut::low)
        t = f < 20.0 ? 0.0 : std::log (std::min (f, 120.0) / 20.0) / std::log (6.0);
    else
        t = f < 12000.0 ? 1.0 : std::log (std::min (f, 22000.0) / 22000.0) / std::log (12000.0 / 22000.0);
    return cutOffThreshold + (1.0 - cutOffThreshold) * std::clamp (t, 0.0, 1.0);
}
} // namespace solmere::ui
