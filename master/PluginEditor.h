#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PellixAudioProcessor;

/** Solmere Master's window. Until the custom compass window lands it shows every host
    parameter in the framework's generic layout, so the standalone is fully usable. */
class PellixAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit PellixAudioProcessorEditor (PellixAudioProcessor& owner);
    ~PellixAudioProcessorEditor() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellixAudioProcessorEditor)
};
