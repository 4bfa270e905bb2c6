#pragma once

#include "eq/editor/EqPaintFrame.h"

namespace solmere::eqeditor
{
/** The window's backdrop layer, drawn once per size into an image and copied on every paint: the
    frame, cards, scales, captions and knob bodies do not change between frames. */
class EqBackdrop
{
public:
    /** Draws the backdrop of the frame, redrawing the cached image when the window's size, the
        learn-goal box's place or the display's pixel scale changed. */
    void draw (juce::Graphics& g, const EqPaintFrame& frame);

private:
    juce::Image image;
    juce::Point<float> size;
    juce::Rectangle<float> box;
    float scale = 0.0f;
};
} // namespace solmere::eqeditor
