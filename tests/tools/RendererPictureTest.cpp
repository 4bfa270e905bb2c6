/*
 * Checks the renderer's picture option, which writes a PNG of the settled window. One test runs
 * the command-line renderer on its demo signal and inspects the image's size and pixels. One
 * renders the same input through renderMaster with and without a picture and compares the audio
 * exactly. One feeds bad picture paths and expects a usage failure that leaves the scratch folder
 * as it was.
 */
#include "RendererTestSupport.h"
#include "RenderTestFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
// Sums the absolute red, green and blue differences and ignores alpha, so 0 means the same colour
// and 765 is the largest gap. For example, a pixel off by 2 in each channel scores 6, which just
// fails the paper check below.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}
} // namespace

TEST (RendererPicture, DrawsTheSettledWindowAsAPng)
{
    ScratchDir scratch;
    const auto out = scratch.file ("demo.wav");
    const auto picture = scratch.file ("window.png");
    const auto result = runRenderer ({ "master", "--demo", "--demo-seconds", "8", "-o", out.getFullPathName(),
                                       "--picture", picture.getFullPathName(), "--no-progress" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (picture.existsAsFile());

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1280);
    EXPECT_EQ (image.getHeight(), 720);

    // Not blank: the paper header, the navy stage, and a meter lit by the music.
    const juce::Colour paper { 0xFFEFF3EA }, navy { 0xFF081F2D };
    // Pixel (5, 5) is read as the header and (640, 80) as the stage; the navy check allows twice
    // the paper check's tolerance.
    EXPECT_LT (channelDistance (image.getPixelAt (5, 5), paper), 6);
    EXPECT_LT (channelDistance (image.getPixelAt (640, 80), navy), 12);
    int distinct = 0;
    std::set<juce::uint32> seen;
    // Samples every third pixel each way, 427 columns by 240 rows, and counts each ARGB value the
    // first time the set takes it. More than 500 distinct colours rules out a flat or nearly flat
    // image.
    for (int y = 0; y < 720; y += 3)
        for (int x = 0; x < 1280; x += 3)
            if (seen.insert (image.getPixelAt (x, y).getARGB()).second)
                ++distinct;
    EXPECT_GT (distinct, 500);
}

TEST (RendererPicture, LeavesTheRenderedAudioUntouched)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), noiseChannels (2, 3 * 48000, 7, 0.3f), 48000.0);

    std::vector<Channels> renders;
    for (const bool withPicture : { false, true })
    {
        auto options = optionsFor (scratch.file ("in.wav"), scratch.file (withPicture ? "b.wav" : "a.wav"), {});
        // Both renders run the automatic correction, so the exact comparison below also shows the
        // picture changes nothing the learning pass settles on.
        options.correction = CorrectionRun::learnThenHold;
        if (withPicture)
            options.picture = scratch.file ("window.png");
        const auto result = renderMaster (options);
        ASSERT_EQ (result.exitCode, 0) << result.error;
        renders.push_back (readWav (options.output));
    }
    EXPECT_TRUE (scratch.file ("window.png").existsAsFile());
    ASSERT_EQ (renders[0].size(), renders[1].size());
    EXPECT_EQ (renders[0], renders[1]);
}

TEST (RendererPicture, BadPlacesFailBeforeAnythingIsWritten)
{
    ScratchDir scratch;
    const auto in = scratch.file ("in.wav");
    writeWav (in, noiseChannels (2, 4800, 3), 48000.0);
    const auto out = scratch.file ("out.wav");
    const int filesBefore = scratch.countFiles();

    // Three bad places: the picture path equal to the output, a folder that does not exist, and
    // --picture with no file after it. Each must fail with exit code 2 and name the option or the
    // folder. None may add a file to the scratch directory, whose count already includes the
    // input.
    for (const auto& [args, mentions] : { std::pair<juce::StringArray, const char*> { { "master", in.getFullPathName(), "-o", out.getFullPathName(), "--picture", out.getFullPathName() }, "--picture" },
                                          { { "master", in.getFullPathName(), "-o", out.getFullPathName(), "--picture", scratch.file ("no/such/folder/w.png").getFullPathName() }, "folder" },
                                          { { "master", in.getFullPathName(), "-o", out.getFullPathName(), "--picture" }, "--picture" } })
    {
        const auto result = runRenderer (args);
        SCOPED_TRACE (args.joinIntoString (" "));
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_TRUE (result.output.contains (mentions)) << result.output;
        EXPECT_EQ (scratch.countFiles(), filesBefore);
    }

    const auto help = runRenderer ({ "master", "--help" });
    EXPECT_TRUE (help.output.contains ("--picture FILE")) << help.output;
    EXPECT_TRUE (help.output.contains ("1280 x 720 PNG")) << help.output;
}
