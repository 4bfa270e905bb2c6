#include "core/standalone/FilePlayback.h"

#include <algorithm>
#include <cmath>

namespace solmere::standalone
{
FilePlayback::FilePlayback() = default;
FilePlayback::~FilePlayback() = default;

void FilePlayback::prepare (double sampleRate, int maxBlockSize)
{
    rate.store (sampleRate);
    input.setSize (2, std::max (1, maxBlockSize));
    input.clear();
    mixScratch.setSize (2, std::max (1, maxBlockSize));
    mixScratch.clear();
    mixDelay.setSize (2, maxLatency + 1);
    mixDelay.clear();
    delayWrite = 0;
    playStep = (float) (1.0 / std::max (1.0, pauseFadeSeconds * sampleRate));
    mixStep = (float) (1.0 / std::max (1.0, crossfadeSeconds * sampleRate));
    masterLoudness.prepare (sampleRate);
    mixLoudness.prepare (sampleRate);
    lastTrack = nullptr; // the next callback starts the track's state afresh
    running.store (true);
}

void FilePlayback::setTrack (std::shared_ptr<const PlaybackTrack> track)
{
    playing.store (false);
    seekRequest.store (-1);
    position.store (0);
    loopOn.store (false);
    current.store (track.get());
    if (owned != nullptr)
        retired.push_back ({ std::move (owned), callbacksDone.load() });
    owned = std::move (track);
}

void FilePlayback::releaseRetired()
{
    // A callback that could have picked up a retired track was under way when it was retired, so
    // it has finished once the count has moved on past the stamp; with no device, none runs at all.
    const auto done = callbacksDone.load();
    const bool idle = ! running.load();
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [&] (const Retired& r) { return idle || done >= r.stamp + 2; }),
                   retired.end());
}

void FilePlayback::setPlaying (bool shouldPlay) noexcept
{
    playing.store (shouldPlay && current.load() != nullptr);
}

void FilePlayback::seek (juce::int64 frame) noexcept
{
    seekRequest.store (std::max<juce::int64> (0, frame));
    // The display follows at once; the audio thread takes the request at its next block.
    position.store (std::max<juce::int64> (0, frame));
}

void FilePlayback::setLoop (juce::int64 start, juce::int64 end, bool enabled) noexcept
{
    loopStart.store (std::max<juce::int64> (0, std::min (start, end)));
    loopEnd.store (std::max<juce::int64> (0, std::max (start, end)));
    loopOn.store (enabled && end != start);
}

const float* const* FilePlayback::nextInput (int numSamples) noexcept
{
    const auto* track = current.load (std::memory_order_acquire);
    if (track == nullptr || numSamples > input.getNumSamples())
    {
        callbacksDone.fetch_add (1, std::memory_order_release);
        return nullptr;
    }

    // A new track starts at its beginning, whatever the last callback of the old one left behind;
    // a seek asked for with it follows below.
    juce::int64 pos = position.load();
    if (track != lastTrack)
    {
        lastTrack = track;
        pos = 0;
        playGain = 0.0f;
        mixDelay.clear();
        delayWrite = 0;
        masterLoudness.requestReset();
        mixLoudness.requestReset();
    }

    // A track read for another rate (the device changed, and the file is being read again) would
    // play at the wrong pitch: silence until the new one arrives.
    if (track->playRate != rate.load (std::memory_order_relaxed))
    {
        input.clear();
        playGain = 0.0f;
        return input.getArrayOfReadPointers();
    }

    if (const auto target = seekRequest.exchange (-1); target >= 0)
        pos = target;
    const auto length = track->getNumFrames();
    const bool looping = loopOn.load() && loopEnd.load() > loopStart.load() && loopStart.load() < length;
    const auto from = loopStart.load();
    const auto to = std::min (loopEnd.load(), length);
    const bool wantPlaying = playing.load();

    auto* left = input.getWritePointer (0);
    auto* right = input.getWritePointer (1);
    const auto* srcLeft = track->audio.getReadPointer (0);
    const auto* srcRight = track->audio.getReadPointer (1);
    bool reachedEnd = false;

    for (int i = 0; i < numSamples; ++i)
    {
        playGain = wantPlaying ? std::min (1.0f, playGain + playStep) : std::max (0.0f, playGain - playStep);
        if (playGain <= 0.0f || reachedEnd)
        {
            left[i] = right[i] = 0.0f;
            continue;
        }
        if (looping && (pos >= to || pos < from))
            pos = from;
        if (pos >= length)
        {
            reachedEnd = true;
            left[i] = right[i] = 0.0f;
            continue;
        }
        left[i] = srcLeft[pos] * playGain;
        right[i] = srcRight[pos] * playGain;
        ++pos;
    }

    if (reachedEnd)
    {
        // The end of the file: stop, ready to play again from the start.
        playing.store (false);
        pos = 0;
        playGain = 0.0f;
    }
    position.store (pos);
    return input.getArrayOfReadPointers();
}

