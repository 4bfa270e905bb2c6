#include "core/ui/StillLayer.h"

namespace solmere::ui
{
namespace
{
bool sameTransform (const juce::AffineTransform& a, const juce::AffineTransform& b) noexcept
{
    return a.mat00 == b.mat00 && a.mat01 == b.mat01 && a.mat02 == b.mat02 && a.mat10 == b.mat10 && a.mat11 == b.mat11
        && a.mat12 == b.mat12;
}
} // namespace

void StillLayer::reset()
{
    image = {};
    imageKey.clear();
    previousKey.clear();
    hasPrevious = copiedLast = false;
}

void StillLayer::draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::AffineTransform& toDevice, const Key& key,
                       const std::function<void (juce::Graphics&)>& drawing)
{
    const bool cached = image.isValid() && key == imageKey && sameTransform (toDevice, imageTransform);
    const bool stoodStill = hasPrevious && key == previousKey && sameTransform (toDevice, previousTransform);
    previousKey = key;
    previousTransform = toDevice;
    hasPrevious = true;
    copiedLast = cached || stoodStill;

    if (! cached && ! stoodStill)
    {
        drawing (g);
        return;
    }

    if (! cached)
    {
        // Whole device pixels around the area, with a pixel to spare for antialiasing.
        imageArea = area.transformedBy (toDevice).getSmallestIntegerContainer().expanded (1);
        if (imageArea.isEmpty())
        {
            copiedLast = false;
            return;
        }
        image = juce::Image (juce::Image::ARGB, imageArea.getWidth(), imageArea.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics ig (image);
        ig.addTransform (toDevice.translated ((float) -imageArea.getX(), (float) -imageArea.getY()));
        drawing (ig);
        imageKey = key;
        imageTransform = toDevice;
    }

    // The context's own scale and the inverse below cancel to within float error, so the framework
    // copies the image straight onto whole pixels instead of resampling it. The copy takes the
    // current colour's opacity: it must be opaque.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::translation ((float) imageArea.getX(), (float) imageArea.getY())
                                       .followedBy (toDevice.inverted()));
}
} // namespace solmere::ui
