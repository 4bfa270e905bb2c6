#include "eq/editor/Backdrop.h"

#include "core/ui/StillLayer.h"

namespace solmere::eq
{
void Backdrop::draw (juce::Graphics& g, const PaintFrame& f)
{
    prepare (g, f);
    ui::drawScaledImage (g, image, scale);
}

bool Backdrop::drawWithPetals (juce::Graphics& g, const PaintFrame& f, bool withPanels)
{
    prepare (g, f);
    // The petals hang on the activity alone (and on the size, which renews the backdrop); the
    // panels on their own values. The last entry tells a copy with panels from one without.
    auto key = withPanels ? livePanelKey (f) : std::vector<float>();
    key.push_back (f.display.activity);
    key.push_back (withPanels ? 1.0f : 0.0f);
    bool held = withPetals.isValid() && petalsGeneration == generation && key == petalsKey;
    const bool stoodStill = hasPreviousKey && key == previousKey;
    previousKey = key;
    hasPreviousKey = true;
    if (! held && stoodStill)
    {
        withPetals = image.createCopy();
        juce::Graphics ig (withPetals);
        ig.addTransform (juce::AffineTransform::scale (scale));
        paintFlowerPetals (ig, f);
        if (withPanels)
            paintLivePanels (ig, f);
        petalsKey = key;
        petalsGeneration = generation;
        held = true;
    }
    ui::drawScaledImage (g, held ? withPetals : image, scale);
    return held;
}

void Backdrop::prepare (juce::Graphics& g, const PaintFrame& f)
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
        paintLayer (ig, f, Layer::backdrop);
        size = newSize;
        box = f.learnProfileBox;
        scale = pixelScale;
        ++generation;
    }
}
} // namespace solmere::eq
