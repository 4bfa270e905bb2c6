#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace solmere::standalone
{
/** A whole audio file decoded and resampled to the rate it is played at, ready for the audio
    thread: two channels (a mono file fills both), never changed once made. */
struct PlaybackTrack
{
    juce::File file;
    juce::AudioBuffer<float> audio; // 2 channels at playRate
    double playRate = 0.0, fileRate = 0.0;
    juce::int64 fileFrames = 0;
    int fileChannels = 0;
    juce::String warning; // what the reader noticed (a file shorter than its header says), or empty

    juce::int64 getNumFrames() const noexcept { return audio.getNumSamples(); }
    double getSeconds() const noexcept { return playRate > 0.0 ? (double) getNumFrames() / playRate : 0.0; }
};

/** Frames a file of fileFrames at fileRate lasts at playRate (rounded to the nearest frame). */
juce::int64 framesAtRate (juce::int64 fileFrames, double fileRate, double playRate) noexcept;

/** Reads the file as the offline renderer reads it (WAV, AIFF, FLAC, Ogg Vorbis; mono or stereo)
    and resamples it to playRate with a band-limited (windowed sinc) converter. Returns null with a
    readable error when the file cannot be played, or when shouldStop answers true (error empty).
    Meant for a background thread: it reads the whole file. */
std::unique_ptr<PlaybackTrack> loadPlaybackTrack (const juce::File& file, double playRate, juce::String& error,
                                                  const std::function<bool()>& shouldStop = {});

/** Resamples channels of frames at fromRate to exactly framesAtRate (frames, fromRate, toRate)
    frames at toRate, writing into out (resized here). Empty on a converter error. */
bool resampleChannels (const juce::AudioBuffer<float>& in, double fromRate, double toRate, juce::AudioBuffer<float>& out,
                       const std::function<bool()>& shouldStop = {});
} // namespace solmere::standalone
