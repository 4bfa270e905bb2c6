#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <random>

// Files, signals, the renderer's executable and an independent loudness meter, for the tests of
// every program's renderer. SOLMERE_RENDER_EXECUTABLE is the solmere-render executable.
namespace solmere::render::test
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

inline void writeWav (const juce::File& file, const Channels& audio, double rate, int bits = 32)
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

inline Channels readWav (const juce::File& file, double* rate = nullptr, int* bits = nullptr)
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

inline Channels noiseChannels (int channels, int length, unsigned seed, float amplitude = 0.4f)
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
inline RunResult runRenderer (const juce::StringArray& args)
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

/** Seeded stereo pink noise (a sum of one-pole filtered white noises), about -20 dBFS RMS. */
inline Channels pinkNoise (int length, unsigned seed)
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

/** Runs the real executable and parses its --json output (the test fails on a non-zero exit). */
inline juce::var renderJson (const juce::StringArray& args)
{
    RunResult result { -1, {} };
    {
        juce::ChildProcess child;
        juce::StringArray command { SOLMERE_RENDER_EXECUTABLE };
        command.addArray (args);
        if (child.start (command, juce::ChildProcess::wantStdOut))
        {
            result.output = child.readAllProcessOutput();
            child.waitForProcessToFinish (120000);
            result.exitCode = (int) child.getExitCode();
        }
    }
    EXPECT_EQ (result.exitCode, 0) << args.joinIntoString (" ") << ": " << result.output;
    return juce::JSON::parse (result.output);
}

/** What ffmpeg's ebur128 filter, an independent loudness meter, reads from a file. */
struct Ebur128Reading
{
    bool available = false;
    double integrated = -70.0, range = 0.0, maxMomentary = -120.7, maxShortTerm = -120.7;
};

/** Runs ffmpeg's ebur128 over a file with its per-100 ms metadata (three decimals, where the printed
    summary has one): the final integrated loudness and loudness range, the largest momentary and
    short-term values. Not available when ffmpeg is missing. */
inline Ebur128Reading readEbur128 (const juce::File& file)
{
    Ebur128Reading reading;
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { "ffmpeg", "-nostats", "-hide_banner", "-v", "error", "-i", file.getFullPathName(), "-af",
                                           "ebur128=metadata=1,ametadata=mode=print:file=-", "-f", "null", "-" },
                       juce::ChildProcess::wantStdOut))
        return reading;
    const auto lines = juce::StringArray::fromLines (child.readAllProcessOutput());
    child.waitForProcessToFinish (60000);
    if (child.getExitCode() != 0)
        return reading;
    for (const auto& line : lines)
    {
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
        if (line.startsWith ("lavfi.r128.M="))
            reading.maxMomentary = std::max (reading.maxMomentary, value);
        else if (line.startsWith ("lavfi.r128.S="))
            reading.maxShortTerm = std::max (reading.maxShortTerm, value);
        else if (line.startsWith ("lavfi.r128.I="))
            reading.integrated = value, reading.available = true;
        else if (line.startsWith ("lavfi.r128.LRA="))
            reading.range = value;
    }
    return reading;
}

/** Skips the calling test when ffmpeg cannot be run (scripts/setup.sh installs it). */
#define SOLMERE_REQUIRE_FFMPEG()                                                                          \
    if (juce::File ("/usr/bin/ffmpeg").existsAsFile() == false && juce::File ("/usr/local/bin/ffmpeg").existsAsFile() == false) \
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)"
} // namespace solmere::render::test
