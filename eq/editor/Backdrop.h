#pragma once

#include "eq/editor/Painting.h"

#include <vector>

namespace solmere::eq
{
/** The window's backdrop layer, drawn once per size into an image and copied on every paint: the
    frame, cards, scales, captions and knob bodies do not change between frames. */
class Backdrop
{
public:
    /** Draws the backdrop of the frame, redrawing the cached image when the window's size, the
        learn-goal box's place or the display's pixel scale changed. */
    void draw (juce::Graphics& g, const PaintFrame& frame);

    /** Draws the backdrop with the flower's quiet petals over it (they lie under everything else
        that moves), and with withPanels the live header, meters, band cards and footer too
        (paintLivePanels). Once their values stood still since the previous paint, all are copied
        as one image until they change: the same pixels as drawing them over the backdrop.
        Returns true when the petals (and with withPanels the panels) were drawn here, false when
        the caller must draw them. */
    bool drawWithPetals (juce::Graphics& g, const PaintFrame& frame, bool withPanels = false);

private:
    void prepare (juce::Graphics& g, const PaintFrame& frame);

    juce::Image withPetals;
    int generation = 0, petalsGeneration = -1;
    std::vector<float> petalsKey, previousKey;
    bool hasPreviousKey = false;
    juce::Image image;
    juce::Point<float> size;
    juce::Rectangle<float> box;
    float scale = 0.0f;
};
} // namespace solmere::eq
