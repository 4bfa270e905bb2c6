#pragma once

#include <juce_graphics/juce_graphics.h>

namespace solmere::ui
{
/** Text on a design canvas drawn at `uiScale` (screen width / design width): the family at
    `size`, never under 9 screen pixels, with extra kerning `tracking`, fitted on one line into
    `area` (rounded to whole units) and squeezed to no less than 0.75 of its width. */
void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      float size, juce::Colour colour, float tracking,
                      juce::Justification justification, float uiScale);

/** Text drawn one character at a time in the graphics context's current font and colour, with
    `spacing` units between characters; each character is measured alone. Left, right or
    horizontally centred in `area`, baseline centred vertically (rounded to whole units when
    `roundBaseline`). Returns the x of every character's left edge followed by the right end. */
juce::Array<float> drawSpacedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                   juce::Justification justification, float spacing, bool roundBaseline = true);

/** The brand mark: "ORIVANE" and `suffix` drawn as drawSpacedText does, with the short bar over
    the fifth letter that the logotype carries. */
void drawOrivaneText (juce::Graphics& g, const juce::String& suffix, juce::Rectangle<float> area,
                      juce::Justification justification, float spacing, bool roundBaseline = true);

/** The brand mark on a design canvas: the family at `size` (never under 9 screen pixels), in
    `colour`, characters `tracking` x `size` apart. */
void drawOrivaneText (juce::Graphics& g, const juce::String& suffix, juce::Rectangle<float> area,
                      float size, juce::Colour colour, float tracking,
                      juce::Justification justification, float uiScale);

/** The smallest design-unit font height that still reads 9 screen pixels at `uiScale`. */
float minimumDesignTextHeight (float uiScale) noexcept;
} // namespace solmere::ui
