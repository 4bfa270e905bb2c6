#pragma once

#include "core/ui/StillLayer.h"
#include "master/editor/Painting.h"

#include <array>

namespace solmere::master
{
/** The window's backdrop layer, drawn once per size into an image and copied on every paint: the
    fills, captions, scales and unlit meter segments do not change between frames. */
class Backdrop
{
public:
    /** Draws the backdrop for a width x height window, redrawing the cached image only when the
        size or the target's pixel scale changed. */
    void draw (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings);

    /** Draws the backdrop with the compass underlay and the quiet rings over it (paintCompassUnderlay,
        paintCompassRings), and with withPanels the live header, meters and lower panel too
        (paintLivePanels). Each is copied from an image until its values change: the panels with the
        whole backdrop once their values stood still since the previous paint (while music plays
        the meters move on every tick), the underlay and the rings in the compass's own rectangle
        as soon as they change (they step every few ticks; the underlay on its own, so the rings'
        breathing step does not draw it again). A copy is the same in every pixel as drawing them
        over the backdrop.
        Returns true when the underlay was drawn here, false when the caller must draw it;
        caches.ringsInBackdrop and caches.panelsInBackdrop say the same of the rings and the panels. */
    bool drawWithUnderlay (juce::Graphics& g, int width, int height, const DisplayState& state,
                           const PaintReadings& readings, PaintCaches& caches, bool withPanels = false);

    /** True once an image is cached (tests: the second paint of a size draws nothing anew). */
    bool hasImage() const noexcept { return image.isValid(); }

private:
    /** Redraws the backdrop image when the size or the target's pixel scale changed. */
    void prepare (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings);

    /** The compass's rectangle in the backdrop image's pixels. */
    juce::Rectangle<int> stageArea() const;

    juce::Image image;
    int imageWidth = 0, imageHeight = 0;
    float scale = 0.0f;
    /** Counts the backdrop images drawn, so a held image knows which one it was drawn over. */
    int generation = 0;
    /** The whole backdrop with the live panels; the compass's rectangle with the underlay, and with the rings over it. */
    ui::HeldImage panels, underlay, rings;
};

/** Which parts of the window a tick must repaint. The compass's centre (its flower and spiral)
    moves on every tick; the EQ response across it, the Learn column's strands, the rest of the
    compass (rings, arcs, badge, underlay), the Learn progress ring, the header's score, the two
    meters and the lower panel only when what they show changed. The navy around the compass holds
    still and is not repainted. */
class RepaintRegions
{
public:
    /** What each part shows, as plain numbers. */
    struct Values
    {
        juce::Array<float> header, meters, panel, learnRing;
        std::vector<float> compassOuter, response, strands;
    };

    /** The design rectangles to repaint for this tick's values. After invalidate (or at first)
        every part is returned. */
    juce::Array<juce::Rectangle<float>> update (const Values& values);
    /** Forgets what was painted: the next update repaints everything. */
    void invalidate() noexcept { known = false; }

    /** Always repainted (design units): the compass's centre. */
    static std::array<juce::Rectangle<float>, 1> movingParts() noexcept { return { compassCentreArea() }; }
    /** The Learn progress ring around the Learn button. */
    static juce::Rectangle<float> learnRing() noexcept { return { 237.0f, 286.0f, 90.0f, 90.0f }; }

private:
    Values last;
    bool known = false;
};
} // namespace solmere::master
