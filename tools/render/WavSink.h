#pragma once

#include "tools/render/CommonOptions.h"
#include "tools/render/OutputFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace solmere::render
{
/** TPDF dither of one LSB peak on each side: the sum of two independent uniform draws in [0, 1),
    less 1. The draws come from a counter run through an integer hash, so a whole block is filled
    in one loop without a dependency from one draw to the next, and a render is the same file every
    time. */
class TpdfDither
{
public:
    /** Fills count values in (-1, 1). */
    void fill (float* out, int count) noexcept;

private:
    std::uint32_t counter = 0x5eedu;
};

/** Writes a WAV or FLAC file through a temporary file beside the target: the target appears complete
    (commit succeeded) or not at all, and an interrupted render removes the temporary file. Integer
    formats are quantised here with TPDF dither; samples of exactly zero (digital silence) are written
    as zero without dither. */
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
    int pendingSlot = -1;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    SampleFormat format;
    bool flac = false;
    int numChannels;
    std::vector<std::vector<int>> quantised;
    std::vector<float> dither;
    TpdfDither ditherSource; // its own, so a render is the same file every time
    juce::String error;
};
} // namespace solmere::render
