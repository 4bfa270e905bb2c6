#pragma once

#include "core/Realtime.h"
#include "core/standalone/PlaybackTrack.h"
#include "master/dsp/LoudnessMeter.h"

#include <atomic>
#include <memory>
#include <vector>

namespace solmere::standalone
{
/** Plays a decoded track into the processor as its input, and lets the listener compare the
    processor's output with the unprocessed file ("Mix / Master").

    The message thread hands over tracks and requests (play, seek, loop, which side to hear); the
    audio thread reads them from atomics and plays from the track's memory: no file access, heap
    call or lock there. A replaced track is released on the message thread once the audio thread
    can no longer be using it (releaseRetired). */
class FilePlayback
{
public:
    FilePlayback();
    ~FilePlayback();

    //============================================================================== message thread
    /** Sizes the buffers for the device (no audio callback may run meanwhile). */
    void prepare (double sampleRate, int maxBlockSize);

    /** The audio device stopped: no callback runs until the next prepare. */
    void deviceStopped() noexcept { running.store (false); }

    /** The rate the device plays at (0 before prepare). */
    double getSampleRate() const noexcept { return rate.load(); }

    /** Plays this track from now on, paused at its start (null: no file, the live input applies). */
    void setTrack (std::shared_ptr<const PlaybackTrack> track);
    const std::shared_ptr<const PlaybackTrack>& getTrack() const noexcept { return owned; }
    bool hasTrack() const noexcept { return owned != nullptr; }

    /** Frees tracks the audio thread has stopped using. Call now and then (a timer). */
    void releaseRetired();

    void setPlaying (bool shouldPlay) noexcept;
    bool isPlaying() const noexcept { return playing.load(); }
    void togglePlaying() noexcept { setPlaying (! isPlaying()); }

    /** Moves the play position (frames at the device rate); fades are the audio thread's. */
    void seek (juce::int64 frame) noexcept;
    juce::int64 getPosition() const noexcept { return position.load(); }

    /** A loop region [start, end) in frames at the device rate; played over and over while on. */
    void setLoop (juce::int64 start, juce::int64 end, bool enabled) noexcept;
    bool isLooping() const noexcept { return loopOn.load(); }
    juce::int64 getLoopStart() const noexcept { return loopStart.load(); }
    juce::int64 getLoopEnd() const noexcept { return loopEnd.load(); }

    /** true: hear the unprocessed file ("Mix"); false: the processor's output ("Master"). */
    void setListenToMix (bool mix) noexcept { listenToMix.store (mix); }
    bool isListeningToMix() const noexcept { return listenToMix.load(); }

    /** Whether the mix is played at the master's measured loudness (on by default). */
    void setLoudnessMatched (bool matched) noexcept { loudnessMatched.store (matched); }
    bool isLoudnessMatched() const noexcept { return loudnessMatched.load(); }

    /** The processor's latency in samples: the mix is delayed by as much, so both sides line up. */
    void setProcessorLatency (int samples) noexcept { latency.store (samples); }

    /** The gain the mix is played with to match the master, dB (0 until both are measured). */
    float getMatchGainDb() const noexcept { return matchGainDb.load(); }

    //============================================================================== audio thread
    /** The processor's input for the next numSamples frames: the track at the play position (or
        silence while paused), two channels; null when there is no track. */
    const float* const* nextInput (int numSamples) noexcept SOLMERE_NONBLOCKING;

    /** After the processor ran on nextInput's frames: measures both sides and, when the mix is
        chosen, crossfades the output to it. */
    void afterProcessing (float* const* outputs, int numOutputs, int numSamples) noexcept SOLMERE_NONBLOCKING;

    /** The length of the crossfade between mix and master, and of the play/pause fades, seconds. */
    static constexpr double crossfadeSeconds = 0.03, pauseFadeSeconds = 0.005;
    /** The longest processor latency the mix can be delayed by, samples. */
    static constexpr int maxLatency = 16384;

private:
    struct Retired
    {
        std::shared_ptr<const PlaybackTrack> track;
        std::uint64_t stamp;
    };

    std::shared_ptr<const PlaybackTrack> owned;
    std::vector<Retired> retired;

    std::atomic<const PlaybackTrack*> current { nullptr };
    std::atomic<std::uint64_t> callbacksDone { 0 };
    std::atomic<bool> running { false };
    std::atomic<double> rate { 0.0 };

    std::atomic<bool> playing { false }, loopOn { false }, listenToMix { false }, loudnessMatched { true };
    std::atomic<juce::int64> position { 0 }, seekRequest { -1 }, loopStart { 0 }, loopEnd { 0 };
    std::atomic<int> latency { 0 };
    std::atomic<float> matchGainDb { 0.0f };

    // Audio thread only.
    juce::AudioBuffer<float> input;       // the processor's input, 2 channels
    juce::AudioBuffer<float> mixDelay;    // the input delayed by the processor's latency, a ring
    int delayWrite = 0;
    float playGain = 0.0f, mixShare = 0.0f, matchGain = 1.0f;
    float playStep = 1.0f, mixStep = 1.0f;
    const PlaybackTrack* lastTrack = nullptr;
    master::LoudnessMeter masterLoudness, mixLoudness;
    juce::AudioBuffer<float> mixScratch; // the delayed mix of one block, as measured and heard
};
} // namespace solmere::standalone
