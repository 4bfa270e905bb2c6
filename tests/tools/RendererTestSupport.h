#pragma once

#include "tools/render/Renderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <random>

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

inline RenderOptions optionsFor (const juce::File& input, const juce::File& output, std::vector<std::pair<juce::String, juce::String>> settings, int block = 512)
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
} // namespace solmere::render::test