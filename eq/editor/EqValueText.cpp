/*
 * Converts between band gain values, 0..1 with 0.5 flat, and ±9 dB texts, and names the bands.
 */
#include "eq/editor/EqValueText.h"

#include <cmath>

namespace solmere::eq
{
juce::String getBandInfo (int band)
{
    static const char* const names[] { "weight", "body", "clarity", "presence", "air", "punch" };
    return band >= 0 && band < 6 ? names[band] : "definition";
}

juce::String gainText (double value)
{
    // For example, 0.75 gives 4.5 dB and any negative value gives -9 dB.
    const double dB = value < 0.0 ? -9.0 : juce::jlimit (-9.0, 9.0, (std::min (value, 1.0) - 0.5) * 18.0);
    // One decimal, never "-0.0".
    const double rounded = std::round (dB * 10.0) / 10.0;
    return juce::String (rounded == 0.0 ? 0.0 : rounded, 1) + " dB";
}

double gainFromText (const juce::String& text)
{
    const double x = text.getDoubleValue();
    // Text below -9 dB maps to 0, the bottom of the range.
    if (x < -9.0)
        return 0.0;
    return juce::jlimit (0.0, 1.0, std::min (x, 9.0) / 18.0 + 0.5);
}
} // namespace solmere::eq
