#pragma once

#include "tools/render/DemoMix.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace solmere::render
{
/** A stream of input audio the renderer pulls block by block. */
class InputSource
{
public:
    virtual ~InputSource() = default;
    virtual double getSampleRate() const = 0;
    virtual int getNumChannels() const = 0;
    virtual juce::int64 getLengthInSamples() const = 0;

    /** Fills the first numSamples samples of every channel of the buffer with the next input. */
    virtual void read (juce::AudioBuffer<float>& buffer, int numSamples) = 0;

    /** Moves the read position to a sample. */
    virtual void seek (juce::int64 position) = 0;
};

/** Opens WAV, AIFF, FLAC or Ogg Vorbis files; returns null with an error message when it cannot. */
std::unique_ptr<InputSource> openFileSource (const juce::File& file, juce::String& error);

/** The built-in demo mix, stereo at 48 kHz. */
std::unique_ptr<InputSource> makeDemoSource (double seconds);
} // namespace solmere::render
