// What the EQ renderer tells the user about input it can do little with: unusable passages, files too
// short to analyse, states that are not the EQ's, and figures as the filters use them.
#include "EqRendererTestSupport.h"

#include "eq/LearnGoals.h"
#include "tools/render/eq/EqSummary.h"

#include <juce_audio_processors/juce_audio_processors.h>

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
// Options as in eqOptionsFor, but with the learn-then-hold correction run in place of "off", so
// the render learns from the file.
EqRenderOptions learning (const juce::File& input, const juce::File& output)
{
    auto options = eqOptionsFor (input, output, {});
    options.correction = CorrectionRun::learnThenHold;
    return options;
}
} // namespace

TEST (EqRendererMessages, AnUnusablePassageIsNamedInTheSummaryAndJson)
{
    // level scales the noise; a level of 1.0 or more instead turns each sample into full scale.
    // usableAtMost is the highest usable share still accepted.
    struct Case { const char* what; float level; float usableAtMost; };
    const Case cases[] {
        { "digital silence", 0.0f, 0.0f },
        { "hard clipping", 1.0f, 0.2f },
        { "quiet noise, under -44 dBFS RMS", 0.004f, 0.2f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchDir scratch;
        // Ten seconds of stereo noise at 48 kHz, 480,000 frames.
        auto audio = noiseChannels (2, 48000 * 10, 4, 1.0f);
        for (auto& channel : audio)
            for (auto& x : channel)
                x = c.level >= 1.0f ? (x >= 0.0f ? 1.0f : -1.0f) : x * c.level;
        writeWav (scratch.file ("in.wav"), audio, 48000.0);
        const auto result = renderEq (learning (scratch.file ("in.wav"), scratch.file ("out.wav")));
        ASSERT_EQ (result.exitCode, 0) << result.error;
        // Each bad passage gives exactly one warning. It appears in the text summary and as one
        // entry of the JSON "warnings" array.
        EXPECT_LE (result.summary.usablePassageShare, c.usableAtMost);
        ASSERT_EQ (result.summary.warnings.size(), 1);
        EXPECT_TRUE (result.summary.warnings[0].contains ("of the learned passage was usable"));
        EXPECT_TRUE (formatEqSummary (result.summary).contains ("Warning:"));
        const auto json = juce::JSON::parse (formatEqJson (result.summary));
        EXPECT_EQ (json["warnings"].size(), 1);
    }

    // Music of a fair level: no word.
    ScratchDir scratch;
    // Ten seconds of pink noise: more than 99% usable and no warning.
    writeWav (scratch.file ("in.wav"), pinkNoise (48000 * 10, 3), 48000.0);
    const auto result = renderEq (learning (scratch.file ("in.wav"), scratch.file ("out.wav")));
    ASSERT_EQ (result.exitCode, 0) << result.error;
    EXPECT_GT (result.summary.usablePassageShare, 0.99f);
    EXPECT_TRUE (result.summary.warnings.isEmpty());
}

// 22 frames, under half a millisecond at 48 kHz. Learning must refuse with exit code 2 and no
// output. The error must be about length, not about the overallGain level.
TEST (EqRendererMessages, AFileTooShortToLearnFromSaysSo)
{
    ScratchDir scratch;
    writeWav (scratch.file ("click.wav"), noiseChannels (2, 22, 5), 48000.0);
    const auto result = renderEq (learning (scratch.file ("click.wav"), scratch.file ("out.wav")));
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.error.contains ("too short to learn from")) << result.error;
    EXPECT_FALSE (result.error.contains ("overallGain")) << "the level is not what is wrong";
    EXPECT_FALSE (scratch.file ("out.wav").exists());

    // Rendered as set, it is no problem.
    const auto asSet = renderEq (eqOptionsFor (scratch.file ("click.wav"), scratch.file ("out.wav"), {}));
    // The same file with correction off renders with exit code 0.
    EXPECT_EQ (asSet.exitCode, 0) << asSet.error;
}

TEST (EqRendererMessages, AStateThatIsNotTheEqsIsRefusedAndNothingIsWritten)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), pinkNoise (48000, 6), 48000.0);
    // 100 bytes from a generator seeded with 11, so the junk state file is the same on every run.
    juce::MemoryBlock noise (100);
    juce::Random random (11);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    const auto notAState = scratch.file ("random.state");
    ASSERT_TRUE (notAState.replaceWithData (noise.getData(), noise.getSize()));
    // A master state is a well-formed state, but not the EQ's.
    juce::MemoryBlock masterState;
    // copyXmlToBinary gives a well-formed binary state whose XML tag is SolmereMasterState, so it
    // is refused for its content, not its format.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SolmereMasterState"), masterState);
    const auto otherProgram = scratch.file ("master.state");
    ASSERT_TRUE (otherProgram.replaceWithData (masterState.getData(), masterState.getSize()));

    // Both files must be refused with exit code 2 and the same message, and no output is written.
    for (const auto& state : { notAState, otherProgram })
    {
        auto options = eqOptionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), {});
        options.correction = CorrectionRun::fromState;
        options.loadState = state;
        const auto result = renderEq (options);
        EXPECT_EQ (result.exitCode, 2) << state.getFileName();
        EXPECT_TRUE (result.error.contains ("is not a Solmere EQ state")) << result.error;
        EXPECT_FALSE (scratch.file ("out.wav").exists());
    }
}

// At 8 kHz no band may sit above 0.45 × 8000 = 3600 Hz, with 0.01 Hz of slack. The text must print
// no "-0.0 dB" and no 4688 Hz.
TEST (EqRendererMessages, TheSummaryGivesTheFrequenciesTheFiltersUseAndNoNegativeZero)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), pinkNoise (8000 * 10, 7), 8000.0);
    const auto result = renderEq (learning (scratch.file ("in.wav"), scratch.file ("out.wav")));
    ASSERT_EQ (result.exitCode, 0) << result.error;
    for (int band = 0; band < 7; ++band)
        EXPECT_LE (result.summary.bandFrequencyHz[band], 0.45f * 8000.0f + 0.01f) << band;
    const auto text = formatEqSummary (result.summary);
    EXPECT_FALSE (text.contains ("-0.0 dB")) << text;
    EXPECT_FALSE (text.contains ("4688 Hz")) << text;
}

// Three seconds of pink noise with the auto-source goal. The render still succeeds, learns as
// General, marks the source as not detected, and explains why in text and JSON.
TEST (EqRendererMessages, AutoOnAFileTooShortToDecideLearnsAsGeneralAndSaysWhy)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), pinkNoise (48000 * 3, 8), 48000.0);
    auto options = learning (scratch.file ("in.wav"), scratch.file ("out.wav"));
    options.goal = solmere::eq::autoSourceGoal;
    const auto result = renderEq (options);
    ASSERT_EQ (result.exitCode, 0) << result.error;
    EXPECT_EQ (result.summary.learnedSource, solmere::eq::contextGeneral);
    EXPECT_FALSE (result.summary.learnedSourceDetected);
    const auto text = formatEqSummary (result.summary);
    EXPECT_TRUE (text.contains ("no source was detected in the whole file")) << text;
    EXPECT_TRUE (text.contains ("source detection needs at least")) << text;
    const auto json = juce::JSON::parse (formatEqJson (result.summary));
    EXPECT_EQ (json["learnedSource"].toString(), "General");
    EXPECT_FALSE ((bool) json["learnedSourceDetected"]);
}
