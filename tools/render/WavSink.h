#pragma once

#include "tools/render/CommonOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <random>
#include <vector>

namespace solmere::render
{
/** Writes a WAV file through a temporary file beside the target: the target appears complete
    (commit succeeded) or not at all. Integer formats are quantised here with TPDF dither; samples
    of exactly zero (digital silence) are written as zero without dither. */
class WavSink
{
public:
    WavSink (const juce::File& target, double sampleRate, int numChannels, SampleFormat format, int maxBlockSize);
    ~WavSink();

    /** Empty when the sink is ready, otherwise why it is not. */
    const juce::String& getError() const noexcept { return error; }

    /** Appends count frames of the buffer starting at start. */
    bool write (const juce::AudioBuffer<float>& buffer, int start, int count);

    /** Finishes the file and moves it onto the target. */
    bool commit();

    static int bitsFor (SampleFormat format) noexcept;

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    SampleFormat format;
    int numChannels;
    std::vector<std::vector<int>> quantised;
    std::minstd_rand ditherSource { 0x5eedu }; // its own, so a render is the same file every time
    juce::String error;
};
} // namespace solmere::render
