/*
 * Opens audio files as input sources and implements the stream source's reading and seeking.
 * openFileSource refuses directories, missing files, unreadable formats, files with other than one
 * or two channels and sample rates outside 8–768 kHz, writing the reason into error. For a WAV
 * whose data chunk is shorter than its header says, it reads only the frames present and sets a
 * warning. FileSource reads from its reader at a position of its own. StreamSource produces audio
 * with renderNext and can only move forward, so seeking backwards restarts it.
 */
#include "tools/render/AudioSources.h"

#include <cstring>
#include <optional>

namespace solmere::render
{
namespace
{
    /** The frames a RIFF WAV file's data chunk really holds, counted from the file's size: a file cut
        short (a copy or a recording that stopped) keeps the length its header promised. Nothing when
        the file is not a plain RIFF WAV with a data chunk. */
    std::optional<juce::int64> framesPresentInWav (const juce::File& file, int blockAlign)
    {
        // A blockAlign of zero or less would make the final division meaningless, so it returns
        // nothing.
        juce::FileInputStream in (file);
        if (! in.openedOk() || blockAlign <= 0)
            return std::nullopt;
        char id[4];
        // Only a file starting with the RIFF tag is walked; any other start returns nothing.
        if (in.read (id, 4) != 4 || std::memcmp (id, "RIFF", 4) != 0)
            return std::nullopt;
        // Skips the 4-byte RIFF size and the 4-byte "WAVE" tag to reach the first chunk.
        in.skipNextBytes (8); // RIFF size, "WAVE"
        while (! in.isExhausted())
        {
            if (in.read (id, 4) != 4)
                return std::nullopt;
            // JUCE reads the size little-endian. It goes through uint32 so a size above 2^31 stays
            // positive in the 64-bit value.
            const auto size = (juce::int64) (juce::uint32) in.readInt();
            if (std::memcmp (id, "data", 4) == 0)
            {
                // Takes the smaller of the declared size and the bytes left, floored at zero, then
                // divides down to whole frames. For example, stereo 16-bit has a blockAlign of 4;
                // a declared 40000 bytes with 30002 left gives 7500 frames.
                const auto present = std::max<juce::int64> (0, std::min (size, in.getTotalLength() - in.getPosition()));
                return present / blockAlign;
            }
            // Chunks are padded to an even length, so a 7-byte chunk skips 8 bytes. A seek that
            // fails returns nothing.
            if (! in.setPosition (in.getPosition() + size + (size & 1)))
                return std::nullopt;
        }
        // The stream ran out without a data chunk.
        return std::nullopt;
    }

    // Its length can be shorter than the reader's own length, when openFileSource found a cut-off
    // WAV.
    class FileSource final : public InputSource
    {
    public:
        FileSource (std::unique_ptr<juce::AudioFormatReader> r, juce::int64 framesPresent, juce::String warningText)
            : reader (std::move (r)), length (framesPresent), warning (std::move (warningText))
        {
        }

        double getSampleRate() const override { return reader->sampleRate; }
        int getNumChannels() const override { return (int) reader->numChannels; }
        juce::int64 getLengthInSamples() const override { return length; }
        juce::String getWarning() const override { return warning; }

        void read (juce::AudioBuffer<float>& buffer, int numSamples) override
        {
            // Reads from the source's own position into the start of the buffer; the position then
            // moves by the frames asked for.
            reader->read (&buffer, 0, numSamples, position, true, true);
            position += numSamples;
        }

        // Only moves the position; the next read starts there.
        void seek (juce::int64 newPosition) override { position = newPosition; }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::int64 length;
        juce::String warning;
        juce::int64 position = 0;
    };
} // namespace

// The length is rounded to the nearest frame: for example, 2.5 s at 48000 Hz is 120000 frames.
StreamSource::StreamSource (double sampleRate, double seconds)
    : rate (sampleRate), length ((juce::int64) std::llround (seconds * sampleRate))
{
}

void StreamSource::read (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Writes channels 0 and 1, so the buffer must hold at least two channels.
    renderNext (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    position += numSamples;
}

void StreamSource::seek (juce::int64 target)
{
    // Going back restarts generation from frame 0. Going forward renders and throws away up to
    // 4096 frames at a time: from 0 to 10000 that is 4096, 4096 and then 1808.
    if (target < position)
    {
        restart();
        position = 0;
    }
    juce::AudioBuffer<float> scratch (2, 4096);
    while (position < target)
        read (scratch, (int) std::min<juce::int64> (4096, target - position));
}

// purpose finishes the channel-count message, as in "only mono and stereo files can be <purpose>".
// Every failure returns nullptr with error set.
std::unique_ptr<InputSource> openFileSource (const juce::File& file, juce::String& error, const char* purpose)
{
    if (file.isDirectory())
    {
        error = "cannot read '" + file.getFullPathName() + "': it is a directory, not an audio file";
        return nullptr;
    }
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
    // Written as a negated range so that a NaN sample rate is refused as well.
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
    {
        error = "'" + file.getFullPathName() + "' has an unsupported sample rate (" + juce::String (reader->sampleRate) + " Hz)";
        return nullptr;
    }
    juce::int64 length = reader->lengthInSamples;
    juce::String warning;
    // Bytes per frame: for example, 24-bit stereo gives 2 × 3 = 6.
    const int blockAlign = (int) reader->numChannels * (int) (reader->bitsPerSample / 8);
    // Non-WAV files, and WAVs the walk cannot follow, give nothing and keep the reader's length.
    // Only fewer frames than announced replaces it.
    if (auto present = framesPresentInWav (file, blockAlign); present && *present < length)
    {
        // Both durations are shown in seconds to two decimals, worked out from the frame counts
        // and the sample rate.
        warning = "'" + file.getFileName() + "' is shorter than its header says: it holds " + juce::String ((double) *present / reader->sampleRate, 2)
                  + " s of the " + juce::String ((double) length / reader->sampleRate, 2) + " s announced (a cut-off copy?); "
                  "only what it holds was read and written";
        length = *present;
    }
    return std::make_unique<FileSource> (std::move (reader), length, warning);
}

} // namespace solmere::render
