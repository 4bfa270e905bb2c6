// The eq program as users run it: `solmere-render eq ...`, handed over to solmere-render-eq.
#include "EqRendererTestSupport.h"

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
// Starts the EQ executable itself instead of going through solmere-render, with stdout and stderr
// merged into one text. The whole output is read before waiting, and the wait is capped at 60000
// ms. A process that cannot be started gives exit code -1 and the text "could not start".
RunResult runDirectly (const juce::StringArray& args)
{
    juce::ChildProcess child;
    juce::StringArray command { SOLMERE_RENDER_EQ_EXECUTABLE };
    command.addArray (args);
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };
    const auto text = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return { (int) child.getExitCode(), text };
}
} // namespace

// The same demo render is run once through solmere-render and once by starting the EQ program
// directly. The direct call also passes "eq" first, so any difference in exit code, printed output
// or written bytes would show that the hand-over changes something.
TEST (EqCommand, SolmereRenderHandsTheArgumentsOverUnchanged)
{
    ScratchDir scratch;
    // The two runs differ only in their output file name, a.wav here and b.wav in the direct run.
    const auto viaRender = runRenderer ({ "eq", "--demo", "--demo-seconds", "2", "--bits", "16", "-o", scratch.file ("a.wav").getFullPathName(), "--json" });
    const auto direct = runDirectly ({ "eq", "--demo", "--demo-seconds", "2", "--bits", "16", "-o", scratch.file ("b.wav").getFullPathName(), "--json" });
    ASSERT_EQ (viaRender.exitCode, 0) << viaRender.output;
    ASSERT_EQ (direct.exitCode, 0) << direct.output;
    // The JSON names the output file, so a.wav is swapped for b.wav before comparing; any other
    // difference fails.
    EXPECT_EQ (viaRender.output.replace ("a.wav", "b.wav"), direct.output);

    juce::MemoryBlock a, b;
    ASSERT_TRUE (scratch.file ("a.wav").loadFileAsData (a));
    ASSERT_TRUE (scratch.file ("b.wav").loadFileAsData (b));
    // A byte-for-byte match of the two WAV files also shows that the demo render comes out the
    // same on each run.
    EXPECT_TRUE (a == b);

    const auto help = runRenderer ({ "eq", "--help" });
    EXPECT_EQ (help.exitCode, 0);
    // Each string is turned from UTF-8, since the last one holds non-ASCII bytes that a plain char
    // conversion would not keep.
    for (const auto* option : { "-o, --output", "--demo", "--demo-source", "--demo-seconds", "--block", "--bits", "--goal", "--set",
                                "--json", "--no-progress", "--help", "vocal-airy", "Auto \xe2\x80\x94 Detect Source" })
        EXPECT_TRUE (help.output.contains (juce::String::fromUTF8 (option))) << option;
}

