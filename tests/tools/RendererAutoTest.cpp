// Automatic mastering, reference capture and saved states through the renderer.
#include "RendererTestSupport.h"

#include "core/BandModel.h"

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
double rmsDb (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * (double) x[i];
    return 10.0 * std::log10 (sum / (double) (to - from) + 1.0e-30);
}
} // namespace

TEST (RendererAuto, MovesARaisedBandBackAndLandsNearTheTarget)
{
    ScratchDir scratch;
    // 960000 samples, 20 s at 48 kHz. Seed 5 fixes the noise, so both masters below start from the
    // same sample sequence.
    const int length = 48000 * 20;
    writeWav (scratch.file ("pink.wav"), pinkNoise (length, 5), 48000.0);

    // The same noise with presence raised 6 dB, made by the manual master itself.
    auto raise = optionsFor (scratch.file ("pink.wav"), scratch.file ("bright.wav"),
                             { { "presenceAmount", juce::String (0.5 + 6.0 / 18.0) }, { "compressorEnabled", "off" }, { "maximizerEnabled", "off" } });
    // ASSERT because bright.wav must exist before the second master reads it. With compressor and
    // maximizer off, the raised presence band is the only difference from pink.wav.
    ASSERT_EQ (renderMaster (raise).exitCode, 0);

    // Masters one file towards -14 LUFS and returns its summary. Failures inside use EXPECT,
    // because GoogleTest's ASSERT macros only work in functions returning void.
    auto master = [&] (const char* input, const char* output)
    {
        auto o = optionsFor (scratch.file (input), scratch.file (output), {});
        // The settled band gains compared below come from this correction run.
        o.correction = CorrectionRun::learnThenHold;
        o.target = "-14 LUFS";
        const auto result = renderMaster (o);
        EXPECT_EQ (result.exitCode, 0) << result.error;
        return result.summary;
    };
    const auto plain = master ("pink.wav", "pink-master.wav");
    const auto bright = master ("bright.wav", "bright-master.wav");

    // Bright's presence gain must sit more than 0.2 dB under plain's, so the correction reacts to
    // the raise and not only to the noise.
    EXPECT_LT (bright.settled.bandGainDb[solmere::presence], plain.settled.bandGainDb[solmere::presence] - 0.2f)
        << "the raised band is cut back";
    // It must also be an actual cut, not merely a smaller boost.
    EXPECT_LT (bright.settled.bandGainDb[solmere::presence], 0.0f);
    for (const auto& s : { plain, bright })
    {
        // Near the target: the lift holds back a little for dynamic material and for heavy limiting.
        EXPECT_GT (s.loudness.integratedLufs, -14.0f - 3.0f);
        // The accepted window is -17 to -13.5 LUFS: up to 3 LU short of the target but at most 0.5
        // LU over it.
        EXPECT_LT (s.loudness.integratedLufs, -14.0f + 0.5f);
        // The reported true peak may exceed the -1.5 dB ceiling by up to 1 dB. The sample check
        // below is the strict one.
        EXPECT_LE (s.truePeakDb, -1.5f + 1.0f);
        // Reads back the file the summary names, so the ceiling is checked on the written samples
        // and not on a reported figure.
        const auto audio = readWav (s.output);
        float peak = 0.0f;
        for (const auto& channel : audio)
            for (float x : channel)
                peak = std::max (peak, std::abs (x));
        // 10^(-1.5/20) is about 0.8414. The factor 1.0001 only absorbs float rounding when the
        // file is read back.
        EXPECT_LE (peak, std::pow (10.0f, -1.5f / 20.0f) * 1.0001f) << "no sample above the ceiling";
    }
}

