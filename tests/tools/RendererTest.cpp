/*
 * Exercises the master renderer end to end, both in process through renderMaster and as a command
 * through runRenderer, on scratch WAV files. The tests cover removal of the processor's latency
 * and settings given by text or by index. They also check dithered integer output, byte-identical
 * repeat renders within one process, one-line failures on bad arguments and files, and the help
 * text. The rest cover the summary and JSON keys, a band control's effect on level, and the
 * true-peak reader fed in two pieces.
 */
#include "RendererTestSupport.h"
#include "tools/render/TruePeakReader.h"
#include "tools/render/WavSink.h"

#include <cstdlib>

using namespace solmere::render;
using namespace solmere::render::test;

TEST (Renderer, LatencyIsRemovedSampleExactly)
{
    struct Case
    {
        double rate;
        int channels, block, length;
    };
    // Three of the four lengths leave a partial last block, and the block of 1 moves a single
    // sample per call, so the latency trim is tested across uneven block edges.
    const Case cases[] { { 48000.0, 2, 512, 10000 }, { 44100.0, 1, 7, 3001 }, { 96000.0, 2, 4096, 5000 }, { 22050.0, 2, 1, 300 } };
    for (const auto& c : cases)
    {
        ScratchDir scratch;
        const auto input = noiseChannels (c.channels, c.length, 99);
        writeWav (scratch.file ("in.wav"), input, c.rate);

        // A bypassed master is the input delayed by the latency; once the latency is removed, the input itself.
        const auto result = renderMaster (optionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), { { "bypass", "on" } }, c.block));
        ASSERT_EQ (result.exitCode, 0) << result.error;
        // The expected latency is one millisecond rounded to whole samples: 48 at 48 kHz, 44 at
        // 44.1 kHz, 96 at 96 kHz and 22 at 22.05 kHz.
        EXPECT_EQ (result.summary.latencySamples, (int) std::lround (c.rate / 1000.0));

        double rate = 0.0;
        const auto output = readWav (scratch.file ("out.wav"), &rate);
        EXPECT_EQ (rate, c.rate);
        // Compares every sample and the lengths together, so an off-by-one in the trim at either
        // end fails the case.
        ASSERT_EQ (output, input) << c.rate << " Hz, block " << c.block;
    }
}

TEST (Renderer, SettingsByTextAndIndexReachTheProcessor)
{
    ScratchDir scratch;
    const int length = 4800;
    // The right channel is silent and the left carries a 0.5-amplitude sine. A mono fold giving (L
    // + R) / 2 therefore puts half the left sine on both outputs.
    Channels input { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length, 0.0f) };
    for (int i = 0; i < length; ++i)
        input[0][(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
    writeWav (scratch.file ("in.wav"), input, 48000.0);

    // The same mode is given once by its name and once by its index, and both must act alike.
    // Dynamics and stereo stages are off, so only the mono fold shapes the signal.
    for (const auto* mono : { "Mono", "1" })
    {
        const auto result = renderMaster (optionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"),
                                                      { { "translationMode", mono }, { "compressorEnabled", "off" },
                                                        { "maximizerEnabled", "off" }, { "stereoEnabled", "off" } }));
        ASSERT_EQ (result.exitCode, 0) << result.error;
        const auto output = readWav (scratch.file ("out.wav"));
        // Every 97th sample is compared at the same index as the input, which holds only if the
        // latency was removed.
        for (int i = 0; i < length; i += 97)
        {
            ASSERT_NEAR (output[0][(size_t) i], 0.5f * input[0][(size_t) i], 1.0e-6f) << mono;
            ASSERT_NEAR (output[1][(size_t) i], 0.5f * input[0][(size_t) i], 1.0e-6f) << mono;
        }
    }
}

