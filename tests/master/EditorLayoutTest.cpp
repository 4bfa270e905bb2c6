// The window keeps its 16:9 design canvas at every size: each control sits at its design
// rectangle scaled by width / 1680 and height / 945, rounded to whole pixels.
#include "EditorHarness.h"

#include "master/editor/EditorLayout.h"

#include <cmath>

using namespace solmere::master;

using namespace solmere::test;

namespace
{
// A control's component name and its rectangle on the 1680 × 945 design canvas. Doubles keep the
// band gains' fractional x until scaling.
struct Placed
{
    const char* name;
    double x, y, w, h;
};

// The design rectangles, from the layout table (band gains at (374 + 790 p) / 7, p the display position).
const Placed designTable[] {
    { "A", 1007, 18, 46, 34 },
    { "B", 1053, 18, 46, 34 },
    { "Undo", 1121, 17, 36, 36 },
    { "GAIN MATCH", 1180, 16, 174, 38 },
    { "DELTA", 0, 0, 0, 0 },
    { "CHECK", 1368, 16, 86, 38 },
    { "BYPASS", 1470, 16, 110, 38 },
    { "Settings", 1618, 15, 40, 40 },
    { "Dynamic Profile", 620, 16, 132, 36 },
    { "Tonal balance score", 780, 9, 110, 50 },
    { "Follow", 247, 153, 70, 70 },
    { "Learn", 247, 298, 70, 70 },
    { "Hold", 247, 443, 70, 70 },
    { "EQ", 31, 618, 130, 26 },
    { "COMP", 844, 618, 205, 26 },
    { "STEREO", 1134, 618, 180, 26 },
    { "MAX", 1360, 618, 220, 26 },
    { "WEIGHT gain", 374.0 / 7, 728, 74, 74 },
    { "PUNCH gain", 1164.0 / 7, 728, 74, 74 },
    { "BODY gain", 1954.0 / 7, 728, 74, 74 },
    { "CLARITY gain", 392, 728, 74, 74 },
    { "DEFINITION gain", 3534.0 / 7, 728, 74, 74 },
    { "PRESENCE gain", 4324.0 / 7, 728, 74, 74 },
    { "AIR gain", 5114.0 / 7, 728, 74, 74 },
    { "WEIGHT frequency", 374.0 / 7 - 4, 826, 82, 24 },
    { "CLARITY frequency", 392 - 4, 826, 82, 24 },
    { "AIR frequency", 5114.0 / 7 - 4, 826, 82, 24 },
    { "Compressor Glue", 838, 729, 72, 72 },
    { "Compressor Speed", 920, 729, 72, 72 },
    { "Compressor Mix", 1002, 729, 72, 72 },
    { "Stereo Width", 1179, 724, 82, 82 },
    { "Maximizer Lift", 1381, 724, 82, 82 },
    { "True-Peak Ceiling", 1493, 724, 82, 82 },
    { "Low Cut", 130, 912, 160, 22 },
    { "High Cut", 1310, 912, 160, 22 },
    { "Loudness Target", 1230, 116, 205, 34 },
    { "Oversampling", 1230, 158, 205, 34 },
    { "TRUE PEAK", 1230, 200, 205, 34 },
    { "RESET METER", 1230, 242, 205, 34 },
};

// Searches direct children only and returns the first exact name match, or null; nested components
// are not found.
juce::Component* child (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

// Rounds halves away from zero. For example, the WEIGHT gain x is 374 / 7 ≈ 53.43, times 0.762 ≈
// 40.71, which becomes 41.
int nearest (double v) { return (int) std::lround (v); }
} // namespace

using EditorLayout = EditorTest;

TEST_F (EditorLayout, StartsAt1280By720WithSixteenByNineLimits)
{
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 720);
    EXPECT_TRUE (editor->isResizable());
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1120);
    EXPECT_EQ (limits->getMinimumHeight(), 630);
    EXPECT_EQ (limits->getMaximumWidth(), 1920);
    EXPECT_EQ (limits->getMaximumHeight(), 1080);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 16.0 / 9.0);

    // What a host's or the corner's resize request turns into.
    struct Request
    {
        int w, h;
    };
    // Sizes that are too wide, too square or too short. checkBounds is told the bottom and right
    // edges are being stretched, as when dragging the corner, and is given an empty screen-limits
    // rectangle.
    for (const auto r : { Request { 2400, 1000 }, Request { 900, 900 }, Request { 1500, 700 } })
    {
        juce::Rectangle<int> bounds (0, 0, r.w, r.h);
        limits->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_GE (bounds.getWidth(), 1120);
        EXPECT_LE (bounds.getWidth(), 1920);
        // The 0.01 tolerance leaves room for the whole-pixel rounding of height after the width is
        // fixed.
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 16.0 / 9.0, 0.01) << r.w << " x " << r.h;
    }
}

