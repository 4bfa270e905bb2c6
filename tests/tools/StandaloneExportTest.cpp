// The standalone's Export… renders through renderMasterState. Its file must be the command line's
// `--load-state` render of the same state, bit for bit, in every format; a cancelled export stops and
// leaves no file.
#include "RendererTestSupport.h"
#include "master/PluginProcessor.h"
#include "tools/render/master/StateExport.h"

namespace solmere::render::test
{
namespace
{
    /** A state learned by the renderer from the file itself, as a user's session would leave it. */
    juce::MemoryBlock learnedState (const ScratchDir& dir, const juce::File& input)
    {
        // The render saves its state with the ceiling set by hand to -1.5, so the state holds
        // learned values and a manual one. The export test's true-peak bound of -1.3 dB depends on
        // that ceiling.
        const auto stateFile = dir.file ("learned.state");
        const auto run = runRenderer ({ "master", input.getFullPathName(), "-o", dir.file ("learned.wav").getFullPathName(),
                                        "--save-state", stateFile.getFullPathName(), "--set", "limiterCeiling=-1.5", "--no-progress" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock state;
        EXPECT_TRUE (stateFile.loadFileAsData (state));
        return state;
    }

    /** Runs the export on a thread of its own, asked to stop before it starts rendering. */
    struct CancelledExport : juce::Thread
    {
        explicit CancelledExport (StateRenderRequest r) : juce::Thread ("cancelled export"), request (std::move (r)) {}
        void run() override
        {
            // The exit request is raised on the thread before renderMasterState is called, so the
            // render is asked to stop from its very start. The test expects exit code 1 and no
            // output.
            signalThreadShouldExit();
            result = renderMasterState (request);
        }
        StateRenderRequest request;
        RenderResult result;
    };
} // namespace

TEST (StandaloneExport, EqualsTheRenderersLoadStateRenderBitForBit)
{
    ScratchDir dir;
    const auto input = dir.file ("mix.wav");
    writeWav (input, pinkNoise (44100 * 6, 7), 44100.0, 24);
    const auto state = learnedState (dir, input);
    const auto stateFile = dir.file ("session.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    // Each format is exported in process and also rendered by the command line from the same state
    // file, then the two are compared byte for byte.
    const struct { SampleFormat format; const char* bits; } cases[] = {
        { SampleFormat::int24, "24" }, { SampleFormat::int16, "16" }, { SampleFormat::float32, "32f" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        StateRenderRequest request;
        request.input = input;
        request.output = dir.file (juce::String ("export-") + c.bits + ".wav");
        request.format = c.format;
        request.state = state;
        // Starting at -1 shows whether the progress callback ever ran; the last value reported
        // must be exactly 1.0.
        double lastProgress = -1.0;
        const auto exported = renderMasterState (request, [&] (double f) { lastProgress = f; });
        ASSERT_EQ (exported.exitCode, 0) << exported.error;
        EXPECT_EQ (lastProgress, 1.0);

        const auto byRenderer = dir.file (juce::String ("cli-") + c.bits + ".wav");
        const auto run = runRenderer ({ "master", input.getFullPathName(), "-o", byRenderer.getFullPathName(),
                                        "--load-state", stateFile.getFullPathName(), "--bits", c.bits, "--no-progress" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::MemoryBlock a, b;
        ASSERT_TRUE (request.output.loadFileAsData (a));
        ASSERT_TRUE (byRenderer.loadFileAsData (b));
        // The floor is six seconds of two-channel 16-bit audio at 44.1 kHz, 1058400 bytes, so
        // every format's file must be larger.
        EXPECT_GT (a.getSize(), (size_t) 44100 * 6 * 2 * 2);
        EXPECT_TRUE (a == b) << "the export differs from the renderer's file";
        // The measured true peak may sit up to 0.2 dB above the state's -1.5 dB ceiling.
        EXPECT_LE (exported.summary.truePeakDb, -1.3f) << "the state's ceiling holds in the export";
    }
}

TEST (StandaloneExport, ACancelledExportStopsAndLeavesNoFile)
{
    ScratchDir dir;
    const auto input = dir.file ("mix.wav");
    writeWav (input, pinkNoise (48000 * 4, 3), 48000.0, 24);
    StateRenderRequest request;
    request.input = input;
    request.output = dir.file ("never.wav");
    PellixAudioProcessor processor;
    // The state comes from a freshly made processor, so the cancel test needs no learning run.
    processor.getStateInformation (request.state);

    CancelledExport job (request);
    job.startThread();
    // The wait is bounded at 60 seconds, so a render that ignores the stop fails the test instead
    // of hanging it.
    ASSERT_TRUE (job.waitForThreadToExit (60000));
    EXPECT_EQ (job.result.exitCode, 1);
    EXPECT_FALSE (request.output.exists());
    EXPECT_EQ (dir.countFiles(), 1) << "only the input is left: no temporary file";
}

TEST (StandaloneExport, AStateOfTheOtherProgramIsRefusedWithoutAFile)
{
    ScratchDir dir;
    const auto input = dir.file ("mix.wav");
    writeWav (input, pinkNoise (48000, 5), 48000.0, 24);
    StateRenderRequest request;
    request.input = input;
    request.output = dir.file ("out.wav");
    // A state of the EQ program, not the master, must be refused with exit code 2 before any
    // output is written.
    const juce::String notAState ("<SolmereEqState/>");
    request.state.append (notAState.toRawUTF8(), notAState.getNumBytesAsUTF8());

    const auto result = renderMasterState (request);
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.error.contains ("not a Solmere Master state")) << result.error;
    EXPECT_FALSE (request.output.exists());
}
} // namespace solmere::render::test
