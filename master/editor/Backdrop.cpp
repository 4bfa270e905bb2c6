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

juce::Rectangle<int> Backdrop::stageArea() const
{
    const float sx = (float) imageWidth / masterDesignWidth * scale, sy = (float) imageHeight / masterDesignHeight * scale;
    const auto reach = compassReach();
    return juce::Rectangle<float> (reach.getX() * sx, reach.getY() * sy, reach.getWidth() * sx, reach.getHeight() * sy)
        .getSmallestIntegerContainer()
        .getIntersection (image.getBounds());
}

bool Backdrop::drawWithUnderlay (juce::Graphics& g, int width, int height, const DisplayState& state,
                                       const PaintReadings& readings, PaintCaches& caches, bool withPanels)
{
    caches.panelsInBackdrop = caches.ringsInBackdrop = false;
    if (width <= 0 || height <= 0)
        return false;
    prepare (g, width, height, state, readings);
    const auto toImage = [this] (juce::Graphics& ig, juce::Point<int> origin)
    { ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) -origin.x, (float) -origin.y)); };

    // The panels over the whole backdrop. They lie outside the compass's rectangle, so the
    // underlay's copy goes over either.
    auto panelKey = withPanels ? livePanelKey (state, readings) : std::vector<float>();
    panelKey.push_back ((float) generation);
    bool panelsHeld = false;
    if (withPanels)
    {
        panelsHeld = panels.holds (panelKey);
        if (! panelsHeld && panels.stoodStill (panelKey))
        {
            // The same operations on the same pixels as drawing them over the copied backdrop.
            panels.image = image.createCopy();
            juce::Graphics ig (panels.image);
            toImage (ig, {});
            paintLivePanels (ig, width, height, state, readings);
            panels.key = panelKey;
            panelsHeld = true;
        }
        panels.remember (panelKey);
    }
    caches.panelsInBackdrop = panelsHeld;

    // The underlay, then the rings over it, in the compass's rectangle: the rings step every few
    // ticks and are drawn over a copy of the underlay's image, which the music changes more slowly.
    // Both are drawn into their images as soon as they change: drawing them there costs what
    // drawing them straight does, and the next ticks copy them.
    const auto area = stageArea();
    {
        // The compass's copy covers its rectangle: the backdrop's goes round it.
        const juce::Graphics::ScopedSaveState saved (g);
        if (! area.isEmpty())
            g.excludeClipRegion (juce::Rectangle<float> (area.toFloat() / scale).getSmallestIntegerContainer().reduced (1));
        ui::drawScaledImage (g, panelsHeld ? panels.image : image, scale);
    }
    if (area.isEmpty())
        return false;
    auto underlayKey = compassUnderlayKey (state);
    underlayKey.push_back ((float) generation);
    auto ringKey = underlayKey;
    ringKey.push_back ((float) state.shownRingPhase);

    if (! underlay.holds (underlayKey))
    {
        underlay.image = image.getClippedImage (area).createCopy();
        juce::Graphics ig (underlay.image);
        toImage (ig, area.getPosition());
        paintCompassUnderlay (ig, width, height, state, readings, &caches);
        underlay.key = underlayKey;
    }
    // The rings' key holds the underlay's, so a new underlay always draws them again.
    if (! rings.holds (ringKey))
    {
        rings.image = underlay.image.createCopy();
        juce::Graphics ig (rings.image);
        toImage (ig, area.getPosition());
        paintCompassRings (ig, width, height, state, &caches);
        rings.key = ringKey;
    }
    ui::drawScaledImageAt (g, rings.image, area.getPosition(), scale);
    caches.ringsInBackdrop = true;
    return true;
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
