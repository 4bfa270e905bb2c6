#include "master/PluginEditor.h"

#include "core/ui/EditorPalette.h"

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
    using namespace solmere::palette;
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const bool lit = getToggleState();
    const bool round = symbol == learnSymbol || symbol == followSymbol || symbol == holdSymbol;
    const auto colour = round ? (lit ? mint : paper) : (lit ? orange : ink);
    const float alpha = isButtonDown ? 0.55f : (isMouseOverButton ? 0.95f : 0.58f);

    if (round)
    {
        const auto circle = area.withSizeKeepingCentre (std::min (area.getWidth(), area.getHeight()),
                                                        std::min (area.getWidth(), area.getHeight()));
        g.setColour (colour.withAlpha (lit ? 0.28f : 0.06f));
        g.fillEllipse (circle);
        g.setColour (colour.withAlpha (alpha));
        g.drawEllipse (circle, lit ? 2.0f : 1.0f);
        if (showFocusRing)
        {
            g.setColour (paper);
            g.drawEllipse (circle.reduced (1.0f), 2.0f);
        }
        return;
    }

    g.setColour (colour.withAlpha (alpha));
    g.drawRoundedRectangle (area, 5.0f, lit ? 2.0f : 1.0f);
    if (hasKeyboardFocus (false))
    {
        g.setColour (ink);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 5.0f, 2.0f);
    }
}
