#pragma once

#include "core/ui/EditorFont.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace solmere::ui
{
/** What both windows' looks share beyond their widgets: pop-up menus, tooltips and message boxes on
    paper in ink with the design font, so that nothing a window opens falls back to the framework's
    own dark look and system font. Each window's look derives from it. */
class WindowFamilyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    WindowFamilyLookAndFeel();

    juce::Font getPopupMenuFont() override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    /** The box's font shrunk, when needed, until its widest item fits whole beside the arrow. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    /** The font a box would use if every item fitted (each window sets its own). */
    virtual juce::Font comboBoxDesignFont (const juce::ComboBox&);
    /** The width a box's text has beside its arrow, in pixels. */
    static float comboBoxTextRoom (const juce::ComboBox&);

    /** The font tooltips are set in. */
    static juce::Font tooltipFont();
};

/** Keyboard focus is shown only when it came from the keyboard: a click on a control gives it focus
    silently, a key press (Tab, or any key the control does not take) makes the outline appear.
    Attach one to a window; its controls' looks ask showsFocusOutline. */
class FocusVisibility : public juce::MouseListener,
                        public juce::KeyListener
{
public:
    explicit FocusVisibility (juce::Component& window);
    ~FocusVisibility() override;

    /** Whether the window's focus outline is showing now. */
    bool isShowingOutline() const noexcept;

    /** A press anywhere in the window: focus that follows it shows no outline. */
    void mouseDown (const juce::MouseEvent&) override;
    /** A key the focused control did not take (Tab among them): the outline shows. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

private:
    void setVisible (bool visible);

    juce::Component& window;
};

/** True when the component has keyboard focus and its window shows focus (see FocusVisibility; a
    component in no such window shows it whenever it has focus). */
bool showsFocusOutline (const juce::Component& component);

/** Whether the component's window shows focus now, whether or not the component has it. */
bool windowShowsFocus (const juce::Component& component);

/** The mark of a control the user took from the automatic correction: a small dot in the control's
    colour, ringed in ink. It goes when the control is given back. */
void drawManualMark (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour);

/** The outline drawn around a focused control: a rounded rectangle inside its bounds. */
void drawFocusOutline (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, juce::Colour colour);
} // namespace solmere::ui