TEST_F (EditorLayout, EveryControlSitsAtItsScaledDesignRectangle)
{
    // The opening size plus the smallest and largest sizes the constrainer allows.
    for (const auto size : { juce::Point<int> (1280, 720), juce::Point<int> (1920, 1080), juce::Point<int> (1120, 630) })
    {
        editor->setSize (size.x, size.y);
        // At 16:9 sizes both ratios agree, for example 1280 / 1680 = 720 / 945 ≈ 0.762.
        const double sx = size.x / 1680.0, sy = size.y / 945.0;
        for (const auto& p : designTable)
        {
            SCOPED_TRACE (juce::String (p.name) + " at " + juce::String (size.x));
            auto* c = child (*editor, p.name);
            ASSERT_NE (c, nullptr);
            // Each field is scaled and rounded on its own, so the width is not right minus left.
            // GAIN MATCH at 1280 gives x 1180 × 0.762 ≈ 899 and width 174 × 0.762 ≈ 132.6, which
            // becomes 133.
            EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (nearest (p.x * sx), nearest (p.y * sy), nearest (p.w * sx), nearest (p.h * sy)));
        }
    }
}

TEST_F (EditorLayout, LocksFollowTheirSwitchText)
{
    // The formula on its own: a 26-pixel switch at x 31 whose text is 30.4 wide.
    EXPECT_EQ (solmere::master::lockBounds ({ 31, 618, 130, 26 }, 30.4f),
               juce::Rectangle<int> (31 + 30 + 48 - 9 + 12, 618, 26, 26));
    // A switch under 5 pixels high has no inset term: round(0.5 h) only.
    EXPECT_EQ (solmere::master::lockBounds ({ 0, 0, 40, 4 }, 10.0f).getX(), 10 + 7 - 2 + 12);

    // Each section switch's name paired with the name of the lock that must sit beside its text.
    const char* const pairs[][2] { { "EQ", "EQ Lock" }, { "COMP", "Compressor Lock" }, { "STEREO", "Stereo Lock" }, { "MAX", "Maximizer Lock" } };
    for (const auto size : { juce::Point<int> (1280, 720), juce::Point<int> (1920, 1080) })
    {
        editor->setSize (size.x, size.y);
        for (const auto& pair : pairs)
        {
            SCOPED_TRACE (pair[1]);
            auto* toggle = dynamic_cast<juce::Button*> (child (*editor, pair[0]));
            auto* lock = child (*editor, pair[1]);
            ASSERT_TRUE (toggle != nullptr && lock != nullptr);
            const auto s = toggle->getBounds();
            // Measures the live button text in the font the switch uses at its current height, the
            // same input lockBounds takes.
            const float textWidth = solmere::master::sectionSwitchFont ((float) s.getHeight()).getStringWidthFloat (toggle->getButtonText());
            EXPECT_EQ (lock->getBounds(), solmere::master::lockBounds (s, textWidth));
            EXPECT_EQ (lock->getHeight(), s.getHeight());
            EXPECT_EQ (lock->getY(), s.getY());
            // Right of the text, and still inside the section.
            EXPECT_GT (lock->getX(), s.getX() + s.getHeight() / 26.0 * 48 + (double) textWidth - s.getHeight());
            // Allows the lock to overhang the switch's right edge by less than one switch height.
            EXPECT_LT (lock->getRight(), s.getRight() + s.getHeight());
        }
    }
}

TEST_F (EditorLayout, EveryProfileNameIsWholeInItsBoxAtEverySize)
{
    // Each item's width in the font the box's label uses, against the room inside the label: no
    // name may be cut short or squeezed, from the smallest window to the largest.
    auto& box = control<juce::ComboBox> ("Dynamic Profile");
    for (const auto size : { juce::Point<int> (1120, 630), juce::Point<int> (1280, 720), juce::Point<int> (1920, 1080) })
    {
        editor->setSize (size.x, size.y);
        // The combo box's first child is taken as its text label; any other type gives null and
        // fails here.
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        const auto font = label->getFont();
        // The width left for text once the label's border is removed from its local bounds.
        const float room = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
        EXPECT_GE (font.getHeight(), 9.0f) << size.x;
        // Exactly eight profiles are expected, so an added or removed profile fails here.
        ASSERT_EQ (box.getNumItems(), 8);
        for (int i = 0; i < box.getNumItems(); ++i)
            EXPECT_LE (font.getStringWidthFloat (box.getItemText (i)), room) << box.getItemText (i) << " at " << size.x;
        // A minimum horizontal scale of 1 stops the label from compressing text to fit, so the
        // width check above is the only way a name could fit.
        EXPECT_EQ (label->getMinimumHorizontalScale(), 1.0f); // whole, never squeezed to fit
    }
}
