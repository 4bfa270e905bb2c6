#include "master/editor/Backdrop.h"

#include "core/ui/StillLayer.h"

namespace solmere::master
{
void Backdrop::draw (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings)
{
    if (width <= 0 || height <= 0)
        return;
    prepare (g, width, height, state, readings);
    ui::drawScaledImage (g, image, scale);
}

bool Backdrop::drawWithUnderlay (juce::Graphics& g, int width, int height, const DisplayState& state,
                                       const PaintReadings& readings, PaintCaches& caches, bool withPanels)
{
    caches.panelsInBackdrop = false;
    if (width <= 0 || height <= 0)
        return false;
    prepare (g, width, height, state, readings);

    auto key = compassUnderlayKey (state);
    if (withPanels)
    {
        const auto panels = livePanelKey (state, readings);
        key.insert (key.end(), panels.begin(), panels.end());
    }
    bool held = withUnderlay.isValid() && underlayGeneration == generation && underlayHasPanels == withPanels && key == underlayKey;
    const bool stoodStill = hasPreviousKey && key == previousKey;
    previousKey = key;
    hasPreviousKey = true;
    if (! held && stoodStill)
    {
        // The same operations on the same pixels as drawing these over the copied backdrop.
        withUnderlay = image.createCopy();
        juce::Graphics ig (withUnderlay);
        ig.addTransform (juce::AffineTransform::scale (scale));
        paintCompassUnderlay (ig, width, height, state, readings, &caches);
        if (withPanels)
            paintLivePanels (ig, width, height, state, readings);
        underlayKey = key;
        underlayGeneration = generation;
        underlayHasPanels = withPanels;
        held = true;
    }
    ui::drawScaledImage (g, held ? withUnderlay : image, scale);
    caches.panelsInBackdrop = held && withPanels;
    return held;
}

void Backdrop::prepare (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings)
{
    // Drawn at the target's own pixel density, so a high-resolution screen gets a sharp copy.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! image.isValid() || width != imageWidth || height != imageHeight || pixelScale != scale)
    {
        // Opaque: the backdrop starts with full fills, so the copy needs no blending.
        image = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) width * pixelScale)),
                             juce::jmax (1, juce::roundToInt ((float) height * pixelScale)), false, juce::SoftwareImageType());
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (pixelScale));
        paintLayer (ig, width, height, state, readings, Layer::backdrop);
        imageWidth = width;
        imageHeight = height;
        scale = pixelScale;
        ++generation;
    }
}

juce::Array<juce::Rectangle<float>> RepaintRegions::update (const Values& values)
{
    juce::Array<juce::Rectangle<float>> areas;
    if (! known)
    {
        areas.add ({ 0.0f, 0.0f, 1680.0f, 945.0f });
    }
    else
    {
        for (const auto& part : movingParts())
            areas.add (part);
        if (values.compassOuter != last.compassOuter)
            areas.add (compassReach());
        if (values.response != last.response)
            areas.add (responseBand());
        if (values.strands != last.strands)
            areas.add (learnStrands());
        if (values.learnRing != last.learnRing)
            areas.add (learnRing());
        if (values.header != last.header)
            areas.add ({ 760.0f, 6.0f, 130.0f, 56.0f });
        if (values.meters != last.meters)
        {
            areas.add ({ 26.0f, 89.0f, 132.0f, 486.0f });
            areas.add ({ 1522.0f, 89.0f, 132.0f, 486.0f });
        }
        if (values.panel != last.panel)
            areas.add ({ 0.0f, 614.0f, 1680.0f, 331.0f });
    }
    last = values;
    known = true;
    return areas;
}
} // namespace solmere::master