// The copy is placed alone in the scratch folder. It is then started with a PATH whose first entry
// holds the real EQ renderer, so a PATH lookup would find it and only a lookup beside the copy
// fails.
TEST (EqCommand, TheEqRendererIsFoundBesideTheExecutableOnly)
{
    // A copy of solmere-render alone in a folder finds no EQ renderer, even with the real one's
    // folder first on PATH: the program beside it is the only one it runs.
    ScratchDir scratch;
    const auto copy = scratch.file ("solmere-render");
    ASSERT_TRUE (juce::File (SOLMERE_RENDER_EXECUTABLE).copyFileTo (copy));
    ASSERT_TRUE (copy.setExecutePermission (true));

    juce::ChildProcess child;
    // /usr/bin/env sets this PATH for the child alone; the test's own environment stays as it is.
    const auto path = juce::File (SOLMERE_RENDER_EQ_EXECUTABLE).getParentDirectory().getFullPathName() + ":/usr/bin:/bin";
    ASSERT_TRUE (child.start (juce::StringArray { "/usr/bin/env", "PATH=" + path, copy.getFullPathName(), "eq", "--help" },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    // getExitCode returns an unsigned value, hence 1u. This failure uses exit code 1, whereas bad
    // arguments use 2.
    EXPECT_EQ (child.getExitCode(), 1u);
    // The message names the path beside the copy inside the scratch folder, not the real
    // renderer's path.
    EXPECT_TRUE (output.startsWith ("solmere-render: cannot run '" + scratch.file ("solmere-render-eq").getFullPathName() + "'")) << output;
}

// Every refused command must exit with 2 and print exactly one line starting "solmere-render: "
// that names the offending option, value or file. It must write neither out.wav nor any other
// file.
TEST (EqCommand, BadInputFailsWithOneLineAndNoOutputFile)
{
    ScratchDir scratch;
    const auto good = scratch.file ("good.wav");
    // A valid short stereo noise file used as the input of every case that is about options rather
    // than the input itself.
    writeWav (good, noiseChannels (2, 2000, 1), 48000.0);
    const auto garbage = scratch.file ("garbage.wav");
    garbage.replaceWithText ("this is not audio at all, just text pretending to be a wave file");
    const auto threeChannels = scratch.file ("three.wav");
    writeWav (threeChannels, noiseChannels (3, 2000, 2), 48000.0);
    const auto empty = scratch.file ("empty.wav");
    // Two channels of zero samples: a well-formed WAV that holds no audio.
    writeWav (empty, Channels (2, std::vector<float>()), 48000.0);
    const auto out = scratch.file ("out.wav");
    const auto in = good.getFullPathName(), o = out.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
    // Several kinds of mistake are covered. There are unknown or mistyped goals and settings,
    // out-of-range values and options from the master program. There are contradictory mode and
    // setting pairs, missing or misplaced state files, unreadable, three-channel or empty inputs,
    // output equal to input, and a missing output or output folder.
    const Case cases[] {
        { { "eq", in, "-o", o, "--goal", "Vocal - Airy" }, "Vocal - Airy" }, // a hyphen is not the goal's dash
        { { "eq", in, "-o", o, "--goal" }, "--goal" },
        { { "eq", in, "-o", o, "--goal", "bass-round", "--set", "learnProfile=3" }, "--goal" },
        { { "eq", in, "-o", o, "--set", "noSuchThing=1" }, "noSuchThing" },
        { { "eq", in, "-o", o, "--set", "bodyAmount=2" }, "bodyAmount" },
        { { "eq", in, "-o", o, "--set", "sourceContext=Piano" }, "sourceContext" },
        { { "eq", in, "-o", o, "--set", "novalue" }, "ID=VALUE" },
        { { "eq", in, "-o", o, "--target", "-14" }, "--target" }, // the master's options are not the EQ's
        { { "eq", in, "-o", o, "--mode", "sideways" }, "--mode" },
        { { "eq", in, "-o", o, "--passage", "5-2" }, "--passage" },
        { { "eq", in, "-o", o, "--mode", "follow", "--passage", "1-3" }, "--passage" },
        { { "eq", in, "-o", o, "--set", "correct=off", "--mode", "learn" }, "contradict" },
        { { "eq", in, "-o", o, "--load-state", scratch.file ("no.state").getFullPathName() }, "no.state" },
        { { "eq", in, "-o", o, "--save-state", o }, "--save-state" },
        { { "eq", scratch.file ("missing.wav").getFullPathName(), "-o", o }, "missing.wav" },
        { { "eq", garbage.getFullPathName(), "-o", o }, "garbage.wav" },
        { { "eq", threeChannels.getFullPathName(), "-o", o }, "3 channels" },
        { { "eq", empty.getFullPathName(), "-o", o }, "no audio" },
        { { "eq", in, "-o", in }, "input" },
        { { "eq", in, "-o", o, "--bits", "12" }, "--bits" },
        { { "eq", in, "-o", o, "--block", "0" }, "--block" },
        { { "eq", in, "-o", o, "--demo" }, "--demo" },
        { { "eq", "--demo", "--demo-source", "piano", "-o", o }, "--demo-source" },
        { { "eq", in }, "output" },
        { { "eq", in, "-o", scratch.file ("no/such/folder/out.wav").getFullPathName() }, "folder" },
    };

    // Counted once before the loop, so a temporary file left by any single case changes the count
    // and fails that case.
    const int filesBefore = scratch.countFiles();
    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.args);
        // trimEnd drops the trailing newline, so a message that ends in a newline still counts as
        // one line.
        const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_EQ (lines.size(), 1) << result.output;
        EXPECT_TRUE (lines[0].startsWith ("solmere-render: ")) << result.output;
        EXPECT_TRUE (lines[0].contains (c.mentions)) << result.output;
        EXPECT_FALSE (out.exists());
        EXPECT_EQ (scratch.countFiles(), filesBefore); // no temporary file left behind either
    }
}

