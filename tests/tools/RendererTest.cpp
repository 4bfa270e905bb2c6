#include "tools/render/Renderer.h"
#include "tools/render/TruePeakReader.h"

#include "core/BandModel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <random>

using namespace solmere::render;

namespace
{
using Channels = std::vector<std::vector<float>>;

/** A scratch folder per test, removed afterwards. */
struct ScratchDir
{
    ScratchDir() { dir.createDirectory(); }
    ~ScratchDir() { dir.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }
    int countFiles() const { return dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*")
                                 + dir.getNumberOfChildFiles (juce::File::findFiles, ".*"); }
    juce::File dir = juce::File::createTempFile ("solmere-render-test");
};

void writeWav (const juce::File& file, const Channels& audio, double rate, int bits = 32)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned) audio.size(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    std::vector<const float*> pointers;
    for (const auto& ch : audio)
        pointers.push_back (ch.data());
    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) audio[0].size()));
}

Channels readWav (const juce::File& file, double* rate = nullptr, int* bits = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    if (rate != nullptr)
        *rate = reader->sampleRate;
    if (bits != nullptr)
        *bits = (int) reader->bitsPerSample;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    Channels out ((size_t) buffer.getNumChannels());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        out[(size_t) ch].assign (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());
    return out;
}

Channels noiseChannels (int channels, int length, unsigned seed, float amplitude = 0.4f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    Channels out ((size_t) channels, std::vector<float> ((size_t) length));
    for (auto& ch : out)
        for (auto& x : ch)
            x = uniform (random);
    return out;
}

struct RunResult
{
    int exitCode;
    juce::String output;
};

/** Runs the real executable, stdout and stderr together. */
RunResult runRenderer (const juce::StringArray& args)
{
    juce::ChildProcess child;
    juce::StringArray command { SOLMERE_RENDER_EXECUTABLE };
    command.addArray (args);
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };
    const auto text = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return { (int) child.getExitCode(), text };
}

RenderOptions optionsFor (const juce::File& input, const juce::File& output, std::vector<std::pair<juce::String, juce::String>> settings, int block = 512)
{
    RenderOptions o;
    o.program = "master";
    o.input = input;
    o.output = output;
    o.blockSize = block;
    o.format = SampleFormat::float32;
    o.settings = std::move (settings);
    o.progress = false;
    o.correction = CorrectionRun::off; // the manual master unless a test asks for the automatic one
    return o;
}
} // namespace

TEST (Renderer, LatencyIsRemovedSampleExactly)
{
    struct Case
    {
        double rate;
        int channels, block, length;
    };
    const Case cases[] { { 48000.0, 2, 512, 10000 }, { 44100.0, 1, 7, 3001 }, { 96000.0, 2, 4096, 5000 }, { 22050.0, 2, 1, 300 } };
    for (const auto& c : cases)
    {
        ScratchDir scratch;
        const auto input = noiseChannels (c.channels, c.length, 99);
        writeWav (scratch.file ("in.wav"), input, c.rate);

        // A bypassed master is the input delayed by the latency; once the latency is removed, the input itself.
        const auto result = renderMaster (optionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"), { { "bypass", "on" } }, c.block));
        ASSERT_EQ (result.exitCode, 0) << result.error;
        EXPECT_EQ (result.summary.latencySamples, (int) std::lround (c.rate / 1000.0));

        double rate = 0.0;
        const auto output = readWav (scratch.file ("out.wav"), &rate);
        EXPECT_EQ (rate, c.rate);
        ASSERT_EQ (output, input) << c.rate << " Hz, block " << c.block;
    }
}

TEST (Renderer, SettingsByTextAndIndexReachTheProcessor)
{
    ScratchDir scratch;
    const int length = 4800;
    Channels input { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length, 0.0f) };
    for (int i = 0; i < length; ++i)
        input[0][(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
    writeWav (scratch.file ("in.wav"), input, 48000.0);

    for (const auto* mono : { "Mono", "1" })
    {
        const auto result = renderMaster (optionsFor (scratch.file ("in.wav"), scratch.file ("out.wav"),
                                                      { { "translationMode", mono }, { "compressorEnabled", "off" },
                                                        { "maximizerEnabled", "off" }, { "stereoEnabled", "off" } }));
        ASSERT_EQ (result.exitCode, 0) << result.error;
        const auto output = readWav (scratch.file ("out.wav"));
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
    EXPECT_NEAR (sum / length, 100.25, 0.02);                 // no bias: rounding plus dither averages out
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

    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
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
        { { "master", good.getFullPathName(), "-o", good.getFullPathName() }, "input" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--frobnicate" }, "--frobnicate" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--bits", "12" }, "--bits" },
        { { "master", good.getFullPathName(), "-o", out.getFullPathName(), "--block", "0" }, "--block" },
        { { "master", good.getFullPathName() }, "output" },
        { { "master", good.getFullPathName(), "-o", scratch.file ("no/such/folder/out.wav").getFullPathName() }, "folder" },
        { { "mastering", good.getFullPathName(), "-o", out.getFullPathName() }, "mastering" },
        { {}, "program" },
    };

    const int filesBefore = scratch.countFiles();
    const auto goodBytes = good.loadFileAsString();
    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.args);
        const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_EQ (lines.size(), 1) << result.output;
        EXPECT_TRUE (lines[0].startsWith ("solmere-render: ")) << result.output;
        EXPECT_TRUE (lines[0].contains (c.mentions)) << result.output;
        EXPECT_FALSE (out.exists());
        EXPECT_EQ (scratch.countFiles(), filesBefore); // no temporary file left behind either
    }
    EXPECT_EQ (good.loadFileAsString(), goodBytes);
}

