#include "master/PluginEditor.h"

#include "master/editor/SymbolPainting.h"

using SymbolButton = PellixAudioProcessorEditor::SymbolButton;

SymbolButton::SymbolButton (const juce::String& name, int symbolToDraw)
    : juce::Button (name), symbol (symbolToDraw)
{
}

SymbolButton::~SymbolButton() = default;

void SymbolButton::mouseDown (const juce::MouseEvent& event)
{
    // A click never shows the keyboard ring, even on a button that already has focus.
    showFocusRing = false;
    repaint();
    juce::Button::mouseDown (event);
}

void SymbolButton::focusGained (FocusChangeType cause)
{
    showFocusRing = cause != focusChangedByMouseClick;
    juce::Button::focusGained (cause);
}

void SymbolButton::focusLost (FocusChangeType cause)
{
    showFocusRing = false;
    juce::Button::focusLost (cause);
}

void SymbolButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    solmere::master::SymbolButtonLook look;
    look.symbol = symbol;
    look.on = getToggleState();
    look.mouseOver = isMouseOverButton;
    look.pressed = isButtonDown;
    look.showFocusRing = showFocusRing;
    // A click gives focus without an outline; Tab or a key shows it (as on every other control).
    look.keyboardFocus = hasKeyboardFocus (false) && (showFocusRing || solmere::ui::showsFocusOutline (*this));
    picture.paint (g, getLocalBounds().toFloat(), look);
}