TEST (Renderer, IntegerOutputIsDitheredOntoTheGrid)
{
    ScratchDir scratch;
    const int length = 48000;
    // A constant between two 16-bit codes: dither must reproduce it on average.
    const float level = 100.25f / 32768.0f;
    writeWav (scratch.file ("in.wav"), Channels (2, std::vector<float> ((size_t) length, level)), 48000.0);

    auto options = optionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), { { "bypass", "on" } });
    options.format = SampleFormat::int16;
    ASSERT_EQ (renderMaster (options).exitCode, 0);

    int bits = 0;
    const auto output = readWav (scratch.file ("out.wav"), nullptr, &bits);
    EXPECT_EQ (bits, 16);
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const float code = output[0][(size_t) i] * 32768.0f;
        ASSERT_EQ (code, std::round (code));                 // exactly on the 16-bit grid
        ASSERT_LE (std::abs (code - 100.25f), 2.0f);         // within the triangular dither's reach
        sum += (double) code;
    }
    // Over 48000 samples the mean code must land within 0.02 of 100.25, well inside the 0.25 error
    // that rounding alone would leave.
    EXPECT_NEAR (sum / length, 100.25, 0.02);                 // no bias: rounding plus dither averages out
}

TEST (Renderer, RendersTheSameFileEveryTimeInOneProcess)
{
    // The demo's noise and the dither draw from the renderer's own seeded generators: a second render
    // in the same process, after the C library's generator has been reseeded and drawn from, gives
    // the same bytes.
    for (auto format : { SampleFormat::int16, SampleFormat::int24 })
    {
        ScratchDir scratch;
        RenderOptions options;
        options.program = "master";
        options.demo = true;
        options.demoSeconds = 3.0;
        options.format = format;
        options.progress = false;
        options.correction = CorrectionRun::off;

        options.output = scratch.file ("first.wav");
        ASSERT_EQ (renderMaster (options).exitCode, 0);
        ::srandom (1234u);
        for (int i = 0; i < 1000; ++i)
            (void) ::random();
        options.output = scratch.file ("second.wav");
        ASSERT_EQ (renderMaster (options).exitCode, 0);

        juce::MemoryBlock first, second;
        ASSERT_TRUE (scratch.file ("first.wav").loadFileAsData (first));
        ASSERT_TRUE (scratch.file ("second.wav").loadFileAsData (second));
        // The floor is three seconds of two-channel 16-bit audio at 48 kHz, 576000 bytes, so a
        // short or empty file fails before the byte comparison.
        EXPECT_GT (first.getSize(), 3u * 48000u * 2u * 2u);
        EXPECT_TRUE (first == second) << WavSink::bitsFor (format) << " bits";
    }
}

