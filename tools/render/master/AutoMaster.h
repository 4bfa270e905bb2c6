#pragma once

#include "master/PluginProcessor.h"
#include "tools/render/AudioSources.h"

namespace solmere::render
{
/** A stretch of the input, in samples. */
struct PassageRange
{
    juce::int64 start = 0;
    juce::int64 length = 0;
};

/** The loudest stretch of the given length (mean square of the channel average per 100 ms),
    or the whole input when it is shorter. Reads the source from its start. */
PassageRange findLoudestPassage (InputSource& source, double seconds = 8.0);

/** Plays the passage to the processor the way a user would: presses Learn (solmere::pressLearn), plays
    the passage (again if needed) until the processor completes it and asks for Hold, and engages Hold
    as the editor does (solmere::engageHoldIfAsked). Returns an error message, or an empty string when
    the master is settled and held. */
juce::String learnSettledMaster (PellixAudioProcessor& processor, InputSource& source, PassageRange passage, int blockSize);
} // namespace solmere::render

namespace solmere::render
{
/** Plays the reference's loudest 8 s (repeated if blocks are unusable) through the processor's own
    reference capture, at the reference's sample rate and mapped onto the processor's channels, until the
    capture completes. The processor must be prepared again for the input afterwards. Returns an error
    message, or an empty string when the reference is in force. */
juce::String captureReference (PellixAudioProcessor& processor, InputSource& reference, int processorChannels, int blockSize);
} // namespace solmere::render