void FilePlayback::afterProcessing (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    if (lastTrack == nullptr || current.load (std::memory_order_relaxed) != lastTrack || numSamples > mixScratch.getNumSamples())
    {
        callbacksDone.fetch_add (1, std::memory_order_release);
        return;
    }

    // The mix as it was one processor latency ago, so it lines up with the master's output.
    const int ringSize = mixDelay.getNumSamples();
    const int delay = std::clamp (latency.load(), 0, maxLatency);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* ring = mixDelay.getWritePointer (ch);
        const auto* in = input.getReadPointer (ch);
        auto* out = mixScratch.getWritePointer (ch);
        int write = delayWrite;
        for (int i = 0; i < numSamples; ++i)
        {
            ring[write] = in[i];
            int read = write - delay;
            if (read < 0)
                read += ringSize;
            out[i] = ring[read];
            if (++write == ringSize)
                write = 0;
        }
    }
    delayWrite = (delayWrite + numSamples) % ringSize;

    // Both sides are measured all the time, so switching finds the match ready.
    const int measured = std::min (numOutputs, 2);
    if (measured > 0)
        masterLoudness.process (const_cast<const float* const*> (outputs), measured, numSamples);
    mixLoudness.process (mixScratch.getArrayOfReadPointers(), 2, numSamples);

    float targetGain = 1.0f;
    const float master = masterLoudness.getIntegratedLufs(), mix = mixLoudness.getIntegratedLufs();
    if (loudnessMatched.load() && master > -70.0f && mix > -70.0f)
    {
        const float db = std::clamp (master - mix, -24.0f, 24.0f);
        matchGainDb.store (db);
        targetGain = std::pow (10.0f, db / 20.0f);
    }
    else if (! loudnessMatched.load())
    {
        matchGainDb.store (0.0f);
    }

    const float wantMix = listenToMix.load() ? 1.0f : 0.0f;
    if (mixShare != wantMix || wantMix > 0.0f)
    {
        const float gainStep = (targetGain - matchGain) / (float) numSamples;
        float share = mixShare, gain = matchGain;
        for (int ch = 0; ch < numOutputs; ++ch)
        {
            share = mixShare;
            gain = matchGain;
            const auto* mixed = mixScratch.getReadPointer (std::min (ch, 1));
            auto* out = outputs[ch];
            for (int i = 0; i < numSamples; ++i)
            {
                share = wantMix > share ? std::min (wantMix, share + mixStep) : std::max (wantMix, share - mixStep);
                gain += gainStep;
                out[i] = out[i] * (1.0f - share) + mixed[i] * gain * share;
            }
        }
        mixShare = share;
        matchGain = gain;
    }
    else
    {
        matchGain = targetGain;
    }
    callbacksDone.fetch_add (1, std::memory_order_release);
}
} // namespace solmere::standalone
