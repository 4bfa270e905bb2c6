#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace solmere::ui
{
/** Draws an image made at `scale` device pixels per unit back at the context's own units: pixel for
    pixel when the scale is 1, so a backdrop's copy lands exactly where it was drawn. */
inline void drawScaledImage (juce::Graphics& g, const juce::Image& picture, float scale)
{
    if (scale == 1.0f)
        g.drawImageAt (picture, 0, 0);
    else
        g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
}

/** The same for an image of part of the drawing whose top left lies at `position` in device pixels. */
inline void drawScaledImageAt (juce::Graphics& g, const juce::Image& picture, juce::Point<int> position, float scale)
{
    if (scale == 1.0f)
        g.drawImageAt (picture, position.x, position.y);
    else
        g.drawImageTransformed (picture, juce::AffineTransform::translation (position.toFloat()).scaled (1.0f / scale));
}

/** An image copied over a backdrop, kept while its key (the values it was drawn from and the
    backdrop it was drawn over) stays the same; the previous paint's key tells whether the values
    stood still long enough to be worth an image. */
struct HeldImage
{
    juce::Image image;
    std::vector<float> key, previousKey;
    bool hasPrevious = false;

    /** True when the image holds newKey. */
    bool holds (const std::vector<float>& newKey) const { return image.isValid() && key == newKey; }
    /** True when the previous paint had the same key. */
    bool stoodStill (const std::vector<float>& newKey) const { return hasPrevious && previousKey == newKey; }
    /** Remembers newKey for the next paint's stillness test. */
    void remember (const std::vector<float>& newKey)
    {
        previousKey = newKey;
        hasPrevious = true;
    }
};

/** A part of a moving drawing that often holds still (the compass with no music playing): drawn
    into a transparent image and copied for as long as the values it is drawn from stay the same.

    Only a drawing whose values stood still since the previous paint is put into an image: a part
    that changes on every frame is drawn straight and costs no image at all. The copy lands on whole
    device pixels; it differs from drawing straight only by the rounding of blending two
    semi-transparent strokes in the image first (at most a unit or two of a colour channel where
    strokes of the part cross). */
class StillLayer
{
public:
    /** Everything the drawing depends on besides the place and scale, as plain numbers. */
    using Key = std::vector<float>;

    /** Draws `drawing` into g, in g's current coordinates. `area` is where the drawing stays (in
        those coordinates); `toDevice` maps them to device pixels as the context does (the canvas
        scale times the physical pixel scale), so the image holds one pixel per device pixel. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::AffineTransform& toDevice, const Key& key,
               const std::function<void (juce::Graphics&)>& drawing);

    /** True when the last draw copied its image (tests). */
    bool holdsImage() const noexcept { return copiedLast; }

    /** Forgets the image and the previous key. */
    void reset();

private:
    juce::Image image;
    juce::Rectangle<int> imageArea; // in device pixels
    juce::AffineTransform imageTransform;
    Key imageKey, previousKey;
    juce::AffineTransform previousTransform;
    bool hasPrevious = false, copiedLast = false;
};
} // namespace solmere::ui
