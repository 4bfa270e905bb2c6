#include "EqRendererTestSupport.h"

#include "tools/render/WavSink.h"

#include <cstdlib>

using namespace solmere::render;
using namespace solmere::render::test;

TEST (EqRenderer, FileStartsWithTheEqAsSet)
{
    // A sine at a band's centre frequency comes out raised by exactly the band's gain (the peaking
    // filter's gain at its centre), and so from the file's first samples: the EQ is settled before
    // the file starts. Mono, with an odd block size.
    struct Case
    {
        juce::String id, value;
        double frequencyHz, expectedDb;
        double fromSeconds; // once the filter's own response to the sine's start has died away
    };
    const Case cases[] {
        { "bodyAmount", "0.8", 331.6625, 5.4, 0.03 }, // (0.8 - 0.5) * 18 dB at the band's centre
        { "clarityAmount", "0.2", 866.0254, -5.4, 0.03 },
        { "overallGain", "-6", 1000.0, -6.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + "=" + c.value);
        ScratchDir scratch;
        const double rate = 48000.0;
        const int length = 48000;
        Channels input { std::vector<float> ((size_t) length) };
        for (int i = 0; i < length; ++i)
            input[0][(size_t) i] = 0.25f * (float) std::sin (6.283185307179586 * c.frequencyHz * i / rate);
        writeWav (scratch.file ("in.wav"), input, rate);

        const auto result = renderEq (eqOptionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), { { c.id, c.value } }, 333));
        ASSERT_EQ (result.exitCode, 0) << result.error;
        const auto output = readWav (scratch.file ("out.wav"));
        ASSERT_EQ (output.size(), 1u);
        ASSERT_EQ (output[0].size(), (size_t) length);

        // Four periods of the sine at the start and at the end.
        const auto periods = (size_t) std::lround (rate / c.frequencyHz * 4.0);
        const auto from = (size_t) std::lround (c.fromSeconds * rate);
        const auto startDb = 20.0 * std::log10 (rmsOf (output[0], from, periods) / rmsOf (input[0], from, periods));
        const auto end = (size_t) length - periods;
        const auto endDb = 20.0 * std::log10 (rmsOf (output[0], end, periods) / rmsOf (input[0], end, periods));
        EXPECT_NEAR (startDb, c.expectedDb, 0.1);
        EXPECT_NEAR (endDb, c.expectedDb, 0.1);
    }
}

TEST (EqRenderer, FlatOrBypassedEqKeepsTheInputSampleForSample)
{
    struct Case
    {
        std::vector<std::pair<juce::String, juce::String>> settings;
        float tolerance;
        int block; // odd, tiny and larger than the file, as hosts hand them over
    };
    const Case cases[] {
        { {}, 1.0e-5f, 64 },                                           // flat bands, no cuts: transparent up to rounding
        { {}, 1.0e-5f, 1 },
        { { { "bypass", "on" } }, 0.0f, 333 },                         // bypass: bit for bit
        { { { "bodyAmount", "0.9" }, { "bypass", "on" } }, 0.0f, 65536 }, // whatever the EQ is set to
    };
    for (const auto& c : cases)
    {
        ScratchDir scratch;
        const auto input = noiseChannels (2, 7001, 5);
        writeWav (scratch.file ("in.wav"), input, 44100.0);
        const auto result = renderEq (eqOptionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), c.settings, c.block));
        ASSERT_EQ (result.exitCode, 0) << result.error;
        EXPECT_EQ (result.summary.latencySamples, 0);
        const auto output = readWav (scratch.file ("out.wav"));
        ASSERT_EQ (output.size(), 2u);
        ASSERT_EQ (output[0].size(), input[0].size());
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < input[ch].size(); ++i)
                ASSERT_NEAR (output[ch][i], input[ch][i], c.tolerance) << "block " << c.block << ", channel " << ch << ", sample " << i;
    }
}

TEST (EqRenderer, SilenceStaysDigitalSilenceInIntegerFiles)
{
    // TPDF dither is for audio: exact zeros go out as zeros, with the EQ boosting and all.
    for (auto format : { SampleFormat::int16, SampleFormat::int24 })
    {
        ScratchDir scratch;
        writeWav (scratch.file ("in.wav"), Channels (2, std::vector<float> (9000, 0.0f)), 48000.0);
        auto options = eqOptionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), { { "airAmount", "1" } });
        options.format = format;
        ASSERT_EQ (renderEq (options).exitCode, 0);
        int bits = 0;
        const auto output = readWav (scratch.file ("out.wav"), nullptr, &bits);
        EXPECT_EQ (bits, WavSink::bitsFor (format));
        for (const auto& channel : output)
            for (float x : channel)
                ASSERT_EQ (x, 0.0f);
    }
}

TEST (EqRenderer, RendersTheSameDemoEveryTimeInOneProcess)
{
    // The demo's breath noise and the dither draw from their own seeded generators.
    ScratchDir scratch;
    EqRenderOptions options;
    options.program = "eq";
    options.demo = true;
    options.demoSeconds = 3.0;
    options.format = SampleFormat::int16;
    options.progress = false;
    options.demoSource = DemoSourceKind::vocals;

    options.output = scratch.file ("first.wav");
    ASSERT_EQ (renderEq (options).exitCode, 0);
    ::srandom (77u);
    for (int i = 0; i < 1000; ++i)
        (void) ::random();
    options.output = scratch.file ("second.wav");
    ASSERT_EQ (renderEq (options).exitCode, 0);

    juce::MemoryBlock first, second;
    ASSERT_TRUE (scratch.file ("first.wav").loadFileAsData (first));
    ASSERT_TRUE (scratch.file ("second.wav").loadFileAsData (second));
    EXPECT_GT (first.getSize(), 3u * 48000u * 2u * 2u);
    EXPECT_TRUE (first == second);
}

TEST (EqRenderer, SummaryReportsTheGoalTheSourceAndTheSettings)
{
    ScratchDir scratch;
    EqRenderOptions options;
    options.program = "eq";
    options.demo = true;
    options.demoSeconds = 2.0;
    options.progress = false;
    options.output = scratch.file ("out.wav");
    options.goal = findLearnGoal ("vocal-airy");
    options.settings = { { "presenceAmount", "0.75" }, { "lowCut", "0.3" } };

    const auto result = renderEq (options);
    ASSERT_EQ (result.exitCode, 0) << result.error;
    const auto& s = result.summary;
    EXPECT_EQ (s.goalId, "vocal-airy");
    EXPECT_EQ (s.selectedSource, "Vocals");
    EXPECT_FALSE (s.detecting);
    EXPECT_EQ (s.sourceConfidence, 1.0f);
    EXPECT_NEAR (s.bandGainDb[3], 4.5f, 0.01f); // presence (index 3): (0.75 - 0.5) * 18 dB
    EXPECT_GT (s.lowCutHz, 0.0f);
    EXPECT_EQ (s.highCutHz, 0.0f);

    const auto text = formatEqSummary (s);
    EXPECT_TRUE (text.contains ("(vocal-airy)")) << text;
    EXPECT_TRUE (text.contains ("Presence 4.5 dB")) << text;
    const auto json = juce::JSON::parse (formatEqJson (s));
    EXPECT_EQ (json["goalId"].toString(), "vocal-airy");
    EXPECT_EQ (json["source"].toString(), "Vocals");
    EXPECT_TRUE (json["detection"].isVoid()); // only when the source is detected
    EXPECT_NEAR ((double) json["settings"]["presenceGainDb"], 4.5, 0.01);
}