TEST (Renderer, BadInputFailsWithOneLineAndNoOutputFile)
{
    ScratchDir scratch;
    const auto good = scratch.file ("good.wav");
    writeWav (good, noiseChannels (2, 2000, 1), 48000.0);
    const auto garbage = scratch.file ("garbage.wav");
    garbage.replaceWithText ("this is not audio at all, just text pretending to be a wave file");
    const auto threeChannels = scratch.file ("three.wav");
    writeWav (threeChannels, noiseChannels (3, 2000, 2), 48000.0);
    const auto out = scratch.file ("out.wav");
    const auto empty = scratch.file ("empty.wav");
    writeWav (empty, Channels (2, std::vector<float>()), 48000.0);

    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
    // Each case pairs arguments with text the single error line must contain. The cases cover
    // unknown or malformed settings, out-of-range values, missing, unreadable, three-channel or
    // empty input, and output equal to the input. The rest are unknown options, bad --bits or
    // --block values, no output, a missing folder, an unknown program and no arguments at all.
    const Case cases[] {
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--set", "noSuchThing=1" }, "noSuchThing" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--set", "overallGain=loud" }, "loud" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--set", "overallGain=40" }, "overallGain" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--set", "truePeak=maybe" }, "truePeak" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--set", "translationMode=Radio" }, "translationMode" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--set", "oversampling=7" }, "oversampling" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--set", "novalue" }, "ID=VALUE" },
        { { "master", scratch.file ("missing.wav").getFullPathName(), "-o", out.getFullPathName() }, "missing.wav" },
        { { "master", garbage.getFullPathName(), "-o", out.getFullPathName() }, "garbage.wav" },
        { { "master", threeChannels.getFullPathName(), "-o", out.getFullPathName() }, "3 channels" },
        { { "master", empty.getFullPathName(), "-o", out.getFullPathName() }, "no audio" },
        { { "master", good.getFullPathName(), "-o", good.getFullPathName() }, "input" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--frobnicate" }, "--frobnicate" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--bits", "12" }, "--bits" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--block", "0" }, "--block" },
        { { "master", good.getFullPathName() }, "output" },
        { { "master", good.getFullPathName(), "-o", scratch.file ("no/such/folder/out.wav").getFullPathName() }, "folder" },
        { { "mastering", good.getFullPathName(), "-o", out.getFullPathName() }, "mastering" },
        { {}, "program" },
    };

    // Counted after every fixture is written, so any file a failing run creates or leaves behind,
    // temporary or final, shows up as a change.
    const int filesBefore = scratch.countFiles();
    const auto goodBytes = good.loadFileAsString();
    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.args);
        // Trailing whitespace is trimmed first, so a final newline does not count as a second
        // line.
        const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_EQ (lines.size(), 1) << result.output;
        EXPECT_TRUE (lines[0].startsWith ("solmere-render: ")) << result.output;
        EXPECT_TRUE (lines[0].contains (c.mentions)) << result.output;
        EXPECT_FALSE (out.exists());
        EXPECT_EQ (scratch.countFiles(), filesBefore); // no temporary file left behind either
    }
    // The good input, which one case also names as the output, must come through byte for byte
    // unchanged.
    EXPECT_EQ (good.loadFileAsString(), goodBytes);
}

TEST (Renderer, HelpNamesBothProgramsAndDocumentsEveryOption)
{
    const auto overview = runRenderer ({ "--help" });
    EXPECT_EQ (overview.exitCode, 0);
    EXPECT_TRUE (overview.output.contains ("solmere-render master [INPUT] -o OUTPUT")) << overview.output;
    EXPECT_TRUE (overview.output.contains ("solmere-render eq [INPUT] -o OUTPUT")) << overview.output;

    const auto result = runRenderer ({ "master", "--help" });
    EXPECT_EQ (result.exitCode, 0);
    for (const auto* option : { "-o, --output", "--demo", "--demo-seconds", "--block", "--bits", "--set", "--auto", "--mode", "--passage",
                                "--profile", "--target", "--integrated", "--reference", "--report", "--save-state", "--load-state", "--json",
                                "--no-progress", "--help" })
        EXPECT_TRUE (result.output.contains (option)) << option;
}

TEST (Renderer, DemoRenderPrintsASummaryOrJson)
{
    ScratchDir scratch;
    const auto out = scratch.file ("demo.wav");
    const auto text = runRenderer ({ "master", "--demo", "--demo-seconds", "2", "-o", out.getFullPathName() });
    ASSERT_EQ (text.exitCode, 0) << text.output;
    EXPECT_TRUE (text.output.contains (out.getFullPathName()));
    // 48 samples is one millisecond at the demo's 48 kHz rate, the same rule the latency test
    // checks.
    EXPECT_TRUE (text.output.contains ("Latency:     48 samples"));

    double rate = 0.0;
    const auto audio = readWav (out, &rate);
    ASSERT_EQ (audio.size(), 2u);
    // Two seconds at 48 kHz is 96000 frames per channel.
    EXPECT_EQ (audio[0].size(), 96000u);
    EXPECT_EQ (rate, 48000.0);

    const auto json = runRenderer ({ "master", "--demo", "--demo-seconds", "1", "-o", out.getFullPathName(), "--json" });
    ASSERT_EQ (json.exitCode, 0) << json.output;
    const auto parsed = juce::JSON::parse (json.output);
    ASSERT_TRUE (parsed.isObject()) << json.output;
    for (const auto* key : { "integratedLufs", "loudnessRangeLu", "maxMomentaryLufs", "maxShortTermLufs", "input", "truePeakDb",
                             "truePeakToleranceDb", "truePeakAboveCeiling", "compressorGainReductionDb", "limiterGainReductionDb",
                             "latencySamples", "balanceSeconds", "manual" })
        EXPECT_TRUE (parsed.hasProperty (key)) << key;
    EXPECT_EQ ((int) parsed["latencySamples"], 48);
}

