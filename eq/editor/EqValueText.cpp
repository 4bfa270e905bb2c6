#include "eq/editor/EqValueText.h"

#include "core/BandModel.h"

#include <cmath>

namespace solmere::eqeditor
{
namespace
{
constexpr double cutOffThreshold = 0.015;

// One decimal, never "-0.0".
juce::String oneDecimal (double v)
{
    const double rounded = std::round (v * 10.0) / 10.0;
    return juce::String (rounded == 0.0 ? 0.0 : rounded, 1);
}

bool mentionsKilo (const juce::String& text) { return text.containsIgnoreCase ("k"); }
} // namespace

juce::String getBandInfo (int band)
{
    static const char* const names[] { "weight", "body", "clarity", "presence", "air", "punch" };
    return band >= 0 && band < 6 ? names[band] : "definition";
}

float bandMinHz (int band) noexcept { return bands[(size_t) clampBand (band)].lowHz; }
float bandMaxHz (int band) noexcept { return bands[(size_t) clampBand (band)].highHz; }

juce::String formatHz (double hz)
{
    if (hz >= 1000.0)
        return oneDecimal (hz / 1000.0) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

juce::String cutCaptionText (float hz) { return hz <= 0.0f ? juce::String ("OFF") : formatHz (hz); }

juce::String gainText (double value)
{
    const double dB = value < 0.0 ? -9.0 : juce::jlimit (-9.0, 9.0, (std::min (value, 1.0) - 0.5) * 18.0);
    return oneDecimal (dB) + " dB";
}

double gainFromText (const juce::String& text)
{
    const double x = text.getDoubleValue();
    if (x < -9.0)
        return 0.0;
    return juce::jlimit (0.0, 1.0, std::min (x, 9.0) / 18.0 + 0.5);
}

juce::String formatFrequencyForBand (int band, double value)
{
    const double lo = bandMinHz (band), hi = bandMaxHz (band);
    return formatHz (lo * std::pow (hi / lo, juce::jlimit (0.0, 1.0, value)));
}

double frequencyFromText (int band, const juce::String& text)
{
    const double lo = bandMinHz (band), hi = bandMaxHz (band);
    double f = text.getDoubleValue() * (mentionsKilo (text) ? 1000.0 : 1.0);
    f = juce::jlimit (lo, hi, f);
    return juce::jlimit (0.0, 1.0, std::log (f / lo) / std::log (hi / lo));
}

juce::String cutText (bool lowCut, double value)
{
    if (value <= cutOffThreshold)
        return "Off";
    const double t = (value - cutOffThreshold) / (1.0 - cutOffThreshold);
    return formatHz (lowCut ? 20.0 * std::pow (6.0, t) : 22000.0 * std::pow (12000.0 / 22000.0, t));
}

double cutFromText (bool lowCut, const juce::String& text)
{
    const double number = text.getDoubleValue();
    if (text.containsIgnoreCase ("off") || number <= 0.0)
        return 0.0;
    const double f = number * (mentionsKilo (text) ? 1000.0 : 1.0);
    double t;
    if (lowCut)
        t = f < 20.0 ? 0.0 : std::log (std::min (f, 120.0) / 20.0) / std::log (6.0);
    else
        t = f < 12000.0 ? 1.0 : std::log (std::min (f, 22000.0) / 22000.0) / std::log (12000.0 / 22000.0);
    return t < 0.0 ? cutOffThreshold : std::min (t, 1.0) * (1.0 - cutOffThreshold) + cutOffThreshold;
}
} // namespace solmere::eqeditor
