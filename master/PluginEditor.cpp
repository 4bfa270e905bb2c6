#include "master/PluginEditor.h"

#include "master/PluginProcessor.h"

PellixAudioProcessorEditor::PellixAudioProcessorEditor (PellixAudioProcessor& owner)
    : juce::GenericAudioProcessorEditor (owner)
{
    setSize (1280, 720);
}
