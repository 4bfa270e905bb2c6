#include "master/editor/EditorLayout.h"

#include "core/ui/EditorFont.h"

#include <algorithm>
#include <cmath>

namespace solmere::master
{
namespace
{
int nearest (double value) noexcept { return (int) std::lround (value); }
} // namespace

juce::Rectangle<int> scaleToWindow (juce::Rectangle<float> design, int windowWidth, int windowHeight) noexcept
{
    const double sx = windowWidth / (double) designWidth;
    const double sy = windowHeight / (double) designHeight;
    return { nearest ((double) design.getX() * sx), nearest ((double) design.getY() * sy),
             nearest ((double) design.getWidth() * sx), nearest ((double) design.getHeight() * sy) };
}

namespace design
{
// Seven columns of 790 / 7 units from x = 34, each knob centred in its column.
juce::Rectangle<float> bandGain (int displayPosition) noexcept
{
    return { (374.0f + 790.0f * (float) displayPosition) / 7.0f, 728.0f, 74.0f, 74.0f };
}

juce::Rectangle<float> bandFrequency (int displayPosition) noexcept
{
    return { (374.0f + 790.0f * (float) displayPosition) / 7.0f - 4.0f, 826.0f, 82.0f, 24.0f };
}
} // namespace design

juce::Font sectionSwitchFont (float switchHeight)
{
    const float s = switchHeight / 26.0f;
    return solmere::ui::editorFont (std::max (12.0f * s, 10.5f)).withExtraKerningFactor (0.08f);
}

juce::Rectangle<int> lockBounds (juce::Rectangle<int> switchBounds, float textWidth) noexcept
{
    // The switch draws its track in the first 48 s of its width, then its text; the lock follows
    // the text with a small gap that shrinks with the switch.
    const int h = switchBounds.getHeight();
    const double s = h / 26.0;
    const int x = switchBounds.getX() + nearest (textWidth) + nearest (48.0 * s)
                  - nearest (0.5 * h - 0.18 * std::max (h - 4, 0)) + 12;
    return { x, switchBounds.getY(), h, h };
}

juce::Rectangle<int> lockBoundsForText (juce::Rectangle<int> switchBounds, const juce::String& switchText)
{
    const auto font = sectionSwitchFont ((float) switchBounds.getHeight());
    return lockBounds (switchBounds, font.getStringWidthFloat (switchText));
}
} // namespace solmere::master
