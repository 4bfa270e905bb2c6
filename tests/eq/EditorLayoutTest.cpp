// The window's pixel layout, worked out by hand from the layout rules at three sizes.
#include "eq/editor/Layout.h"

#include <gtest/gtest.h>

using solmere::eq::Layout;

namespace
{
// One window size together with the layout values worked out by hand for it.
struct LayoutCase
{
    float width, height;
    float content, flowerWidth, flowerHeight, centreX, centreY, radius;
    float modeGap, modeSize, modeTop, columnWidth, rowTop;
};

// 1150 x 750 start size, 1840 x 1200 largest, and one between (1380 x 900).
const LayoutCase layoutCases[] {
    { 1150, 750, 1100, 832, 363, 575, 263.5f, 157.905f, 30, 56, 110.5f, 148.5714f, 465 },
    { 1840, 1200, 1790, 1522, 813, 920, 488.5f, 353.655f, 30, 56, 335.5f, 247.1429f, 915 },
    // B = 821, U = 533, Fh = 513, s = 493, e = 30 (clamped), f = min((493 - 60) / 3 - 26, 56) = 56, y0 = 92 + 246.5 - 153
    { 1380, 900, 1330, 1062, 513, 690, 338.5f, 223.155f, 30, 56, 185.5f, 181.4286f, 615 },
};

// Runs once per entry of layoutCases, through the instantiation at the end of the file.
class LayoutAtSize : public testing::TestWithParam<LayoutCase> {};
} // namespace

TEST_P (LayoutAtSize, MatchesThePixelRules)
{
    const auto& c = GetParam();
    const Layout l (c.width, c.height);
    // Exact comparisons for values that come out whole or half-pixel; a 1e-3 tolerance for derived
    // ones such as the radius and the column width.
    EXPECT_FLOAT_EQ (l.content, c.content);
    EXPECT_FLOAT_EQ (l.flowerWidth, c.flowerWidth);
    EXPECT_FLOAT_EQ (l.flowerHeight, c.flowerHeight);
    EXPECT_NEAR (l.flowerCentre().x, c.centreX, 1e-3);
    EXPECT_NEAR (l.flowerCentre().y, c.centreY, 1e-3);
    EXPECT_NEAR (l.flowerRadius(), c.radius, 1e-3);
    EXPECT_FLOAT_EQ (l.modeGap, c.modeGap);
    EXPECT_FLOAT_EQ (l.modeSize, c.modeSize);
    EXPECT_FLOAT_EQ (l.modeTop, c.modeTop);
    EXPECT_NEAR (l.columnWidth, c.columnWidth, 1e-3);
    EXPECT_FLOAT_EQ (l.rowTop, c.rowTop);

    // Follow, Learn, Hold from the top, 26 px of caption under each square.
    const float step = c.modeGap + c.modeSize + 26.0f;
    // The squares are centred on x = 218, in the order symbol 1, 0, 2 from the top. At 1150 x 750
    // the step is 30 + 56 + 26 = 112, which puts the squares at y = 110.5, 222.5 and 334.5.
    EXPECT_EQ (l.symbolButtonBounds (1), juce::Rectangle<float> (218 - c.modeSize / 2, c.modeTop, c.modeSize, c.modeSize));
    EXPECT_EQ (l.symbolButtonBounds (0), juce::Rectangle<float> (218 - c.modeSize / 2, c.modeTop + step, c.modeSize, c.modeSize));
    EXPECT_EQ (l.symbolButtonBounds (2), juce::Rectangle<float> (218 - c.modeSize / 2, c.modeTop + 2 * step, c.modeSize, c.modeSize));
    // Only symbols 0 to 2 have a square; index 3 gives an empty rectangle.
    EXPECT_TRUE (l.symbolButtonBounds (3).isEmpty());

    for (int p = 0; p < 7; ++p)
    {
        // Seven columns start at x = 25 with 10 px between them. At 1150 wide, column 0 is centred
        // at 25 + 148.5714 / 2 = 99.29, so its gain knob starts at 71.29.
        const float x = 25 + (float) p * (c.columnWidth + 10) + c.columnWidth / 2;
        const auto gain = l.utilityControlBounds (p);
        // Indices 0 to 6 are the gain knobs and 7 to 13 the frequency controls of the same
        // columns.
        const auto frequency = l.utilityControlBounds (7 + p);
        EXPECT_NEAR (gain.getX(), x - 28, 1e-3) << p;
        EXPECT_FLOAT_EQ (gain.getY(), c.rowTop + 74);
        EXPECT_FLOAT_EQ (gain.getWidth(), 56);
        EXPECT_NEAR (frequency.getX(), x - 19, 1e-3) << p;
        EXPECT_FLOAT_EQ (frequency.getY(), c.rowTop + 176);
        EXPECT_FLOAT_EQ (frequency.getHeight(), 38);
    }
    EXPECT_EQ (l.utilityControlBounds (14), juce::Rectangle<float> (132, c.height - 47, 150, 28));
    // Control 15 is anchored to the right and bottom edges: at 1150 x 750 it sits at (873, 703).
    EXPECT_EQ (l.utilityControlBounds (15), juce::Rectangle<float> (c.width - 277, c.height - 47, 150, 28));
    // Indices past 15 and negative indices give an empty rectangle.
    EXPECT_TRUE (l.utilityControlBounds (16).isEmpty());
    EXPECT_TRUE (l.utilityControlBounds (-1).isEmpty());
    EXPECT_EQ (l.learnProfileBoxBounds(), juce::Rectangle<float> (c.width - 270, 24, 226, 32));

    // The response keeps 18 px clear of the mode buttons and spans at most 1.72 R each side.
    const float half = l.responseHalfWidth();
    // At 1150 x 750, 1.72 R = 271.6 and 575 - 271.6 = 303.4, which clears 218 + 28 + 18 = 264, so
    // here it is the radius that limits the width.
    EXPECT_LE (half, 1.72f * c.radius + 1e-3f);
    EXPECT_GE (c.centreX - half, 218 + c.modeSize / 2 + 18 - 1e-3f);
}

INSTANTIATE_TEST_SUITE_P (EqEditor, LayoutAtSize, testing::ValuesIn (layoutCases));

TEST (EqEditorLayout, HitTestingGrowsEachControlBySixPixels)
{
    // The knob's own bounds grown by six pixels: 4 px outside the knob still hits it, while 7 px
    // outside misses.
    const Layout l (1150, 750);
    const auto knob = l.utilityControlBounds (3);
    EXPECT_EQ (l.utilityControlAt ({ knob.getX() - 4, knob.getCentreY() }), 3);
    EXPECT_EQ (l.utilityControlAt ({ knob.getX() - 7, knob.getCentreY() }), -1);
    EXPECT_EQ (l.utilityControlAt ({ knob.getCentreX(), knob.getBottom() + 5 }), 3);
    const auto highCut = l.utilityControlBounds (15);
    EXPECT_EQ (l.utilityControlAt (highCut.getCentre()), 15);
    // The flower's centre lies outside every control, so it gives -1.
    EXPECT_EQ (l.utilityControlAt (l.flowerCentre()), -1);
}
