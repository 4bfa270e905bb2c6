#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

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

/** An icon button's painting kept as the filled paths it is made of: its strokes are stroked again
    only when its bounds, look or the context's pixel scale change, and every paint fills the same
    paths, so it draws exactly what paintSymbolButton draws (no picture, no blending of its own). */
class SymbolButtonPicture
{
public:
    void paint (juce::Graphics& g, juce::Rectangle<float> bounds, const SymbolButtonLook& look);

    /** How often the paths were made (tests). */
    int made() const noexcept { return recordings; }

    struct Fill
    {
        juce::Colour colour;
        juce::Path path;
    };

private:
    std::vector<Fill> fills;
    std::array<float, 11> shownKey {};
    bool recorded = false;
    int recordings = 0;
};
} // namespace solmere::master
