#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the controls of Solmere Master's window sit. Every position is designed on a 1680 x 945
    canvas and scaled to the window, which keeps the canvas's 16:9 shape. */
namespace solmere::master
{
inline constexpr float designWidth = 1680.0f;
inline constexpr float designHeight = 945.0f;

/** A design-canvas rectangle in a window of the given size: each of x, y, width and height is
    scaled (x and width by width / 1680, y and height by height / 945) and rounded on its own. */
juce::Rectangle<int> scaleToWindow (juce::Rectangle<float> design, int windowWidth, int windowHeight) noexcept;

/** The controls' rectangles on the design canvas. */
namespace design
{
inline const juce::Rectangle<float> comparisonA { 1007.0f, 18.0f, 46.0f, 34.0f };
inline const juce::Rectangle<float> comparisonB { 1053.0f, 18.0f, 46.0f, 34.0f };
inline const juce::Rectangle<float> undo { 1121.0f, 17.0f, 36.0f, 36.0f };
inline const juce::Rectangle<float> gainMatch { 1180.0f, 16.0f, 174.0f, 38.0f };
inline const juce::Rectangle<float> check { 1368.0f, 16.0f, 86.0f, 38.0f };
inline const juce::Rectangle<float> bypass { 1470.0f, 16.0f, 110.0f, 38.0f };
inline const juce::Rectangle<float> settings { 1618.0f, 15.0f, 40.0f, 40.0f };
inline const juce::Rectangle<float> profileBox { 620.0f, 16.0f, 132.0f, 36.0f };
inline const juce::Rectangle<float> balanceScore { 780.0f, 9.0f, 110.0f, 50.0f };
inline const juce::Rectangle<float> follow { 247.0f, 153.0f, 70.0f, 70.0f };
inline const juce::Rectangle<float> learn { 247.0f, 298.0f, 70.0f, 70.0f };
inline const juce::Rectangle<float> hold { 247.0f, 443.0f, 70.0f, 70.0f };

/** Section switches in the order EQ, compressor, stereo, maximizer. */
inline const std::array<juce::Rectangle<float>, 4> sectionSwitches {
    juce::Rectangle<float> { 31.0f, 618.0f, 130.0f, 26.0f },
    juce::Rectangle<float> { 844.0f, 618.0f, 205.0f, 26.0f },
    juce::Rectangle<float> { 1134.0f, 618.0f, 180.0f, 26.0f },
    juce::Rectangle<float> { 1360.0f, 618.0f, 220.0f, 26.0f },
};

/** Glue, speed, mix. */
inline const std::array<juce::Rectangle<float>, 3> compressorKnobs {
    juce::Rectangle<float> { 838.0f, 729.0f, 72.0f, 72.0f },
    juce::Rectangle<float> { 920.0f, 729.0f, 72.0f, 72.0f },
    juce::Rectangle<float> { 1002.0f, 729.0f, 72.0f, 72.0f },
};

inline const juce::Rectangle<float> width { 1179.0f, 724.0f, 82.0f, 82.0f };
inline const juce::Rectangle<float> lift { 1381.0f, 724.0f, 82.0f, 82.0f };
inline const juce::Rectangle<float> ceiling { 1493.0f, 724.0f, 82.0f, 82.0f };
inline const juce::Rectangle<float> lowCut { 130.0f, 912.0f, 160.0f, 22.0f };
inline const juce::Rectangle<float> highCut { 1310.0f, 912.0f, 160.0f, 22.0f };

/** The hidden duplicates of menu settings: loudness target, oversampling, TRUE PEAK, RESET METER. */
inline const std::array<juce::Rectangle<float>, 4> hiddenSettings {
    juce::Rectangle<float> { 1230.0f, 116.0f, 205.0f, 34.0f },
    juce::Rectangle<float> { 1230.0f, 158.0f, 205.0f, 34.0f },
    juce::Rectangle<float> { 1230.0f, 200.0f, 205.0f, 34.0f },
    juce::Rectangle<float> { 1230.0f, 242.0f, 205.0f, 34.0f },
};

/** The band-gain knob at a display position (0 = lowest band, 6 = highest). */
juce::Rectangle<float> bandGain (int displayPosition) noexcept;

/** The band-frequency slider at a display position, centred under its knob. */
juce::Rectangle<float> bandFrequency (int displayPosition) noexcept;
} // namespace design

/** The font a section switch draws its text with, for a switch of the given height in pixels. */
juce::Font sectionSwitchFont (float switchHeight);

/** Where a section's lock sits: a square as tall as the switch, just after the switch's text,
    given the switch's window bounds and the width of its text in sectionSwitchFont. */
juce::Rectangle<int> lockBounds (juce::Rectangle<int> switchBounds, float textWidth) noexcept;

/** lockBounds with the switch's text measured in its own font. */
juce::Rectangle<int> lockBoundsForText (juce::Rectangle<int> switchBounds, const juce::String& switchText);
} // namespace solmere::master
