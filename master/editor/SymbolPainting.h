#pragma once

#include <juce_graphics/juce_graphics.h>

namespace solmere::master
{
/** The icon buttons' symbols. */
enum class ButtonSymbol : int
{
    undo = 0,
    settings = 1,
    learn = 2,
    follow = 3,
    hold = 4,
    sectionLock = 5
};

/** What an icon button's painting depends on. */
struct SymbolButtonLook
{
    int symbol = 0;
    bool on = false;            // lit (Learn, Follow, Hold) or locked (section locks)
    bool mouseOver = false;
    bool pressed = false;
    bool showFocusRing = false; // focus reached by keyboard or program (mode buttons)
    bool keyboardFocus = false; // the button holds the keyboard focus (other buttons)
};

/** Paints an icon button into its local bounds. */
void paintSymbolButton (juce::Graphics& g, juce::Rectangle<float> bounds, const SymbolButtonLook& look);
} // namespace solmere::master
