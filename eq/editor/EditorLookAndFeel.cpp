/*
 * Draws the EQ window's controls as nearly bare hit areas: buttons get only a round focus outline
 * and never their text, and rotary knobs get only a focus ring sized inside the knob. Linear
 * sliders are a thin dim track with a coloured fill up to a small upright thumb bar. Popup menus
 * use the editor font at 13 pt with slight extra kerning.
 */
#include "eq/editor/EditorLookAndFeel.h"

#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"

namespace solmere::eq
{
void EditorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    // Nothing at all is drawn unless the button currently shows a focus outline.
    if (! ui::showsFocusOutline (button))
        return;
    g.setColour (palette::paper);
    g.drawEllipse (button.getLocalBounds().toFloat().reduced (1.0f), 2.0f);
}

// This is empty, so button texts are never painted; they still feed the descriptions set in
// configureModeButtons.
void EditorLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

juce::Font EditorLookAndFeel::getPopupMenuFont() { return ui::editorFont (13.0f).withExtraKerningFactor (0.05f); }


void EditorLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    g.setColour (palette::ink.withAlpha (0.64f));
    g.fillRoundedRectangle (fx, fy + fh / 2.0f - 2.0f, fw, 4.0f, 2.0f);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    // The fill runs from the left edge to sliderPos, clamped at zero width. The thumb is 3 px wide
    // and 14 px tall, centred on sliderPos.
    g.fillRoundedRectangle (fx, fy + fh / 2.0f - 2.0f, juce::jmax (0.0f, sliderPos - fx), 4.0f, 2.0f);
    g.setColour (palette::ink);
    g.fillRoundedRectangle (sliderPos - 1.5f, fy + fh / 2.0f - 7.0f, 3.0f, 14.0f, 1.5f);
    if (ui::showsFocusOutline (slider))
        ui::drawFocusOutline (g, slider.getLocalBounds().toFloat(), 3.0f, palette::ink);
}

void EditorLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    if (! ui::showsFocusOutline (slider))
        return;
    // A ring between the painted knob's body and its value arc (the arc runs 1 px outside the
    // hit area's inscribed circle), so the focus never cuts through the value.
    const auto bounds = slider.getLocalBounds().toFloat();
    // For 40 x 30 bounds this gives 0.5 * 30 - 2 = 13, a 26 px ring centred in the slider.
    const float radius = 0.5f * juce::jmin (bounds.getWidth(), bounds.getHeight()) - 2.0f;
    g.setColour (palette::ink);
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (bounds.getCentre()), 2.0f);
}
} // namespace solmere::eq
