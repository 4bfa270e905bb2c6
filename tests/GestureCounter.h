#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace solmere::test
{
/** Counts the host gestures a processor reports, per parameter index, as a host sees them. */
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
    std::map<int, int> begins, ends;
};
} // namespace solmere::test
