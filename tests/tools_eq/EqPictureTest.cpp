// `solmere-render eq ... --picture FILE`: the EQ window as it looks at the end of the render.
#include "EqRendererTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

using namespace solmere::render;
using namespace solmere::render::test;

// After a 10 s auto-source demo, the picture must be a valid image of 1150 × 750 pixels.
TEST (EqPicture, WritesTheWindowAtItsStartSize)
{
    ScratchDir scratch;
    const auto picture = scratch.file ("window.png");
    const auto run = runRenderer ({ "eq", "--demo", "--demo-seconds", "10", "--goal", "auto-source", "-o",
                                    scratch.file ("out.wav").getFullPathName(), "--picture", picture.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    ASSERT_TRUE (picture.existsAsFile());

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1150);
    EXPECT_EQ (image.getHeight(), 750);

    // Not blank: the light frame, the dark stage, and many colours between.
    std::set<juce::uint32> colours;
    // Every third pixel in each direction is sampled: 384 columns × 250 rows, which is 96,000
    // samples. These must hold more than 200 distinct ARGB values.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 200u);
    // One point near the top centre must be bright and one in the left body must be dark, matching
    // the light frame and dark stage.
    const auto header = image.getPixelAt (600, 12), stage = image.getPixelAt (150, 300);
    EXPECT_GT (header.getBrightness(), 0.85f);
    EXPECT_LT (stage.getBrightness(), 0.2f);
}

// Both bad picture paths must be refused with exit code 2 before any rendering. The scratch folder
// stays empty, with not even out.wav in it.
TEST (EqPicture, AnUnusablePicturePathIsRefusedBeforeAnythingIsWritten)
{
    ScratchDir scratch;
    const auto out = scratch.file ("out.wav").getFullPathName();
    struct Case { juce::String picture, mentions; };
    const Case cases[] {
        { out, "--picture" },                                                         // the output itself
        { scratch.file ("missing").getChildFile ("w.png").getFullPathName(), "folder" }, // no such folder
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer ({ "eq", "--demo", "--demo-seconds", "2", "-o", out, "--picture", c.picture });
        EXPECT_EQ (run.exitCode, 2) << c.picture;
        EXPECT_TRUE (run.output.contains (c.mentions)) << run.output;
        EXPECT_EQ (scratch.countFiles(), 0) << c.picture;
    }
    // The help text lists --picture.
    EXPECT_TRUE (runRenderer ({ "eq", "--help" }).output.contains ("--picture"));
}