TEST (Renderer, HelpDocumentsEveryOption)
{
    const auto result = runRenderer ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    for (const auto* option : { "-o, --output", "--demo", "--demo-seconds", "--block", "--bits", "--set", "--auto", "--mode", "--passage",
                                "--profile", "--target", "--reference", "--report", "--save-state", "--load-state", "--json",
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
    EXPECT_TRUE (text.output.contains ("Latency:     48 samples"));

    double rate = 0.0;
    const auto audio = readWav (out, &rate);
    ASSERT_EQ (audio.size(), 2u);
    EXPECT_EQ (audio[0].size(), 96000u);
    EXPECT_EQ (rate, 48000.0);

    const auto json = runRenderer ({ "master", "--demo", "--demo-seconds", "1", "-o", out.getFullPathName(), "--json" });
    ASSERT_EQ (json.exitCode, 0) << json.output;
    const auto parsed = juce::JSON::parse (json.output);
    ASSERT_TRUE (parsed.isObject()) << json.output;
    for (const auto* key : { "integratedLufs", "shortTermLufs", "momentaryLufs", "truePeakDb", "compressorGainReductionDb",
                             "limiterGainReductionDb", "latencySamples" })
        EXPECT_TRUE (parsed.hasProperty (key)) << key;
    EXPECT_EQ ((int) parsed["latencySamples"], 48);
}

TEST (Renderer, BandSettingsShapeTheRenderedFile)
{
    ScratchDir scratch;
    const int length = 96000;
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
        for (int i = length / 2; i < length; ++i)
            sum += (double) output[0][(size_t) i] * (double) output[0][(size_t) i];
        return 10.0 * std::log10 (sum / (length / 2));
    };
    EXPECT_NEAR (levelWith ("1") - levelWith ("0.5"), 9.0, 0.1);
    EXPECT_NEAR (levelWith ("0") - levelWith ("0.5"), -9.0, 0.1);
}

namespace
{
/** Seeded stereo pink noise (a sum of one-pole filtered white noises), about -20 dBFS RMS. */
Channels pinkNoise (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);
    Channels out (2, std::vector<float> ((size_t) length));
    for (auto& channel : out)
    {
        float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0;
        for (auto& x : channel)
        {
            const float w = white (random);
            b0 = 0.99886f * b0 + w * 0.0555179f;
            b1 = 0.99332f * b1 + w * 0.0750759f;
            b2 = 0.96900f * b2 + w * 0.1538520f;
            b3 = 0.86650f * b3 + w * 0.3104856f;
            b4 = 0.55000f * b4 + w * 0.5329522f;
            b5 = -0.7616f * b5 - w * 0.0168980f;
            x = 0.025f * (b0 + b1 + b2 + b3 + b4 + b5 + w * 0.5362f);
        }
    }
    return out;
}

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
    const int length = 48000 * 20;
    writeWav (scratch.file ("pink.wav"), pinkNoise (length, 5), 48000.0);

    // The same noise with presence raised 6 dB, made by the manual master itself.
    auto raise = optionsFor (scratch.file ("pink.wav"), scratch.file ("bright.wav"),
                             { { "presenceAmount", juce::String (0.5 + 6.0 / 18.0) }, { "compressorEnabled", "off" }, { "maximizerEnabled", "off" } });
    ASSERT_EQ (renderMaster (raise).exitCode, 0);

    auto master = [&] (const char* input, const char* output)
    {
        auto o = optionsFor (scratch.file (input), scratch.file (output), {});
        o.correction = CorrectionRun::learnThenHold;
        o.target = "-14 LUFS";
        const auto result = renderMaster (o);
        EXPECT_EQ (result.exitCode, 0) << result.error;
        return result.summary;
    };
    const auto plain = master ("pink.wav", "pink-master.wav");
    const auto bright = master ("bright.wav", "bright-master.wav");

    EXPECT_LT (bright.settled.bandGainDb[solmere::presence], plain.settled.bandGainDb[solmere::presence] - 0.2f)
        << "the raised band is cut back";
    EXPECT_LT (bright.settled.bandGainDb[solmere::presence], 0.0f);
    for (const auto& s : { plain, bright })
    {
        // Near the target: the lift holds back a little for dynamic material and for heavy limiting.
        EXPECT_GT (s.integratedLufs, -14.0f - 3.0f);
        EXPECT_LT (s.integratedLufs, -14.0f + 0.5f);
        EXPECT_LE (s.truePeakDb, -1.5f + 1.0f);
        const auto audio = readWav (s.output);
        float peak = 0.0f;
        for (const auto& channel : audio)
            for (float x : channel)
                peak = std::max (peak, std::abs (x));
        EXPECT_LE (peak, std::pow (10.0f, -1.5f / 20.0f) * 1.0001f) << "no sample above the ceiling";
    }
}

