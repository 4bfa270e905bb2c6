/*
 * Decodes a whole audio file into memory for playback at the device rate. If the file's rate
 * differs, it resamples with libsamplerate, and a mono file is copied into two channels.
 * framesAtRate gives the length that both the resampler and the buffer sizes rely on. The caller's
 * shouldStop is polled between blocks, so a load can be abandoned part way; it then returns null
 * or false without setting an error.
 */
#include "core/standalone/PlaybackTrack.h"

#include "tools/render/AudioSources.h"

#include <samplerate.h>

#include <cmath>
#include <vector>

namespace solmere::standalone
{
juce::int64 framesAtRate (juce::int64 fileFrames, double fileRate, double playRate) noexcept
{
    // A non-positive rate gives no frames, not a division by zero.
    if (fileRate <= 0.0 || playRate <= 0.0)
        return 0;
    // Rounded to the nearest frame: 1000 frames from 44100 to 48000 Hz gives 1088.435, so 1088.
    return (juce::int64) std::llround ((double) fileFrames * playRate / fileRate);
}

bool resampleChannels (const juce::AudioBuffer<float>& in, double fromRate, double toRate, juce::AudioBuffer<float>& out,
                       const std::function<bool()>& shouldStop)
{
    const int channels = in.getNumChannels();
    const auto frames = (juce::int64) in.getNumSamples();
    const auto wanted = framesAtRate (frames, fromRate, toRate);
    // The output is sized exactly to the expected length and cleared, so any frames the converter
    // does not deliver stay silent.
    out.setSize (channels, (int) wanted);
    out.clear();
    if (fromRate == toRate)
    {
        for (int ch = 0; ch < channels; ++ch)
            out.copyFrom (ch, 0, in, ch, 0, (int) frames);
        return true;
    }

    // libsamplerate's medium sinc: a flat passband to 90 % of the lower Nyquist and 97 dB of
    // rejection, fast enough to resample a song in a second or two.
    int problem = 0;
    SRC_STATE* state = src_new (SRC_SINC_MEDIUM_QUALITY, channels, &problem);
    if (state == nullptr)
        return false;

    constexpr int chunk = 16384;
    const double ratio = toRate / fromRate;
    std::vector<float> interleavedIn ((size_t) chunk * (size_t) channels);
    // Room for one chunk's output plus 64 spare frames: from 44100 to 48000 Hz, ceil(16384 ×
    // 1.0884) = 17833, plus 64 gives 17897.
    const auto outChunk = (long) std::ceil (chunk * ratio) + 64;
    std::vector<float> interleavedOut ((size_t) outChunk * (size_t) channels);

    juce::int64 read = 0, written = 0;
    bool ok = true;
    while (written < wanted)
    {
        if (shouldStop && shouldStop())
        {
            ok = false;
            break;
        }
        // Once all input is read, n is 0, but the loop still calls the converter with end_of_input
        // set so it drains what it holds.
        const int n = (int) std::min<juce::int64> (chunk, frames - read);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < channels; ++ch)
                interleavedIn[(size_t) (i * channels + ch)] = in.getSample (ch, (int) read + i);

        SRC_DATA data {};
        data.data_in = interleavedIn.data();
        data.input_frames = n;
        data.data_out = interleavedOut.data();
        data.output_frames = outChunk;
        data.src_ratio = ratio;
        data.end_of_input = read + n >= frames ? 1 : 0;
        if (src_process (state, &data) != 0)
        {
            ok = false;
            break;
        }
        // The read position advances by what the converter consumed, not by n; any unused frames
        // are interleaved again from there next time.
        read += data.input_frames_used;

        // Output past the expected length is dropped, so the track never exceeds framesAtRate's
        // count.
        const auto keep = std::min<juce::int64> (data.output_frames_gen, wanted - written);
        for (juce::int64 i = 0; i < keep; ++i)
            for (int ch = 0; ch < channels; ++ch)
                out.setSample (ch, (int) (written + i), interleavedOut[(size_t) (i * channels + ch)]);
        written += keep;

        // All input consumed and the converter drained: what is missing stays silent.
        if (data.end_of_input && data.output_frames_gen == 0)
            break;
    }
    src_delete (state);
    return ok;
}

std::unique_ptr<PlaybackTrack> loadPlaybackTrack (const juce::File& file, double playRate, juce::String& error,
                                                  const std::function<bool()>& shouldStop)
{
    auto source = render::openFileSource (file, error, "played");
    if (source == nullptr)
        return nullptr;
    const auto frames = source->getLengthInSamples();
    if (frames <= 0)
    {
        error = "'" + file.getFileName() + "' contains no audio";
        return nullptr;
    }
    if (frames > (juce::int64) std::numeric_limits<int>::max() / 2)
    {
        error = "'" + file.getFileName() + "' is too long to play";
        return nullptr;
    }

    // The whole file is decoded into one buffer, read in blocks of 65536 frames so cancellation
    // can be checked between them.
    juce::AudioBuffer<float> decoded (source->getNumChannels(), (int) frames);
    constexpr int block = 65536;
    juce::AudioBuffer<float> part (source->getNumChannels(), block);
    source->seek (0);
    for (juce::int64 done = 0; done < frames;)
    {
        // A cancelled load returns null with the error left as it was.
        if (shouldStop && shouldStop())
            return nullptr;
        const int n = (int) std::min<juce::int64> (block, frames - done);
        source->read (part, n);
        for (int ch = 0; ch < decoded.getNumChannels(); ++ch)
            decoded.copyFrom (ch, (int) done, part, ch, 0, n);
        done += n;
    }

    auto track = std::make_unique<PlaybackTrack>();
    track->file = file;
    track->playRate = playRate;
    track->fileRate = source->getSampleRate();
    track->fileFrames = frames;
    track->fileChannels = source->getNumChannels();
    track->warning = source->getWarning();

    // At most two copies of the song at once: the file's, and the one at the device rate.
    if (track->fileRate == playRate)
        track->audio = std::move (decoded);
    else if (! resampleChannels (decoded, track->fileRate, playRate, track->audio, shouldStop))
    {
        // The error is set only for a real failure, not when the caller asked to stop.
        if (! (shouldStop && shouldStop()))
            error = "could not resample '" + file.getFileName() + "' to " + juce::String (playRate) + " Hz";
        return nullptr;
    }
    // Frees the file-rate copy (already empty after a move) before the mono copy below.
    decoded.setSize (0, 0);
    // Playback reads channels 0 and 1, so a mono file is grown to two channels, keeping the
    // existing data, and channel 0 is copied into channel 1.
    if (track->audio.getNumChannels() == 1)
    {
        const int n = track->audio.getNumSamples();
        track->audio.setSize (2, n, true);
        track->audio.copyFrom (1, 0, track->audio, 0, 0, n);
    }
    return track;
}
} // namespace solmere::standalone
