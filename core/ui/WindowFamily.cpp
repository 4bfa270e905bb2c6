/*
 * Gives pop-up menus, tooltips, message boxes, text buttons and combo boxes the editor's
 * paper-and-ink look. Combo-box fonts shrink so the widest item fits beside the arrow.
 * FocusVisibility stores a flag on the window's properties: mouse presses clear it and unconsumed
 * key presses set it. showsFocusOutline and windowShowsFocus read that flag by walking up from a
 * component to the nearest ancestor that carries it.
 */
#include "core/ui/WindowFamily.h"

#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"

namespace solmere::ui
{
namespace
{
// Set on the window by FocusVisibility and looked up from any descendant by windowShowsFocus.
const juce::Identifier focusVisibleProperty { "solmereKeyboardFocusVisible" };
// Used both for the label's border and in comboBoxTextRoom, so the room the font is sized for
// matches where the label draws.
constexpr float comboTextLeft = 6.0f, comboTextRight = 2.0f;

/** The arrow's share of a box: its height, within limits, at the right. */
float comboArrowWidth (const juce::ComboBox& box) { return juce::jlimit (14.0f, 26.0f, 0.75f * (float) box.getHeight()); }
// This is the full horizontal padding on each side. Vertically the same amount is added once to
// the height and split half above and half below when drawing.
constexpr float tooltipPadding = 8.0f;
} // namespace

WindowFamilyLookAndFeel::WindowFamilyLookAndFeel()
{
    using namespace palette;
    setColour (juce::PopupMenu::backgroundColourId, paper);
    setColour (juce::PopupMenu::textColourId, ink);
    setColour (juce::PopupMenu::headerTextColourId, ink.withAlpha (0.72f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, mint.withAlpha (0.45f));
    setColour (juce::PopupMenu::highlightedTextColourId, ink);
    setColour (juce::TooltipWindow::backgroundColourId, paper);
    setColour (juce::TooltipWindow::textColourId, ink);
    setColour (juce::TooltipWindow::outlineColourId, ink.withAlpha (0.4f));
    setColour (juce::AlertWindow::backgroundColourId, paper);
    setColour (juce::AlertWindow::textColourId, ink);
    setColour (juce::AlertWindow::outlineColourId, ink.withAlpha (0.4f));
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::textColourOffId, ink);
    setColour (juce::TextButton::textColourOnId, ink);
}

juce::Font WindowFamilyLookAndFeel::getPopupMenuFont() { return editorFont (13.0f).withExtraKerningFactor (0.05f); }

juce::Font WindowFamilyLookAndFeel::tooltipFont() { return editorFont (13.0f).withExtraKerningFactor (0.03f); }

// The text is laid out wrapped at 360 units to size the box. The box goes left of the pointer when
// it is right of the parent's centre, otherwise 24 to its right, and above or below by the same
// test. It is then pushed back inside the parent area.
juce::Rectangle<int> WindowFamilyLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                                 juce::Rectangle<int> parentArea)
{
    // One line up to a readable measure, then wrapped.
    const auto font = tooltipFont();
    const float maxWidth = 360.0f;
    juce::AttributedString text;
    text.append (tipText, font, palette::ink);
    juce::TextLayout layout;
    layout.createLayout (text, maxWidth);
    const int w = (int) std::ceil (layout.getWidth() + 2.0f * tooltipPadding);
    const int h = (int) std::ceil (layout.getHeight() + tooltipPadding);
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void WindowFamilyLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);

    juce::AttributedString s;
    s.append (text, tooltipFont(), findColour (juce::TooltipWindow::textColourId));
    s.setJustification (juce::Justification::centredLeft);
    juce::TextLayout layout;
    // The bounds were rounded up from the measured width plus padding, so this width is at least
    // the measured one, and the text wraps as it did when measured.
    layout.createLayout (s, bounds.getWidth() - 2.0f * tooltipPadding + 1.0f);
    layout.draw (g, bounds.reduced (tooltipPadding, tooltipPadding * 0.5f));
}

juce::Font WindowFamilyLookAndFeel::getAlertWindowTitleFont() { return editorFont (17.0f).withExtraKerningFactor (0.08f); }
juce::Font WindowFamilyLookAndFeel::getAlertWindowMessageFont() { return editorFont (14.0f); }
juce::Font WindowFamilyLookAndFeel::getAlertWindowFont() { return editorFont (13.0f); }

juce::Font WindowFamilyLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font is 0.42 of the button height, capped at 15: a 30-high button gets 12.6.
    return editorFont (juce::jmin (0.42f * (float) buttonHeight, 15.0f)).withExtraKerningFactor (0.12f);
}

juce::Font WindowFamilyLookAndFeel::comboBoxDesignFont (const juce::ComboBox&)
{
    return editorFont (13.0f).withExtraKerningFactor (0.08f);
}

