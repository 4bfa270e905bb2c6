#pragma once

#include "master/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/Passage.h"

namespace solmere::render
{
/** Plays the passage to the processor the way a user would: presses Learn (solmere::master::pressLearn), plays
    the passage (again if needed) until the processor completes it and asks for Hold, and engages Hold
    as the editor does (solmere::master::engageHoldIfAsked). Returns an error message, or an empty string when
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
