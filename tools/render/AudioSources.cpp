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
} // namespace

StreamSource::StreamSource (double sampleRate, double seconds)
    : rate (sampleRate), length ((juce::int64) std::llround (seconds * sampleRate))
{
}

void StreamSource::read (juce::AudioBuffer<float>& buffer, int numSamples)
{
    renderNext (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    position += numSamples;
}

void StreamSource::seek (juce::int64 target)
{
    if (target < position)
    {
        restart();
        position = 0;
    }
    juce::AudioBuffer<float> scratch (2, 4096);
    while (position < target)
        read (scratch, (int) std::min<juce::int64> (4096, target - position));
}

std::unique_ptr<InputSource> openFileSource (const juce::File& file, juce::String& error, const char* purpose)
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
                + " channels; only mono and stereo files can be " + purpose;
        return nullptr;
    }
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
    {
        error = "'" + file.getFullPathName() + "' has an unsupported sample rate (" + juce::String (reader->sampleRate) + " Hz)";
        return nullptr;
    }
    return std::make_unique<FileSource> (std::move (reader));
}

} // namespace solmere::render