TEST (RendererAuto, TheRenderStartsSettled)
{
    ScratchDir scratch;
    // Stationary material: one 2 s stretch of pink noise, eight times over.
    const int period = 96000, length = period * 8;
    // The period of 96000 samples is 2 s at 48 kHz, and length is 16 s. loop is indexed by channel
    // below, so it must hold at least two channels.
    const auto loop = pinkNoise (period, 9);
    Channels input (2, std::vector<float> ((size_t) length));
    for (size_t ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            input[ch][(size_t) i] = loop[ch][(size_t) (i % period)];
    writeWav (scratch.file ("pink.wav"), input, 48000.0);

    auto o = optionsFor (scratch.file ("pink.wav"), scratch.file ("out.wav"), {});
    o.correction = CorrectionRun::learnThenHold;
    const auto result = renderMaster (o);
    ASSERT_EQ (result.exitCode, 0) << result.error;
    // The learned passage must cover more than 7.9 s of the 16 s file.
    EXPECT_GT (result.summary.passageEndSeconds - result.summary.passageStartSeconds, 7.9);

    // Held from the first sample: the first period comes out as the last one does.
    const auto output = readWav (scratch.file ("out.wav"));
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const double first = rmsDb (output[ch], 0, (size_t) period);
        const double last = rmsDb (output[ch], (size_t) (length - period), (size_t) length);
        // The first and last 2 s may differ in level by at most 0.05 dB.
        EXPECT_NEAR (first, last, 0.05) << "channel " << ch;
        double difference = 0.0;
        for (int i = 0; i < period; ++i)
            difference += std::pow ((double) output[ch][(size_t) i] - (double) output[ch][(size_t) (length - period + i)], 2.0);
        // The power of the sample-by-sample difference, relative to the last period's level, must
        // be below -30 dB: if the last period measures -20 dB, the difference may reach only -50
        // dB. This checks the waveform, not just the level.
        EXPECT_LT (10.0 * std::log10 (difference / period + 1.0e-30) - last, -30.0) << "channel " << ch;
    }
}

TEST (RendererAuto, PassageAndModeOptions)
{
    ScratchDir scratch;
    writeWav (scratch.file ("pink.wav"), pinkNoise (48000 * 12, 3), 48000.0);
    const auto learned = runRenderer ({ "master", scratch.file ("pink.wav").getFullPathName(), "-o", scratch.file ("a.wav").getFullPathName(),
                                        "--passage", "2-10", "--profile", "Warm", "--target", "-12", "--json" });
    // The JSON checks below only make sense for a successful run, so a failure stops the test
    // here.
    ASSERT_EQ (learned.exitCode, 0) << learned.output;
    const auto json = juce::JSON::parse (learned.output);
    // With no --mode given, correction is reported as learn.
    EXPECT_EQ (json["correction"].toString(), "learn");
    // --passage 2-10 comes back as 2.0 and 10.0 seconds, and the bare -12 target is echoed with
    // its unit as -12 LUFS.
    EXPECT_EQ ((double) json["passageStartSeconds"], 2.0);
    EXPECT_EQ ((double) json["passageEndSeconds"], 10.0);
    EXPECT_EQ (json["profile"].toString(), "Warm");
    EXPECT_EQ (json["loudnessTarget"].toString(), "-12 LUFS");
    EXPECT_TRUE (json["settled"].hasProperty ("presenceGainDb"));

    const auto follow = runRenderer ({ "master", scratch.file ("pink.wav").getFullPathName(), "-o", scratch.file ("b.wav").getFullPathName(),
                                       "--mode", "follow", "--json" });
    ASSERT_EQ (follow.exitCode, 0) << follow.output;
    EXPECT_EQ (juce::JSON::parse (follow.output)["correction"].toString(), "follow");

    // Each of these must end with exit code 2: a passage ending at 30 s in a 12 s file, a reversed
    // passage, an unknown profile, a -20 target, an unknown mode, and --auto together with
    // correct=off.
    for (const auto& args : { juce::StringArray { "--passage", "5-30" }, juce::StringArray { "--passage", "8-3" },
                              juce::StringArray { "--profile", "Shiny" }, juce::StringArray { "--target", "-20" },
                              juce::StringArray { "--mode", "sideways" }, juce::StringArray { "--auto", "--set", "correct=off" } })
    {
        juce::StringArray command { "master", scratch.file ("pink.wav").getFullPathName(), "-o", scratch.file ("c.wav").getFullPathName() };
        command.addArray (args);
        const auto result = runRenderer (command);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ") << ": " << result.output;
        // No earlier run in this test writes c.wav, so its absence shows that a refused run
        // creates no output.
        EXPECT_FALSE (scratch.file ("c.wav").exists());
    }
}

namespace
{
/** Pink noise tilted towards the top: every sample plus a high-passed copy of it. */
Channels brightNoise (int length, unsigned seed)
{
    auto out = pinkNoise (length, seed);
    for (auto& channel : out)
    {
        float previous = 0.0f;
        for (auto& x : channel)
        {
            // First difference of the original samples, a simple high-pass. previous starts at 0,
            // so the first sample's difference is the sample itself.
            const float high = x - previous;
            previous = x;
            // previous was taken from the unmodified x above, so the boost never feeds back:
            // samples 0.1 then 0.3 give a difference of 0.2 and a second output of 0.3 + 0.5 =
            // 0.8.
            x += 2.5f * high;
        }
    }
    return out;
}
} // namespace

