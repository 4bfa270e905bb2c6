/*
 * Renders the master editor's look-and-feel and symbol-button painting into images and checks
 * colours at chosen pixels against the palette. snapshot paints a component over the paper
 * background, near compares RGB within a tolerance, and anyPixel searches a whole image. The last
 * test drives one SymbolButtonPicture through a sequence of looks, sizes and scales. It checks
 * that the picture rebuilds its kept paths exactly when something changed and paints the same
 * pixels as paintSymbolButton.
 */
#include "core/ui/EditorPalette.h"
#include "master/editor/EditorLookAndFeel.h"
#include "master/editor/SymbolPainting.h"

#include <gtest/gtest.h>

using namespace solmere::master;

using namespace solmere::palette;

namespace
{
/** True when two colours differ by at most `tolerance` in every channel. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    // Alpha is not compared; the images here are RGB, so only the colour channels matter.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Image snapshot (juce::Component& component)
{
    // Filling with paper first makes any area the component leaves unpainted read as the editor
    // background.
    juce::Image image (juce::Image::RGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (paper);
    // Passing true ignores the component's own alpha level, so the paint is not faded.
    component.paintEntireComponent (g, true);
    return image;
}

// Returns at the first match, so a miss scans every pixel.
bool anyPixel (const juce::Image& image, std::function<bool (juce::Colour)> test)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
                return true;
    return false;
}
} // namespace

TEST (MasterLookAndFeel, SectionSwitchSlidesItsKnobAndLightsItInTheSectionColour)
{
    EditorLookAndFeel lookAndFeel;
    juce::ToggleButton toggle ("MAXIMIZER");
    toggle.setLookAndFeel (&lookAndFeel);
    // The property selects the section-switch drawing, and the tick colour is the section colour
    // it lights in.
    toggle.getProperties().set (EditorLookAndFeel::sectionSwitchProperty, true);
    toggle.setColour (juce::ToggleButton::tickColourId, orange);
    toggle.setSize (220, 26); // u = 1

    toggle.setToggleState (true, juce::dontSendNotification);
    auto on = snapshot (toggle);
    // The lit switch shows orange at x 30; when off, x 10 shows the line colour and x 30 is no
    // longer orange, which is how the knob's slide is observed.
    EXPECT_TRUE (near (on.getPixelAt (30, 13), orange)) << on.getPixelAt (30, 13).toDisplayString (false);

    toggle.setToggleState (false, juce::dontSendNotification);
    auto off = snapshot (toggle);
    EXPECT_TRUE (near (off.getPixelAt (10, 13), paperLine)) << off.getPixelAt (10, 13).toDisplayString (false);
    EXPECT_FALSE (near (off.getPixelAt (30, 13), orange));
    // Detaching before the locals are destroyed leaves the toggle holding no pointer to the
    // look-and-feel.
    toggle.setLookAndFeel (nullptr);
}

TEST (MasterLookAndFeel, PlainToggleFillsItsBoxWithMintWhenOn)
{
    EditorLookAndFeel lookAndFeel;
    juce::ToggleButton toggle ("GAIN MATCH");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setSize (174, 38); // u = 1
    toggle.setToggleState (true, juce::dontSendNotification);
    // At this size (17, 25) falls inside the tick box: mint when on, paper when off.
    EXPECT_TRUE (near (snapshot (toggle).getPixelAt (17, 25), mint));
    toggle.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (near (snapshot (toggle).getPixelAt (17, 25), paper));
    toggle.setLookAndFeel (nullptr);
}

TEST (SymbolButtonPainting, LitModeButtonsFillMintAndLocksTurnOrange)
{
    const auto paint = [] (solmere::master::SymbolButtonLook look)
    {
        juce::Image image (juce::Image::RGB, 70, 70, true);
        juce::Graphics g (image);
        // Navy is the backdrop the expected blends below are computed against.
        g.fillAll (navy);
        solmere::master::paintSymbolButton (g, { 0, 0, 70, 70 }, look);
        return image;
    };
    // Inside the circle, clear of the icon: mint at 0.28 over the stage when lit.
    const auto lit = paint ({ (int) solmere::master::ButtonSymbol::learn, true });
    EXPECT_TRUE (near (lit.getPixelAt (35, 60), navy.interpolatedWith (mint, 0.28f), 4)) << lit.getPixelAt (35, 60).toDisplayString (false);
    const auto unlit = paint ({ (int) solmere::master::ButtonSymbol::learn, false });
    EXPECT_TRUE (near (unlit.getPixelAt (35, 60), navy.interpolatedWith (paper, 0.06f), 4));

    // Orange at 0.96 over navy with a wide tolerance of 20 also catches antialiased lock pixels;
    // the lit lock must contain some and the unlit lock none.
    const auto isOrange = [] (juce::Colour c) { return near (c, navy.interpolatedWith (orange, 0.96f), 20); };
    EXPECT_TRUE (anyPixel (paint ({ (int) solmere::master::ButtonSymbol::sectionLock, true }), isOrange));
    EXPECT_FALSE (anyPixel (paint ({ (int) solmere::master::ButtonSymbol::sectionLock, false }), isOrange));
}

TEST (SymbolButtonPainting, ThePicturesPathsDrawExactlyWhatPaintingDrawsAndFollowTheLook)
{
    // One button's kept paths through a run of looks, sizes and pixel scales: every paint must
    // equal painting the icon straight, pixel for pixel, and a changed look, size or scale must
    // make the paths again (an unchanged one must not).
    struct Step
    {
        const char* name;
        SymbolButtonLook look;
        juce::Rectangle<float> bounds;
        float scale;
        bool madeAgain;
    };
    const auto learn = (int) ButtonSymbol::learn, lock = (int) ButtonSymbol::sectionLock, undo = (int) ButtonSymbol::undo;
    // madeAgain says whether this step must rebuild the paths: repeating the previous step
    // unchanged must not, while a change of symbol, lit, hover, pressed or focus state, bounds or
    // scale must.
    const Step steps[] {
        { "learn", { learn }, { 0, 0, 70, 70 }, 1.0f, true },
        { "learn again", { learn }, { 0, 0, 70, 70 }, 1.0f, false },
        { "learn lit", { learn, true }, { 0, 0, 70, 70 }, 1.0f, true },
        { "under the mouse", { learn, true, true }, { 0, 0, 70, 70 }, 1.0f, true },
        { "pressed", { learn, true, true, true }, { 0, 0, 70, 70 }, 1.0f, true },
        { "focus ring", { learn, true, false, false, true }, { 0, 0, 70, 70 }, 1.0f, true },
        { "larger", { learn, true, false, false, true }, { 0, 0, 88, 88 }, 1.0f, true },
        { "twice the pixels", { learn, true, false, false, true }, { 0, 0, 88, 88 }, 2.0f, true },
        { "another symbol", { undo, false, false, false, false, true }, { 0, 0, 40, 40 }, 1.0f, true },
        { "a lock", { lock }, { 0, 0, 40, 40 }, 1.0f, true },
        { "locked", { lock, true }, { 0, 0, 40, 40 }, 1.0f, true },
        { "locked again", { lock, true }, { 0, 0, 40, 40 }, 1.0f, false },
    };
    // One picture is shared by all steps, so each step is compared with the state the previous
    // step left.
    SymbolButtonPicture picture;
    for (const auto& step : steps)
    {
        const auto paint = [&] (bool kept)
        {
            juce::Image image (juce::Image::RGB, 200, 200, true);
            juce::Graphics g (image);
            g.fillAll (navy);
            // The scale is applied before painting, so the kept and the direct paint both see the
            // same pixel scale.
            g.addTransform (juce::AffineTransform::scale (step.scale));
            if (kept)
                picture.paint (g, step.bounds, step.look);
            else
                paintSymbolButton (g, step.bounds, step.look);
            return image;
        };
        // made() counts path builds; comparing it across one paint shows whether this step
        // rebuilt.
        const int before = picture.made();
        const auto kept = paint (true);
        EXPECT_EQ (picture.made() > before, step.madeAgain) << step.name;
        // The same look painted directly, without kept paths, as the reference.
        const auto straight = paint (false);
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                differing += kept.getPixelAt (x, y) == straight.getPixelAt (x, y) ? 0 : 1;
        // Exact pixel equality is required, not a tolerance: the kept paths must render
        // identically.
        EXPECT_EQ (differing, 0) << step.name;
    }
}
