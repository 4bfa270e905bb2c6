#pragma once

#include "core/ui/StillLayer.h"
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

    /** Draws the backdrop with the flower's quiet petals and quiet rings over it (they lie under
        everything else that moves), and with withPanels the live header, meters, band cards and
        footer too (paintLivePanels). Each is copied from an image until its values change: the
        panels with the whole backdrop once their values stood still since the previous paint
        (while music plays the meters move on every tick), the petals and the rings in the flower's
        card as soon as they change (they step every few ticks; the petals on their own, so the
        rings' breathing step does not draw them again). A copy is the same in every pixel as
        drawing them over the backdrop. Sets the frame's petalsInBackdrop, ringsInBackdrop and
        panelsInBackdrop to what the caller need not draw. */
    void drawWithPetals (juce::Graphics& g, PaintFrame& frame, bool withPanels = false);

private:
    void prepare (juce::Graphics& g, const PaintFrame& frame);

    /** The whole backdrop with the live panels; the flower's card with the petals, and with the rings over them. */
    ui::HeldImage panels, petals, rings;
    int generation = 0;
    juce::Image image;
    juce::Point<float> size;
    juce::Rectangle<float> box;
    float scale = 0.0f;
};
} // namespace solmere::eq