TEST (Renderer, BandSettingsShapeTheRenderedFile)
{
    ScratchDir scratch;
    const int length = 96000;
    // The geometric mean of 500 Hz and 1500 Hz, about 866 Hz.
    const double frequency = std::sqrt (500.0 * 1500.0); // the clarity band's centre at frequency 0.5
    Channels input (2, std::vector<float> ((size_t) length));
    for (int i = 0; i < length; ++i)
        input[0][(size_t) i] = input[1][(size_t) i] = 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / 48000.0);
    writeWav (scratch.file ("in.wav"), input, 48000.0);

    const std::vector<std::pair<juce::String, juce::String>> neutral { { "compressorEnabled", "off" }, { "maximizerEnabled", "off" } };
    auto levelWith = [&] (const char* amount)
    {
        auto settings = neutral;
        settings.emplace_back ("clarityAmount", amount);
        EXPECT_EQ (renderMaster (optionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), settings)).exitCode, 0);
        const auto output = readWav (scratch.file ("out.wav"));
        double sum = 0.0;
        // Only the second half is measured, so the filter's start is left out. The return value is
        // the mean power of the left channel in dB.
        for (int i = length / 2; i < length; ++i)
            sum += (double) output[0][(size_t) i] * (double) output[0][(size_t) i];
        return 10.0 * std::log10 (sum / (length / 2));
    };
    // Amount 0.5 is taken as the neutral level. Amounts 1 and 0 must move the tone by +9 dB and -9
    // dB, matching (amount - 0.5) * 18 dB.
    EXPECT_NEAR (levelWith ("1") - levelWith ("0.5"), 9.0, 0.1);
    EXPECT_NEAR (levelWith ("0") - levelWith ("0.5"), -9.0, 0.1);
}

TEST (RendererTruePeak, ReadsPeaksBetweenSamples)
{
    struct Case
    {
        double frequency, phase, amplitude;
    };
    // A quarter-rate sine sampled 45 degrees off its crests shows 0.707 in its samples and peaks at 1.
    const Case cases[] { { 12000.0, 0.25 * juce::MathConstants<double>::pi, 1.0 }, { 997.0, 0.3, 0.5 }, { 15000.0, 1.0, 0.25 },
                         { 5000.0, 0.1, 0.8 } };
    for (const auto& c : cases)
    {
        solmere::render::TruePeakReader reader (2);
        std::vector<float> x (48000);
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Faded in and out: an abrupt start would ring above the sine's own peak, truly.
            const double edge = std::min (1.0, (double) std::min (i, x.size() - 1 - i) / 2000.0);
            x[i] = (float) (edge * c.amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * c.frequency * (double) i / 48000.0 + c.phase));
        }
        // The 48000 samples go in as 20000 and then 28000, so the peak is read from a stream split
        // across two calls.
        reader.process (1, x.data(), 20000);
        reader.process (1, x.data() + 20000, 28000);
        reader.finish();
        // The standard's filter reads a sine up to its passband ripple high, never noticeably low.
        const double error = 20.0 * std::log10 ((double) reader.getPeak() / c.amplitude);
        EXPECT_GE (error, -0.05) << c.frequency << " Hz";
        EXPECT_LE (error, solmere::render::TruePeakReader::filterOverReadDb) << c.frequency << " Hz";
    }
}
