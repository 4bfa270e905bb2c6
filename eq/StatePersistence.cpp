// The saved state. Nothing is kept yet: saving writes an empty block and restoring changes nothing,
// so a host's stored block can never disturb the processor.
#include "eq/PluginProcessor.h"

void PellixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void PellixAudioProcessor::setStateInformation (const void*, int)
{
}
