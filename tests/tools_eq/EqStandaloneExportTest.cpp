// Solmere EQ's standalone Export… renders through renderEqState: the same file, bit for bit, as the
// command line's `solmere-render eq ... --load-state` of the same state; a cancelled export leaves no file.
#include "EqRendererTestSupport.h"
#include "eq/PluginProcessor.h"
#include "tools/render/eq/EqStateExport.h"

namespace solmere::render::test
{
// A state is first learned by the command line with --save-state. It is then rendered for each
// format both by renderEqState and by the command line with --load-state, and the two files must
// match byte for byte.
TEST (EqStandaloneExport, EqualsTheRenderersLoadStateRenderBitForBit)
{
    ScratchDir dir;
    const auto input = dir.file ("vocal.wav");
    // Ten seconds of pink noise at 44.1 kHz, written as 24-bit.
    writeWav (input, pinkNoise (44100 * 10, 11), 44100.0, 24);
    const auto stateFile = dir.file ("learned.state");
    const auto learn = runRenderer ({ "eq", input.getFullPathName(), "-o", dir.file ("learned.wav").getFullPathName(),
                                      "--save-state", stateFile.getFullPathName(), "--no-progress" });
    ASSERT_EQ (learn.exitCode, 0) << learn.output;

    StateRenderRequest request;
    request.input = input;
    ASSERT_TRUE (stateFile.loadFileAsData (request.state));
    // Each export format is paired with the --bits value that asks the command line for the same
    // format.
    const struct { SampleFormat format; const char* bits; } cases[] = {
        { SampleFormat::int24, "24" }, { SampleFormat::int16, "16" }, { SampleFormat::float32, "32f" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        request.output = dir.file (juce::String ("export-") + c.bits + ".wav");
        request.format = c.format;
        const auto exported = renderEqState (request);
        ASSERT_EQ (exported.exitCode, 0) << exported.error;

        const auto byRenderer = dir.file (juce::String ("cli-") + c.bits + ".wav");
        const auto run = runRenderer ({ "eq", input.getFullPathName(), "-o", byRenderer.getFullPathName(),
                                        "--load-state", stateFile.getFullPathName(), "--bits", c.bits, "--no-progress" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock a, b;
        ASSERT_TRUE (request.output.loadFileAsData (a));
        ASSERT_TRUE (byRenderer.loadFileAsData (b));
        // Both files must exceed 44100 × 10 × 2 × 2 = 1,764,000 bytes, so a match of two empty or
        // cut-short files cannot pass.
        EXPECT_GT (a.getSize(), (size_t) 44100 * 10 * 2 * 2);
        EXPECT_TRUE (a == b) << "the export differs from the renderer's file";
    }
}

TEST (EqStandaloneExport, ACancelledExportStopsAndLeavesNoFile)
{
    ScratchDir dir;
    const auto input = dir.file ("vocal.wav");
    writeWav (input, pinkNoise (48000 * 4, 2), 48000.0, 24);
    StateRenderRequest request;
    request.input = input;
    request.output = dir.file ("never.wav");
    // The state of a newly constructed processor serves as the state to render.
    PellixAudioProcessor processor;
    processor.getStateInformation (request.state);

    // The export runs on a thread that has already asked itself to exit before calling
    // renderEqState. The test expects exit code 1, no output file and only the input left in the
    // folder.
    struct Job : juce::Thread
    {
        explicit Job (StateRenderRequest r) : juce::Thread ("cancelled export"), request (std::move (r)) {}
        void run() override
        {
            signalThreadShouldExit();
            result = renderEqState (request);
        }
        StateRenderRequest request;
        EqRenderResult result;
    } job (request);
    job.startThread();
    // The thread gets up to 60 s to finish.
    ASSERT_TRUE (job.waitForThreadToExit (60000));
    EXPECT_EQ (job.result.exitCode, 1);
    EXPECT_FALSE (request.output.exists());
    EXPECT_EQ (dir.countFiles(), 1) << "only the input is left: no temporary file";
}
} // namespace solmere::render::test
