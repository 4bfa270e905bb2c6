// The window draws its paper, its navy band and its controls at every size without a display;
// with SOLMERE_SNAPSHOT_DIR set, the 1280 x 720 picture is written there as a PNG.
#include "EditorHarness.h"

#include "core/ui/EditorPalette.h"

#include <algorithm>
#include <cstdio>

using namespace solmere::master;

using namespace solmere::test;

namespace
{
/** The pixel at a design-canvas point of a snapshot. */
juce::Colour designPixel (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) (x * (float) image.getWidth() / 1680.0f), (int) (y * (float) image.getHeight() / 945.0f));
}
} // namespace

using EditorPaint = EditorTest;

TEST_F (EditorPaint, PaperBelowAndNavyBandBehindTheCompass)
{
    for (const auto size : { juce::Point<int> (1280, 720), juce::Point<int> (1920, 1080) })
    {
        editor->setSize (size.x, size.y);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), size.x);
        // Between the compass and the output meter: navy; the header's left edge and the lower panel's right edge: paper.
        EXPECT_EQ (designPixel (image, 1480, 300), solmere::palette::navy);
        EXPECT_EQ (designPixel (image, 4, 40), solmere::palette::paper);
        EXPECT_EQ (designPixel (image, 1670, 880), solmere::palette::paper);
    }
}

TEST_F (EditorPaint, SnapshotForReview)
{
    const auto directory = juce::SystemStats::getEnvironmentVariable ("SOLMERE_SNAPSHOT_DIR", {});
    if (directory.isEmpty())
        GTEST_SKIP() << "set SOLMERE_SNAPSHOT_DIR to write the window's picture";

    // Two seconds of noise with Learn running, ticking as the timer would, so the picture shows a
    // window at work; then the start size and the smallest size.
    double clock = 10.0;
    editor->setDisplayClock ([&clock] { return clock; });
    processor().setCorrectEnabledFromEditor (true);
    processor().setCorrectionModeFromEditor (0);
    processor().beginLearnPassageFromEditor();
    for (int i = 0; i < 60; ++i)
    {
        play (1.0 / 30.0);
        clock += 1.0 / 30.0;
        editor->timerCallback();
    }
    const juce::File folder (directory);
    ASSERT_TRUE (folder.createDirectory());
    for (const auto size : { juce::Point<int> (1280, 720), juce::Point<int> (1120, 630) })
    {
        editor->setSize (size.x, size.y);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile ("master-editor-" + juce::String (size.x) + "x" + juce::String (size.y) + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, out));
    }
}

TEST_F (EditorPaint, KnobsCopiedFromTheirPicturesLookAsDrawnStraight)
{
    // A window at work (Learn on noise), so the knobs stand at many values.
    double clock = 10.0;
    editor->setDisplayClock ([&clock] { return clock; });
    processor().setCorrectEnabledFromEditor (true);
    processor().setCorrectionModeFromEditor (0);
    processor().beginLearnPassageFromEditor();
    for (int i = 0; i < 30; ++i)
    {
        play (1.0 / 30.0);
        clock += 1.0 / 30.0;
        editor->timerCallback();
    }

    for (const auto size : { juce::Point<int> (1120, 630), juce::Point<int> (1280, 720), juce::Point<int> (1920, 1080) })
    {
        editor->setSize (size.x, size.y);
        int buffered = 0;
        for (auto* child : editor->getChildren())
            buffered += child->getCachedComponentImage() != nullptr ? 1 : 0;
        ASSERT_GE (buffered, 22) << "every knob and fader keeps its picture";
        editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); // the controls draw their pictures
        const auto copied = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        juce::Array<juce::Component*> wasBuffered;
        for (auto* child : editor->getChildren())
            if (child->getCachedComponentImage() != nullptr)
                wasBuffered.add (child);
        for (auto* child : wasBuffered)
            child->setBufferedToImage (false);
        const auto straight = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        for (auto* child : wasBuffered)
            child->setBufferedToImage (true);

        // A knob's antialiased edges are blended into its transparent picture first, then onto the
        // window: the rounding differs by up to three units of a channel, on under one pixel in a
        // hundred. (The icon buttons draw many faint strokes over each other; copied from pictures
        // they would differ by up to 22 units, so they draw straight.)
        int differing = 0, largest = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                const auto a = copied.getPixelAt (x, y), b = straight.getPixelAt (x, y);
                const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()) });
                largest = std::max (largest, d);
                differing += d > 0 ? 1 : 0;
            }
        std::printf ("%dx%d: %d pixels differ, by at most %d\n", size.x, size.y, differing, largest);
        EXPECT_LE (largest, 3) << size.x << " x " << size.y;
        EXPECT_LT (differing, size.x * size.y / 100) << size.x << " x " << size.y;
    }
}
