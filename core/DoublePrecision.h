#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace solmere
{
/** What a program does with a double-precision block longer than its float scratch buffer. */
enum class LongDoubleBlocks
{
    processInParts,
    leaveUntouched
};

/** Runs a program's float processing over a double-precision block: each stretch is converted into
    the float scratch buffer sized in prepareToPlay, processed and converted back, so nothing is
    allocated. A block with more channels than the scratch is left as it is; a longer one runs in
    parts or is left as it is, as the program asks. */
template <typename ProcessFloat>
void processThroughFloat (juce::AudioBuffer<double>& buffer, juce::AudioBuffer<float>& scratch, LongDoubleBlocks longBlocks,
                          ProcessFloat&& processFloat)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const int capacity = scratch.getNumSamples();
    if (numChannels > scratch.getNumChannels() || capacity <= 0)
        return;
    if (numSamples > capacity && longBlocks == LongDoubleBlocks::leaveUntouched)
        return;

    for (int start = 0; start < numSamples; start += capacity)
    {
        const int length = std::min (capacity, numSamples - start);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = scratch.getWritePointer (ch);
            const auto* in = buffer.getReadPointer (ch, start);
            for (int i = 0; i < length; ++i)
                out[i] = (float) in[i];
        }

        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), numChannels, length);
        processFloat (view);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = buffer.getWritePointer (ch, start);
            const auto* in = view.getReadPointer (ch);
            for (int i = 0; i < length; ++i)
                out[i] = (double) in[i];
        }
    }
}
} // namespace solmere
