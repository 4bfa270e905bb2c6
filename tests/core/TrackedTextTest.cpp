#include "core/ui/TrackedText.h"

#include <gtest/gtest.h>

using namespace solmere::ui;

namespace
{
/** Rows and columns that hold any ink. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 64)
            {
                left = std::min (left, x); right = std::max (right, x);
                top = std::min (top, y); bottom = std::max (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

TEST (TrackedText, NeverDrawsBelowNineScreenPixels)
{
    // A window at a third of the design width: a size-6 text would be 2 pixels tall without the floor.
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.0f / 3.0f));
        drawTrackedText (g, "HIH", { 0, 0, 600, 180 }, 6.0f, juce::Colours::black, 0.1f, juce::Justification::centred, 1.0f / 3.0f);
    }
    // Capitals of a 9-pixel font stand about 6 pixels tall.
    EXPECT_GE (inkBounds (image).getHeight(), 5);
}

TEST (OrivaneText, SpacesCharactersAndBarsTheFifthLetter)
{
    juce::Image image (juce::Image::ARGB, 400, 60, true);
    juce::Array<float> edges;
    {
        juce::Graphics g (image);
        g.setFont (juce::Font (24.0f));
        g.setColour (juce::Colours::black);
        edges = drawSpacedText (g, "ORIVANE", { 10, 10, 380, 40 }, juce::Justification::horizontallyCentred, 5.0f);
    }
    ASSERT_EQ (edges.size(), 8);
    // Centred: as much room left of the first letter as right of the last.
    EXPECT_NEAR (edges[0] - 10.0f, 390.0f - edges[7], 0.5f);

    juce::Image marked (juce::Image::ARGB, 400, 60, true);
    {
        juce::Graphics g (marked);
        g.setFont (juce::Font (24.0f));
        g.setColour (juce::Colours::black);
        drawOrivaneText (g, {}, { 10, 10, 380, 40 }, juce::Justification::horizontallyCentred, 5.0f);
    }
    // The bar sits above the letters, over the "A" only.
    const int letterTop = inkBounds (image).getY();
    const int barX = juce::roundToInt ((edges[4] + edges[5] - 5.0f) * 0.5f);
    bool barAboveA = false, barAboveV = false;
    for (int y = 0; y < letterTop; ++y)
    {
        barAboveA = barAboveA || marked.getPixelAt (barX, y).getAlpha() > 64;
        barAboveV = barAboveV || marked.getPixelAt (juce::roundToInt ((edges[3] + edges[4]) * 0.5f), y).getAlpha() > 64;
    }
    EXPECT_TRUE (barAboveA);
    EXPECT_FALSE (barAboveV);
}