TEST (RendererAuto, TheRenderStartsSettled)
{
    ScratchDir scratch;
    // Stationary material: one 2 s stretch of pink noise, eight times over.
    const int period = 96000, length = period * 8;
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
    EXPECT_GT (result.summary.passageEndSeconds - result.summary.passageStartSeconds, 7.9);

    // Held from the first sample: the first period comes out as the last one does.
    const auto output = readWav (scratch.file ("out.wav"));
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const double first = rmsDb (output[ch], 0, (size_t) period);
        const double last = rmsDb (output[ch], (size_t) (length - period), (size_t) length);
        EXPECT_NEAR (first, last, 0.05) << "channel " << ch;
        double difference = 0.0;
        for (int i = 0; i < period; ++i)
            difference += std::pow ((double) output[ch][(size_t) i] - (double) output[ch][(size_t) (length - period + i)], 2.0);
        EXPECT_LT (10.0 * std::log10 (difference / period + 1.0e-30) - last, -30.0) << "channel " << ch;
    }
}

TEST (RendererAuto, PassageAndModeOptions)
{
    ScratchDir scratch;
    writeWav (scratch.file ("pink.wav"), pinkNoise (48000 * 12, 3), 48000.0);
    const auto learned = runRenderer ({ "master", scratch.file ("pink.wav").getFullPathName(), "-o", scratch.file ("a.wav").getFullPathName(),
                                        "--passage", "2-10", "--profile", "Warm", "--target", "-12", "--json" });
    ASSERT_EQ (learned.exitCode, 0) << learned.output;
    const auto json = juce::JSON::parse (learned.output);
    EXPECT_EQ (json["correction"].toString(), "learn");
    EXPECT_EQ ((double) json["passageStartSeconds"], 2.0);
    EXPECT_EQ ((double) json["passageEndSeconds"], 10.0);
    EXPECT_EQ (json["profile"].toString(), "Warm");
    EXPECT_EQ (json["loudnessTarget"].toString(), "-12 LUFS");
    EXPECT_TRUE (json["settled"].hasProperty ("presenceGainDb"));

    const auto follow = runRenderer ({ "master", scratch.file ("pink.wav").getFullPathName(), "-o", scratch.file ("b.wav").getFullPathName(),
                                       "--mode", "follow", "--json" });
    ASSERT_EQ (follow.exitCode, 0) << follow.output;
    EXPECT_EQ (juce::JSON::parse (follow.output)["correction"].toString(), "follow");

    for (const auto& args : { juce::StringArray { "--passage", "5-30" }, juce::StringArray { "--passage", "8-3" },
                              juce::StringArray { "--profile", "Shiny" }, juce::StringArray { "--target", "-20" },
                              juce::StringArray { "--mode", "sideways" }, juce::StringArray { "--auto", "--set", "correct=off" } })
    {
        juce::StringArray command { "master", scratch.file ("pink.wav").getFullPathName(), "-o", scratch.file ("c.wav").getFullPathName() };
        command.addArray (args);
        const auto result = runRenderer (command);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ") << ": " << result.output;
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
            const float high = x - previous;
            previous = x;
            x += 2.5f * high;
        }
    }
    return out;
}

