/*
 * Draws the editor's framework widgets in paper and ink. The constructor sets the default colours,
 * and each override scales its drawing from the widget's own height, so the window can be resized
 * without new artwork. Toggle buttons are drawn in one of two ways, chosen per button by the
 * sectionSwitchProperty flag: a sliding switch laid out on a 26-unit height, or a tick box laid
 * out on a 38-unit height. The switch draws its text in sectionSwitchFont, the same font the
 * layout code uses to place each section's lock, so both measure the text alike. Focus is shown by
 * drawFocusOutline on toggles and sliders, and by a thicker border on plain buttons.
 */
#include "master/editor/EditorLookAndFeel.h"

#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"
#include "master/editor/EditorLayout.h"

using namespace solmere::palette;

namespace solmere::master
{
namespace
{
// Fixes the outline colour to ink for every widget drawn here.
void drawFocusOutline (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    solmere::ui::drawFocusOutline (g, area, corner, ink);
}
} // namespace

EditorLookAndFeel::EditorLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, ink);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::textColourOffId, ink);
    setColour (juce::TextButton::textColourOnId, ink); // a lit A or B stays as readable as an unlit one
    setColour (juce::ToggleButton::textColourId, ink);
    setColour (juce::PopupMenu::backgroundColourId, paper);
    setColour (juce::PopupMenu::textColourId, ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, mint.withAlpha (0.45f));
    setColour (juce::ComboBox::backgroundColourId, paper.withAlpha (0.1f));
    setColour (juce::ComboBox::textColourId, ink);
    setColour (juce::ComboBox::outlineColourId, ink.withAlpha (0.28f));
    setColour (juce::ComboBox::arrowColourId, ink.withAlpha (0.78f));
}

void EditorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isHighlighted, bool isDown)
{
    // The 1 px inset keeps a 2 px border, which is centred on the edge, inside the button's
    // bounds.
    const auto area = button.getLocalBounds().toFloat().reduced (1.0f);
    // A lit button, such as the selected A or B, takes the mint fill; the hover fill is used only
    // when the button is off.
    if (button.getToggleState())
    {
        g.setColour (mint.withAlpha (0.3f));
        g.fillRoundedRectangle (area, 4.0f);
    }
    else if (isHighlighted)
    {
        g.setColour (ink.withAlpha (0.08f));
        g.fillRoundedRectangle (area, 4.0f);
    }
    g.setColour (ink.withAlpha (isDown ? 0.85f : 0.64f));
    g.drawRoundedRectangle (area, 4.0f, solmere::ui::showsFocusOutline (button) ? 2.0f : 1.0f);
}

juce::Font EditorLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font is 0.42 of the button height, capped at 15: a 34 px button gets 14.28 px, and a 38
    // px button would get 15.96 and is held at 15.
    return solmere::ui::editorFont (juce::jmin (0.42f * (float) buttonHeight, 15.0f)).withExtraKerningFactor (0.12f);
}


void EditorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const float h = (float) button.getHeight();
    const bool on = button.getToggleState();
    // Buttons without the property fall back to false and are drawn as tick boxes.
    const bool sectionSwitch = (bool) button.getProperties().getWithDefault (sectionSwitchProperty, false);
    const auto outline = ink.withAlpha (isDown ? 0.85f : 0.64f);

    float textX = 0.0f;
    juce::Font font;
    if (sectionSwitch)
    {
        // u is one unit of a 26-unit-high switch. At h = 26 the track spans x 2 to 38, and the
        // 12-unit knob sits at 4 to 16 when off and at 24 to 36 when on, inside the track both
        // times.
        const float u = h / 26.0f;
        const juce::Rectangle<float> track (2.0f * u, h / 2.0f - 8.0f * u, 36.0f * u, 16.0f * u);
        g.setColour (ink.withAlpha (isHighlighted ? 0.18f : 0.1f));
        g.fillRoundedRectangle (track, 8.0f * u);
        g.setColour (outline);
        g.drawRoundedRectangle (track, 8.0f * u, 1.0f);

        const juce::Rectangle<float> knob ((on ? 24.0f : 4.0f) * u, h / 2.0f - 6.0f * u, 12.0f * u, 12.0f * u);
        // When on, the knob takes the button's tick colour, which configureSections sets to each
        // section's own colour.
        g.setColour (on ? button.findColour (juce::ToggleButton::tickColourId) : paperLine);
        g.fillEllipse (knob);
        g.setColour (ink.withAlpha (0.82f));
        g.drawEllipse (knob, 1.0f);

        // The text starts at 48 units, the same offset lockBounds adds when it places the lock
        // after the text.
        textX = 48.0f * u;
        font = solmere::master::sectionSwitchFont (h); // the lock beside the switch is placed by this font too
    }
    else
    {
        // u is one unit of a 38-unit-high button; the 18-unit box starts at 2 units and is centred
        // vertically.
        const float u = h / 38.0f;
        const juce::Rectangle<float> box (2.0f * u, h / 2.0f - 9.0f * u, 18.0f * u, 18.0f * u);
        if (on)
        {
            g.setColour (mint);
            g.fillRoundedRectangle (box, 3.0f * u);
        }
        else if (isHighlighted)
        {
            g.setColour (ink.withAlpha (0.1f));
            g.fillRoundedRectangle (box, 3.0f * u);
        }
        g.setColour (outline);
        g.drawRoundedRectangle (box, 3.0f * u, on ? 1.8f : 1.0f);

        if (on)
        {
            juce::Path tick;
            // The tick runs from the box's left middle, down near its bottom, and up near its top
            // right, in navyDeep on the mint fill.
            tick.startNewSubPath (6.0f * u, h / 2.0f);
            tick.lineTo (9.0f * u, box.getBottom() - 5.0f * u);
            tick.lineTo (15.0f * u, box.getY() + 5.0f * u);
            g.setColour (navyDeep);
            g.strokePath (tick, juce::PathStrokeType (2.0f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        textX = 28.0f * u;
        // The text is 14 units high but never smaller than 10.5 px, so it stays readable in a
        // small window.
        font = solmere::ui::editorFont (juce::jmax (14.0f * u, 10.5f)).withExtraKerningFactor (0.08f);
    }

    g.setFont (font);
    g.setColour (ink.withAlpha (button.isEnabled() ? 0.94f : 0.38f));
    // jmax keeps the text area from taking a negative width when the button is narrower than the
    // text offset; the text is fitted to one line.
    g.drawFittedText (button.getButtonText(), juce::Rectangle<int> ((int) textX, 0, juce::jmax (0, button.getWidth() - (int) textX), button.getHeight()),
                      juce::Justification::centredLeft, 1);

    if (solmere::ui::showsFocusOutline (button))
        drawFocusOutline (g, button.getLocalBounds().toFloat(), 3.0f);
}

juce::Font EditorLookAndFeel::getPopupMenuFont()
{
    // The popup menu font is a fixed 12 px and does not scale with the window.
    return solmere::ui::editorFont (12.0f).withExtraKerningFactor (0.12f);
}

juce::Font EditorLookAndFeel::comboBoxDesignFont (const juce::ComboBox& box)
{
    // The profile box is 27 px high at 1280 x 720: 12 px there, scaled with the window below it.
    return solmere::ui::editorFont (juce::jmin (12.0f, 0.44f * (float) box.getHeight())).withExtraKerningFactor (0.12f);
}

void EditorLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The 4 px track is centred vertically; the coloured part runs from the left end to sliderPos,
    // clamped to the track, and a 3 x 14 ink thumb is centred on sliderPos.
    const float cy = (float) y + (float) height * 0.5f;
    const juce::Rectangle<float> track ((float) x, cy - 2.0f, (float) width, 4.0f);
    g.setColour (ink.withAlpha (0.64f));
    g.fillRoundedRectangle (track, 2.0f);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRoundedRectangle (track.withWidth (juce::jlimit (0.0f, (float) width, sliderPos - (float) x)), 2.0f);

    g.setColour (ink);
    g.fillRoundedRectangle (sliderPos - 1.5f, cy - 7.0f, 3.0f, 14.0f, 1.5f);

    if (solmere::ui::showsFocusOutline (slider))
        drawFocusOutline (g, slider.getLocalBounds().toFloat(), 3.0f);
}

void EditorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    // The knob diameter leaves 4 px on each side of the smaller dimension; for a slider 8 px or
    // smaller it would be zero or negative, so nothing is drawn.
    const float d = (float) juce::jmin (width, height) - 8.0f;
    if (d <= 0.0f)
        return;
    const auto centre = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).getCentre();
    const auto knob = juce::Rectangle<float> (d, d).withCentre (centre);

    g.setColour (ink.withAlpha (0.08f));
    g.fillEllipse (knob.expanded (5.0f));

    g.setGradientFill (juce::ColourGradient (ink.brighter (0.34f), knob.getTopLeft(), navyDeep, knob.getBottomRight(), false));
    g.fillEllipse (knob);
    g.setColour (ink.brighter (0.58f).withAlpha (0.72f));
    g.drawEllipse (knob, 1.0f);

    // The angle is interpolated from the slider's position: at 0.5 it lies halfway between the
    // start and end angles. The value arc is drawn at 0.48 of the diameter, and the pointer
    // reaches 0.31.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, 0.48f * d, 0.48f * d, 0.0f, startAngle, angle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto tip = centre.getPointOnCircumference (0.31f * d, angle);
    g.setColour (paper.withAlpha (0.92f));
    g.drawLine ({ centre, tip }, 1.5f);
    g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre (centre));

    if (solmere::ui::showsFocusOutline (slider))
        drawFocusOutline (g, slider.getLocalBounds().toFloat(), 4.0f);
}
} // namespace solmere::master
