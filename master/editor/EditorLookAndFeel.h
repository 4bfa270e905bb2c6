#pragma once

#include "core/ui/WindowFamily.h"

namespace solmere::master
{
/** How Solmere Master draws the framework's widgets: paper, ink and the section colours, with the
    design family throughout. Toggle buttons carrying the component property "sectionSwitch" are
    drawn as a sliding switch in their tick colour. */
class EditorLookAndFeel : public ui::WindowFamilyLookAndFeel
{
public:
    EditorLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    juce::Font getPopupMenuFont() override;
    /** 12 px at the start size, smaller with the window (the family then fits the widest item). */
    juce::Font comboBoxDesignFont (const juce::ComboBox&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The component property that selects the section-switch drawing of a toggle button. */
    static constexpr const char* sectionSwitchProperty = "sectionSwitch";
};
} // namespace solmere::master
