#pragma once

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

    /** Something the user should know about the input (a file shorter than its header says), or empty. */
    virtual juce::String getWarning() const { return {}; }
};

/** A synthesized stereo signal of a given length. It streams: each read continues where the last
    one stopped; going back means starting again, going forward renders and drops. */
class StreamSource : public InputSource
{
public:
    StreamSource (double sampleRate, double seconds);

    double getSampleRate() const override { return rate; }
    int getNumChannels() const override { return 2; }
    juce::int64 getLengthInSamples() const override { return length; }
    void read (juce::AudioBuffer<float>& buffer, int numSamples) override;
    void seek (juce::int64 target) override;

protected:
    /** Starts the signal again from its first sample. */
    virtual void restart() = 0;

    /** Writes the next numSamples samples of the left and right channels. */
    virtual void renderNext (float* left, float* right, int numSamples) = 0;

private:
    double rate;
    juce::int64 length;
    juce::int64 position = 0;
};

/** Opens WAV, AIFF, FLAC or Ogg Vorbis files, mono or stereo; returns null with an error message
    when it cannot. The message says what the channel limit is for, such as "mastered". */
std::unique_ptr<InputSource> openFileSource (const juce::File& file, juce::String& error, const char* purpose);
} // namespace solmere::render
