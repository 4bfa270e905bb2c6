#include "tools/render/AudioSources.h"

namespace solmere::render
{
namespace
{
    class FileSource final : public InputSource
    {
    public:
        explicit FileSource (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r)) {}

        double getSampleRate() const override { return reader->sampleRate; }
        int getNumChannels() const override { return (int) reader->numChannels; }
        juce::int64 getLengthInSamples() const override { return reader->lengthInSamples; }

        void read (juce::AudioBuffer<float>& buffer, int numSamples) override
        {
            reader->read (&buffer, 0, numSamples, position, true, true);
            position += numSamples;
        }

        void seek (juce::int64 newPosition) override { position = newPosition; }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::int64 position = 0;
    };

    class DemoSource final : public InputSource
    {
    public:
        explicit DemoSource (double seconds) : length ((juce::int64) std::llround (seconds * mix.getSampleRate())) {}

        double getSampleRate() const override { return mix.getSampleRate(); }
        int getNumChannels() const override { return 2; }
        juce::int64 getLengthInSamples() const override { return length; }

        void read (juce::AudioBuffer<float>& buffer, int numSamples) override
        {
            mix.render (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
            position += numSamples;
        }

        // The mix is a stream: going back means starting again; going forward renders and drops.
        void seek (juce::int64 target) override
        {
            if (target < position)
            {
                mix = DemoMix();
                position = 0;
            }
            juce::AudioBuffer<float> scratch (2, 4096);
            while (position < target)
                read (scratch, (int) std::min<juce::int64> (4096, target - position));
        }

    private:
        DemoMix mix;
        juce::int64 length;
        juce::int64 position = 0;
    };
} // namespace

std::unique_ptr<InputSource> openFileSource (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "cannot read '" + file.getFullPathName() + "': no such file";
        return nullptr;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read '" + file.getFullPathName() + "': not a readable WAV, AIFF, FLAC or Ogg Vorbis file";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "'" + file.getFullPathName() + "' has " + juce::String (reader->numChannels)
                + " channels; only mono and stereo files can be mastered";
        return nullptr;
    }
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
    {
        error = "'" + file.getFullPathName() + "' has an unsupported sample rate (" + juce::String (reader->sampleRate) + " Hz)";
        return nullptr;
    }
    return std::make_unique<FileSource> (std::move (reader));
}

std::unique_ptr<InputSource> makeDemoSource (double seconds)
{
    return std::make_unique<DemoSource> (seconds);
}
} // namespace solmere::render