TEST (RendererReference, MasteringMovesTowardsTheReferenceBalance)
{
    ScratchDir scratch;
    writeWav (scratch.file ("mix.wav"), pinkNoise (48000 * 16, 21), 48000.0);
    writeWav (scratch.file ("reference.wav"), brightNoise (48000 * 12, 22), 48000.0);
    const auto mix = scratch.file ("mix.wav").getFullPathName(), reference = scratch.file ("reference.wav").getFullPathName();

    // Baseline: with correction off and bypass on, balanceScore here measures the unprocessed mix
    // against the reference.
    const auto before = renderJson ({ "master", mix, "-o", scratch.file ("before.wav").getFullPathName(), "--reference", reference,
                                      "--set", "correct=off", "--set", "bypass=on", "--json" });
    const auto after = renderJson ({ "master", mix, "-o", scratch.file ("after.wav").getFullPathName(), "--reference", reference,
                                     "--report", scratch.file ("report.txt").getFullPathName(), "--json" });
    ASSERT_TRUE ((bool) before["balanceAvailable"]);
    ASSERT_TRUE ((bool) after["balanceAvailable"]);
    EXPECT_TRUE ((bool) after["reference"]);
    // Full mastering must raise the score by more than 0.01 over that baseline.
    EXPECT_GT ((double) after["balanceScore"], (double) before["balanceScore"] + 0.01);
    EXPECT_GT ((double) after["settled"]["airGainDb"], 0.0) << "a brighter reference asks for more air";

    const auto report = scratch.file ("report.txt").loadFileAsString();
    EXPECT_TRUE (report.startsWith ("ORIVANE MASTERING PROCESSOR\n\n"));
    EXPECT_TRUE (report.contains ("\nTonal reference: Captured reference\n"));
}

TEST (RendererState, ASavedMasterAppliesToAnotherFile)
{
    ScratchDir scratch;
    writeWav (scratch.file ("one.wav"), pinkNoise (48000 * 14, 31), 48000.0);
    writeWav (scratch.file ("two.wav"), brightNoise (48000 * 6, 32), 48000.0);
    const auto state = scratch.file ("master.state");

    // This first render, with the Punch profile and punchLock off, writes its settled master to
    // master.state.
    const auto first = renderJson ({ "master", scratch.file ("one.wav").getFullPathName(), "-o", scratch.file ("one-m.wav").getFullPathName(),
                                     "--profile", "Punch", "--set", "punchLock=off", "--save-state", state.getFullPathName(), "--json" });
    ASSERT_TRUE (state.existsAsFile());
    // The second input is a different, brighter, 6 s signal, so matching settled values can only
    // come from the loaded state.
    const auto second = renderJson ({ "master", scratch.file ("two.wav").getFullPathName(), "-o", scratch.file ("two-m.wav").getFullPathName(),
                                      "--load-state", state.getFullPathName(), "--json" });
    EXPECT_EQ (second["correction"].toString(), "state");
    EXPECT_EQ (second["profile"].toString(), "Punch");

    auto* a = first["settled"].getDynamicObject();
    auto* b = second["settled"].getDynamicObject();
    ASSERT_TRUE (a != nullptr && b != nullptr);
    // Every settled property of the first render must match the second within 0.001.
    for (const auto& property : a->getProperties())
        EXPECT_NEAR ((double) property.value, (double) b->getProperty (property.name), 1.0e-3) << property.name.toString();

    const auto garbage = scratch.file ("garbage.state");
    garbage.replaceWithText ("<html/>");
    // Each case must exit with code 2 and write no x.wav: a file that is not a state, a missing
    // state, a missing reference, and a reference combined with a loaded state.
    for (const auto& args : { juce::StringArray { "--load-state", garbage.getFullPathName() },
                              juce::StringArray { "--load-state", scratch.file ("missing.state").getFullPathName() },
                              juce::StringArray { "--reference", scratch.file ("missing.wav").getFullPathName() },
                              juce::StringArray { "--reference", scratch.file ("one.wav").getFullPathName(), "--load-state", state.getFullPathName() } })
    {
        juce::StringArray command { "master", scratch.file ("two.wav").getFullPathName(), "-o", scratch.file ("x.wav").getFullPathName() };
        command.addArray (args);
        const auto result = runRenderer (command);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ") << ": " << result.output;
        EXPECT_FALSE (scratch.file ("x.wav").exists());
    }
}

