#pragma once

#include "tools/render/AudioSources.h"
#include "tools/render/LevelSummary.h"
#include "tools/render/WavSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace solmere::render
{
/** The levels of one pass: the output as written and the input as read. */
struct PassLevels
{
    LoudnessFigures output, input;
    float truePeakDb = -100.0f;
};

/** What a program measures beyond the levels while a pass plays. */
struct PassHooks
{
    /** After every processed block, with the input samples read so far. */
    std::function<void (juce::int64 samplesRead)> afterBlock;

    /** Every stretch of output that goes into the file, latency removed. */
    std::function<void (const float* const* channels, int numChannels, int numSamples)> onOutput;
};

/** Gives the processor one input and one output bus of the source's channels (mono or stereo) for
    an offline render; returns an error when it refuses them, or an empty string. */
juce::String setChannelLayout (juce::AudioProcessor& processor, int numChannels);

/** Plays the whole source through the processor from its first sample, removes the processor's
    latency (so output sample n lines up with input sample n) and writes every sample to the sink,
    measuring loudness and true peak as it goes. The processor must be prepared for the source's
    rate and the block size. Progress goes from 0 to 1. Returns an error (writing failed, or the
    thread running the render was asked to exit) or an empty string. */
juce::String playThrough (juce::AudioProcessor& processor, InputSource& source, WavSink& sink, int blockSize,
                          const PassHooks& hooks, PassLevels& levels, const std::function<void (double)>& progress);
} // namespace solmere::render