float WindowFamilyLookAndFeel::comboBoxTextRoom (const juce::ComboBox& box)
{
    // For a box 120 wide and 24 high this is 120 − 18 − 6 − 2 = 94. A box narrower than arrow and
    // padding gives 0, not a negative width.
    return juce::jmax (0.0f, (float) box.getWidth() - comboArrowWidth (box) - comboTextLeft - comboTextRight);
}

juce::Font WindowFamilyLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Width grows in proportion to height (the tracking is a share of the height), so one
    // scaling makes the widest item fit; the text is then whole, never squeezed or cut.
    auto font = comboBoxDesignFont (box);
    // The shown text is measured too, since it may not be one of the items.
    float widest = font.getStringWidthFloat (box.getText());
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = juce::jmax (widest, font.getStringWidthFloat (box.getItemText (i)));
    const float room = comboBoxTextRoom (box);
    // With a widest item of 120 and room of 94, 13 × 94/120 × 0.98 ≈ 9.98. The 0.98 leaves a
    // little slack, and the height never drops below 6.
    if (widest > room && widest > 0.0f)
        font = font.withHeight (juce::jmax (6.0f, font.getHeight() * room / widest * 0.98f));
    return font;
}

void WindowFamilyLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label leaves the arrow's area free and a pixel at top and bottom. A horizontal scale of
    // 1 stops it squeezing text, so it relies on getComboBoxFont having made the text fit.
    label.setBounds (0, 1, juce::jmax (0, box.getWidth() - juce::roundToInt (comboArrowWidth (box))), juce::jmax (0, box.getHeight() - 2));
    label.setBorderSize (juce::BorderSize<int> (0, (int) comboTextLeft, 0, (int) comboTextRight));
    label.setMinimumHorizontalScale (1.0f);
    label.setFont (getComboBoxFont (box));
}

void WindowFamilyLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds.reduced (0.5f), 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, showsFocusOutline (box) ? 2.0f : 1.0f);

    const float arrow = comboArrowWidth (box);
    // The chevron spans the middle 40% of the arrow area and rises and falls by 0.45 of half that
    // width around the box's centre line.
    const auto zone = bounds.withLeft (bounds.getRight() - arrow).reduced (arrow * 0.3f, 0.0f);
    const float cy = bounds.getCentreY(), half = zone.getWidth() * 0.5f;
    juce::Path path;
    path.startNewSubPath (zone.getX(), cy - half * 0.45f);
    path.lineTo (zone.getCentreX(), cy + half * 0.45f);
    path.lineTo (zone.getRight(), cy - half * 0.45f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The outline starts hidden. The mouse listener covers every nested child, so a press on any
// control in the window hides it.
FocusVisibility::FocusVisibility (juce::Component& w) : window (w)
{
    window.getProperties().set (focusVisibleProperty, false);
    window.addMouseListener (this, true);
    window.addKeyListener (this);
}

FocusVisibility::~FocusVisibility()
{
    window.removeKeyListener (this);
    window.removeMouseListener (this);
    // Once the property is removed, windowShowsFocus for these components falls back to an
    // ancestor's flag or to true.
    window.getProperties().remove (focusVisibleProperty);
}

bool FocusVisibility::isShowingOutline() const noexcept
{
    return (bool) window.getProperties().getWithDefault (focusVisibleProperty, false);
}

void FocusVisibility::mouseDown (const juce::MouseEvent&) { setVisible (false); }

bool FocusVisibility::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // Only marks the keyboard as in use; the key goes on (Tab still moves the focus).
    setVisible (true);
    // Returning false leaves the key unconsumed, so other handlers still get it.
    return false;
}

void FocusVisibility::setVisible (bool visible)
{
    // When nothing changes, there is no property write and no repaint.
    if (isShowingOutline() == visible)
        return;
    window.getProperties().set (focusVisibleProperty, visible);
    // Only the focused component draws an outline, so repainting it alone is enough when it lies
    // inside this window.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (focused == &window || window.isParentOf (focused))
            focused->repaint();
}

bool showsFocusOutline (const juce::Component& component)
{
    // hasKeyboardFocus(false) asks about this component itself, not its children.
    return component.hasKeyboardFocus (false) && windowShowsFocus (component);
}

bool windowShowsFocus (const juce::Component& component)
{
    // The nearest component, itself or an ancestor, carrying the flag decides; with none anywhere,
    // focus is shown.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (const auto* visible = c->getProperties().getVarPointer (focusVisibleProperty))
            return (bool) *visible;
    return true;
}

void drawManualMark (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    const auto dot = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    g.setColour (colour);
    g.fillEllipse (dot);
    g.setColour (palette::ink.withAlpha (0.85f));
    g.drawEllipse (dot, 1.2f);
}

void drawFocusOutline (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, juce::Colour colour)
{
    g.setColour (colour);
    // Inset by one unit, a 2-wide stroke centred on the path reaches exactly the edge of the
    // bounds.
    g.drawRoundedRectangle (bounds.reduced (1.0f), cornerSize, 2.0f);
}
} // namespace solmere::ui
