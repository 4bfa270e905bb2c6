#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace solmere::eq
{
/** Number of controls the editor hit-tests itself: 7 gain knobs, 7 frequency knobs (both by display
    position), the low cut and the high cut. */
inline constexpr int numUtilityControls = 16;
inline constexpr int lowCutControl = 14;
inline constexpr int highCutControl = 15;

/** Mode buttons by symbol index; their slots run Follow, Learn, Hold from the top. */
inline constexpr int learnSymbol = 0, followSymbol = 1, holdSymbol = 2;

/** The window's pixel layout for one size. Everything is worked out from the width and height alone,
    in real pixels (no design canvas), so the geometry can be checked without a window. */
struct Layout
{
    Layout (float width, float height) noexcept;

    float width, height;
    float body;          // B: height of the area under the header
    float upper;         // U: height of the dark stage above the band row
    float content;       // C: width of the content between the side margins
    float flowerWidth;   // Fw
    float flowerHeight;  // Fh
    float modeGap;       // e: gap between the mode squares
    float modeSize;      // f: side of a mode square
    float modeTop;       // y0: top of the first square
    float columnWidth;   // d: width of a band card
    float rowTop;        // y_r: top of the band cards

    juce::Rectangle<float> innerArea() const noexcept;
    /** The dark stage behind meters and flower. */
    juce::Rectangle<float> stage() const noexcept;
    /** The card the flower is drawn on. */
    juce::Rectangle<float> flowerArea() const noexcept;
    juce::Point<float> flowerCentre() const noexcept;
    float flowerRadius() const noexcept;

    /** The mode square of a symbol index (0 Learn, 1 Follow, 2 Hold); empty for other indices. */
    juce::Rectangle<float> symbolButtonBounds (int symbolIndex) const noexcept;
    /** Where a mode square's caption is written. */
    juce::Rectangle<float> symbolCaptionBounds (int symbolIndex) const noexcept;

    /** Left edge of the band card at a display position. */
    float columnX (int displayPosition) const noexcept;
    /** Horizontal centre of the knobs at a display position. */
    float columnCentreX (int displayPosition) const noexcept;

    /** Bounds of a utility control (0-6 gain knobs, 7-13 frequency knobs by display position,
        14 low cut, 15 high cut); empty for any other index. */
    juce::Rectangle<float> utilityControlBounds (int index) const noexcept;
    /** The first utility control whose bounds grown by 6 px contain the point, or -1. */
    int utilityControlAt (juce::Point<float> point) const noexcept;

    juce::Rectangle<float> learnProfileBoxBounds() const noexcept;
    /** Centre line of the footer. */
    float footerCentreY() const noexcept { return height - 33.0f; }
    /** The input and output meter cards. */
    juce::Rectangle<float> inputMeterBounds() const noexcept;
    juce::Rectangle<float> outputMeterBounds() const noexcept;
    /** Half-width of the response curve: it keeps 18 px clear of the mode buttons. */
    float responseHalfWidth() const noexcept;
};

/** Band shown at display position 0-6, low to high: weight, punch, body, clarity, definition, presence, air. */
inline constexpr std::array<int, 7> displayBandOrder { 0, 5, 1, 2, 6, 3, 4 };

/** Band of a knob's utility index (0-13), or -1. */
int bandOfUtilityControl (int index) noexcept;
/** True for the frequency knobs 7-13. */
constexpr bool isFrequencyControl (int index) noexcept { return index >= 7 && index < 14; }
} // namespace solmere::eq