juce::var renderJson (const juce::StringArray& args)
{
    const auto result = runRenderer (args);
    EXPECT_EQ (result.exitCode, 0) << args.joinIntoString (" ") << ": " << result.output;
    return juce::JSON::parse (result.output);
}
} // namespace

TEST (RendererReference, MasteringMovesTowardsTheReferenceBalance)
{
    ScratchDir scratch;
    writeWav (scratch.file ("mix.wav"), pinkNoise (48000 * 16, 21), 48000.0);
    writeWav (scratch.file ("reference.wav"), brightNoise (48000 * 12, 22), 48000.0);
    const auto mix = scratch.file ("mix.wav").getFullPathName(), reference = scratch.file ("reference.wav").getFullPathName();

    const auto before = renderJson ({ "master", mix, "-o", scratch.file ("before.wav").getFullPathName(), "--reference", reference,
                                      "--set", "correct=off", "--set", "bypass=on", "--json" });
    const auto after = renderJson ({ "master", mix, "-o", scratch.file ("after.wav").getFullPathName(), "--reference", reference,
                                     "--report", scratch.file ("report.txt").getFullPathName(), "--json" });
    ASSERT_TRUE ((bool) before["balanceAvailable"]);
    ASSERT_TRUE ((bool) after["balanceAvailable"]);
    EXPECT_TRUE ((bool) after["reference"]);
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

    const auto first = renderJson ({ "master", scratch.file ("one.wav").getFullPathName(), "-o", scratch.file ("one-m.wav").getFullPathName(),
                                     "--profile", "Punch", "--set", "punchLock=off", "--save-state", state.getFullPathName(), "--json" });
    ASSERT_TRUE (state.existsAsFile());
    const auto second = renderJson ({ "master", scratch.file ("two.wav").getFullPathName(), "-o", scratch.file ("two-m.wav").getFullPathName(),
                                      "--load-state", state.getFullPathName(), "--json" });
    EXPECT_EQ (second["correction"].toString(), "state");
    EXPECT_EQ (second["profile"].toString(), "Punch");

    auto* a = first["settled"].getDynamicObject();
    auto* b = second["settled"].getDynamicObject();
    ASSERT_TRUE (a != nullptr && b != nullptr);
    for (const auto& property : a->getProperties())
        EXPECT_NEAR ((double) property.value, (double) b->getProperty (property.name), 1.0e-3) << property.name.toString();

    const auto garbage = scratch.file ("garbage.state");
    garbage.replaceWithText ("<html/>");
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
        reader.process (1, x.data(), 20000);
        reader.process (1, x.data() + 20000, 28000);
        reader.finish();
        EXPECT_NEAR (20.0 * std::log10 ((double) reader.getPeak()), 20.0 * std::log10 (c.amplitude), 0.05) << c.frequency << " Hz";
    }
}
