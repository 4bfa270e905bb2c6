/*
 * Works out every rectangle of the EQ window from its width and height alone. The constructor
 * derives the stacked heights and widths once, clamping each step at zero through atLeastZero, so
 * a window too small for a part gives it zero size rather than a negative one. The const accessors
 * then build bounds from those fields plus fixed offsets. utilityControlAt hit-tests by walking
 * utilityControlBounds in index order, and bandOfUtilityControl maps a knob index back to its band
 * through displayBandOrder.
 */
#include "eq/editor/Layout.h"

#include <algorithm>

namespace solmere::eq
{
namespace
{
float atLeastZero (float v) noexcept { return std::max (v, 0.0f); }

constexpr float inset = 7.0f, headerHeight = 65.0f, bodyTop = 72.0f, footerHeight = 52.0f, bandRowHeight = 236.0f;
constexpr float contentX = 25.0f, sideColumn = 134.0f, flowerX = 159.0f, flowerY = 82.0f;
constexpr float captionSpace = 26.0f;
} // namespace

Layout::Layout (float w, float h) noexcept : width (w), height (h)
{
    // Height minus both insets minus the header; for example, a height of 700 gives 700 - 14 - 65
    // = 621.
    body = atLeastZero (atLeastZero (height - 2.0f * inset) - headerHeight);
    // With body 621, this is 621 - 52 - 236 = 333.
    upper = atLeastZero (atLeastZero (body - footerHeight) - bandRowHeight);
    // Width minus both insets and 36 px of side margins; a width of 1000 gives 950.
    content = atLeastZero (atLeastZero (width - 2.0f * inset) - 36.0f);
    // One 134 px side column on each side holds a meter card, so 950 leaves 682 for the flower.
    flowerWidth = atLeastZero (atLeastZero (content - sideColumn) - sideColumn);
    flowerHeight = atLeastZero (upper - 20.0f);

    const float s = flowerHeight - 20.0f;
    // With flowerHeight 313, s = 293 and the gap is (293 - 246) / 2 = 23.5, inside the 12..30
    // clamp.
    modeGap = juce::jlimit (12.0f, 30.0f, (s - 246.0f) / 2.0f);
    // (293 - 47) / 3 - 26 = 56, which meets the 56 px cap.
    modeSize = std::min ((s - 2.0f * modeGap) / 3.0f - captionSpace, 56.0f);
    // Centres the stack of three squares with captions and two gaps on y = 92 + s / 2; with the
    // numbers above the stack is 293 tall and modeTop is 92.
    modeTop = 92.0f + s / 2.0f - (3.0f * (modeSize + captionSpace) + 2.0f * modeGap) / 2.0f;

    // Seven cards share the content width after six 10 px gaps: (950 - 60) / 7 = 127.14.
    columnWidth = (content - 60.0f) / 7.0f;
    // For a body of 621 this is 82 + 569 - 236 = 415.
    rowTop = flowerY + atLeastZero (body - footerHeight) - bandRowHeight;
}

juce::Rectangle<float> Layout::innerArea() const noexcept
{
    return { inset, inset, atLeastZero (width - 2.0f * inset), atLeastZero (height - 2.0f * inset) };
}

juce::Rectangle<float> Layout::stage() const noexcept { return { inset, bodyTop, atLeastZero (width - 2.0f * inset), upper }; }

juce::Rectangle<float> Layout::flowerArea() const noexcept { return { flowerX, flowerY, flowerWidth, flowerHeight }; }

juce::Point<float> Layout::flowerCentre() const noexcept
{
    return { flowerX + flowerWidth / 2.0f, flowerY + flowerHeight / 2.0f };
}

float Layout::flowerRadius() const noexcept { return std::min (0.435f * flowerHeight, 0.3f * flowerWidth); }

juce::Rectangle<float> Layout::symbolButtonBounds (int symbolIndex) const noexcept
{
    // Slots run Follow, Learn, Hold from the top, whatever the symbol index values are.
    int slot = -1;
    if (symbolIndex == followSymbol) slot = 0;
    else if (symbolIndex == learnSymbol) slot = 1;
    else if (symbolIndex == holdSymbol) slot = 2;
    if (slot < 0)
        return {};
    // Squares are centred on x = 218; each slot steps by gap + size + caption, so slot 1 sits at
    // 92 + 105.5 = 197.5.
    return { 218.0f - modeSize / 2.0f, modeTop + (float) slot * (modeGap + modeSize + captionSpace), modeSize, modeSize };
}

juce::Rectangle<float> Layout::symbolCaptionBounds (int symbolIndex) const noexcept
{
    const auto square = symbolButtonBounds (symbolIndex);
    // A 94 px caption at x = 171 is centred on the squares' x of 218, 6 px below the square.
    return { 171.0f, square.getBottom() + 6.0f, 94.0f, 20.0f };
}

float Layout::columnX (int displayPosition) const noexcept
{
    // With the numbers above, position 6 ends at 25 + 6 x 137.14 + 127.14 = 975, the content's
    // right edge.
    return contentX + (float) displayPosition * (columnWidth + 10.0f);
}

float Layout::columnCentreX (int displayPosition) const noexcept { return columnX (displayPosition) + columnWidth / 2.0f; }

juce::Rectangle<float> Layout::utilityControlBounds (int index) const noexcept
{
    // The knob squares are centred on the same points where paintBandCards draws the knobs: the
    // gain centre is rowTop + 102 and the frequency centre is rowTop + 195.
    if (index >= 0 && index < 7)
        return { columnCentreX (index) - 28.0f, rowTop + 74.0f, 56.0f, 56.0f };
    if (isFrequencyControl (index))
        return { columnCentreX (index - 7) - 19.0f, rowTop + 176.0f, 38.0f, 38.0f };
    // The cut faders sit 47 px above the bottom; the low one is placed from the left and the high
    // one from the right.
    if (index == lowCutControl)
        return { 132.0f, height - 47.0f, 150.0f, 28.0f };
    if (index == highCutControl)
        return { width - 277.0f, height - 47.0f, 150.0f, 28.0f };
    return {};
}

int Layout::utilityControlAt (juce::Point<float> point) const noexcept
{
    // The first match in index order wins wherever grown bounds overlap.
    for (int i = 0; i < numUtilityControls; ++i)
        if (utilityControlBounds (i).expanded (6.0f).contains (point))
            return i;
    return -1;
}

juce::Rectangle<float> Layout::learnProfileBoxBounds() const noexcept { return { width - 270.0f, 24.0f, 226.0f, 32.0f }; }

juce::Rectangle<float> Layout::inputMeterBounds() const noexcept { return { contentX, flowerY, 112.0f, flowerHeight }; }

juce::Rectangle<float> Layout::outputMeterBounds() const noexcept
{
    return { contentX + content - 112.0f, flowerY, 112.0f, flowerHeight };
}

float Layout::responseHalfWidth() const noexcept
{
    const float cx = flowerCentre().x;
    // 236 is the squares' centre of 218 plus 18, so the curve stays 18 px clear of the squares'
    // right edge; it is also capped at 1.72 radii.
    return std::min (cx - (236.0f + modeSize / 2.0f), 1.72f * flowerRadius());
}

int bandOfUtilityControl (int index) noexcept
{
    // index % 7 gives a gain knob and a frequency knob at the same display position the same band;
    // for example, index 8 gives position 1, which is band 5.
    if (index < 0 || index >= 14)
        return -1;
    return displayBandOrder[(size_t) (index % 7)];
}
} // namespace solmere::eq