TEST (EqCommand, AutoDetectionOfTheDemoIsReportedOverTime)
{
    ScratchDir scratch;
    const auto out = scratch.file ("demo.wav").getFullPathName();

    // A fixed goal decides the source: no detection to report.
    const auto fixed = renderJson ({ "eq", "--demo", "--demo-seconds", "2", "--goal", juce::String::fromUTF8 ("Bass \xe2\x80\x94 Round"), "-o", out, "--json" });
    // A fixed goal gives its source at confidence 1.0, and the JSON then has no "detection" member
    // at all.
    EXPECT_EQ (fixed["source"].toString(), "Bass");
    EXPECT_EQ ((double) fixed["sourceConfidence"], 1.0);
    EXPECT_TRUE (fixed["detection"].isVoid());

    // The bass line: nothing is decided in the first four seconds of signal, then Bass.
    const auto bass = renderJson ({ "eq", "--demo", "--demo-source", "bass", "--demo-seconds", "12", "--goal", "AUTO-SOURCE", "-o", out, "--json" });
    // With the auto goal, "selectedSource" stays "Auto" while "source" reports what was detected.
    EXPECT_EQ (bass["selectedSource"].toString(), "Auto");
    const auto& detection = bass["detection"];
    EXPECT_EQ (detection["firstDecision"].toString(), "Bass");
    // The first decision must fall after 4 s and before the end of the 12 s demo.
    EXPECT_GT ((double) detection["firstDecisionSeconds"], 4.0);
    EXPECT_LT ((double) detection["firstDecisionSeconds"], 12.0);
    EXPECT_EQ (detection["finalSource"].toString(), "Bass");
    EXPECT_EQ (bass["source"].toString(), "Bass");
    const auto* perSecond = detection["perSecond"].getArray();
    ASSERT_NE (perSecond, nullptr);
    // One reading per whole second from 0 to 12 inclusive: 13 entries.
    EXPECT_EQ (perSecond->size(), 13); // at 0, 1, ..., 12 s
    for (const auto& reading : *perSecond)
    {
        // Only readings before 3.9 s are checked, and each of them must show confidence exactly 0.
        if ((double) reading["seconds"] < 3.9)
        {
            EXPECT_EQ ((double) reading["confidence"], 0.0) << (double) reading["seconds"];
        }
    }

    // Bass, then a voice: the first decision stays in the bass half, and the summary lists every change.
    const auto both = renderJson ({ "eq", "--demo", "--demo-seconds", "30", "--goal", "auto-source", "-o", out, "--json" });
    // The default 30 s demo runs without --demo-source. The first decision must still be Bass and
    // fall before 15 s.
    EXPECT_EQ (both["detection"]["firstDecision"].toString(), "Bass");
    EXPECT_LT ((double) both["detection"]["firstDecisionSeconds"], 15.0);
    const auto* changes = both["detection"]["changes"].getArray();
    ASSERT_NE (changes, nullptr);
    ASSERT_FALSE (changes->isEmpty());
    // The last listed change must agree with the reported final source.
    EXPECT_EQ ((*changes)[changes->size() - 1]["source"].toString(), both["detection"]["finalSource"].toString());

    const auto text = runRenderer ({ "eq", "--demo", "--demo-source", "bass", "--demo-seconds", "12", "--goal", "auto-source", "-o", out });
    // The plain-text summary, printed without --json, names the detected source on its Source
    // line.
    EXPECT_TRUE (text.output.contains ("Source:      Auto: detected Bass at ")) << text.output;
}
