#include "eq/editor/EqBackdrop.h"

namespace solmere::eqeditor
{
void EqBackdrop::draw (juce::Graphics& g, const EqPaintFrame& f)
{
    // Drawn at the target's own pixel density, so a high-resolution screen gets a sharp copy.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<float> newSize { f.layout.width, f.layout.height };
    if (! image.isValid() || newSize != size || f.learnProfileBox != box || pixelScale != scale)
    {
        // Opaque (the backdrop starts with a full paper fill), so the copy needs no blending.
        image = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (newSize.x * pixelScale)),
                             juce::jmax (1, juce::roundToInt (newSize.y * pixelScale)), false, juce::SoftwareImageType());
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (pixelScale));
        paintEqLayer (ig, f, EqLayer::backdrop);
        size = newSize;
        box = f.learnProfileBox;
        scale = pixelScale;
    }
    if (scale == 1.0f)
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}
} // namespace solmere::eqeditor
