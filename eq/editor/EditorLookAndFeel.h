#pragma once

#include "core/ui/WindowFamily.h"

namespace solmere::eq
{
/** The EQ window's widget drawing: buttons and knobs are transparent hit areas that show only a
    keyboard-focus ring (the editor paints their look); the cut sliders are thin tracks; menus and the
    learn-goal box use the design font; menus and tooltips are the family's paper and ink. */
class EditorLookAndFeel : public ui::WindowFamilyLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    juce::Font getPopupMenuFont() override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
} // namespace solmere::eq
