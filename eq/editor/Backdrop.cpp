#include "eq/editor/Backdrop.h"

#include "core/ui/StillLayer.h"

namespace solmere::eq
{
void Backdrop::draw (juce::Graphics& g, const PaintFrame& f)
{
    prepare (g, f);
    ui::drawScaledImage (g, image, scale);
}

void Backdrop::drawWithPetals (juce::Graphics& g, PaintFrame& f, bool withPanels)
{
    f.petalsInBackdrop = f.ringsInBackdrop = f.panelsInBackdrop = false;
    prepare (g, f);
    const auto toImage = [this] (juce::Graphics& ig, juce::Point<int> origin)
    { ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) -origin.x, (float) -origin.y)); };

    // The panels over the whole backdrop. They lie outside the flower's card, so the petals' copy
    // goes over either.
    if (withPanels)
    {
        auto key = livePanelKey (f);
        key.push_back ((float) generation);
        f.panelsInBackdrop = panels.holds (key);
        if (! f.panelsInBackdrop && panels.stoodStill (key))
        {
            // The same operations on the same pixels as drawing them over the copied backdrop.
            panels.image = image.createCopy();
            juce::Graphics ig (panels.image);
            toImage (ig, {});
            paintLivePanels (ig, f);
            panels.key = key;
            f.panelsInBackdrop = true;
        }
        panels.remember (key);
    }

    // The petals, then the rings over them, in the flower's card: drawn into their images as soon
    // as they change (what drawing them straight would cost), copied on the ticks after.
    const auto card = f.layout.flowerArea();
    const auto area = juce::Rectangle<float> (card.getX() * scale, card.getY() * scale, card.getWidth() * scale, card.getHeight() * scale)
                          .getSmallestIntegerContainer()
                          .getIntersection (image.getBounds());
    {
        // The card's copy covers its rectangle: the backdrop's goes round it.
        const juce::Graphics::ScopedSaveState saved (g);
        if (! area.isEmpty())
            g.excludeClipRegion (juce::Rectangle<float> (area.toFloat() / scale).getSmallestIntegerContainer().reduced (1));
        ui::drawScaledImage (g, f.panelsInBackdrop ? panels.image : image, scale);
    }
    if (area.isEmpty())
        return;
    std::vector<float> petalKey { flowerPetalsStep (f.display.activity), (float) generation };
    auto ringKey = petalKey;
    ringKey.push_back ((float) f.display.shownRingPhase);
    if (! petals.holds (petalKey))
    {
        petals.image = image.getClippedImage (area).createCopy();
        juce::Graphics ig (petals.image);
        toImage (ig, area.getPosition());
        paintFlowerPetals (ig, f);
        petals.key = petalKey;
    }
    if (! rings.holds (ringKey))
    {
        rings.image = petals.image.createCopy();
        juce::Graphics ig (rings.image);
        toImage (ig, area.getPosition());
        paintFlowerRings (ig, f);
        rings.key = ringKey;
    }
    ui::drawScaledImageAt (g, rings.image, area.getPosition(), scale);
    f.petalsInBackdrop = f.ringsInBackdrop = true;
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
