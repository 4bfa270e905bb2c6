#pragma once

#include "core/BandModel.h"
#include "core/ParameterReads.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace solmere::master
{
/** Raw pointers to Solmere Master's 43 host parameters. The processor owns the parameters
    (through juce::AudioProcessor); these pointers let the audio thread read them without lookups. */
struct Parameters
{
    std::array<juce::AudioParameterFloat*, numBands> bandAmount {};
    std::array<juce::AudioParameterFloat*, numBands> bandFrequency {};

    juce::AudioParameterBool* bypass = nullptr;
    juce::AudioParameterBool* correct = nullptr;
    juce::AudioParameterChoice* correctionMode = nullptr;
    juce::AudioParameterBool* correctionHold = nullptr;
    juce::AudioParameterChoice* sourceContext = nullptr;
    juce::AudioParameterFloat* overallGain = nullptr;
    juce::AudioParameterFloat* compressorGlue = nullptr;
    juce::AudioParameterFloat* compressorSpeed = nullptr;
    juce::AudioParameterFloat* compressorMix = nullptr;
    juce::AudioParameterFloat* stereoWidth = nullptr;
    juce::AudioParameterFloat* limiterDrive = nullptr;
    juce::AudioParameterFloat* limiterCeiling = nullptr;
    juce::AudioParameterBool* eqEnabled = nullptr;
    juce::AudioParameterBool* compressorEnabled = nullptr;
    juce::AudioParameterBool* stereoEnabled = nullptr;
    juce::AudioParameterBool* maximizerEnabled = nullptr;
    juce::AudioParameterBool* gainMatch = nullptr;
    juce::AudioParameterBool* truePeak = nullptr;
    juce::AudioParameterChoice* oversampling = nullptr;
    juce::AudioParameterChoice* loudnessTarget = nullptr;
    juce::AudioParameterBool* delta = nullptr;
    juce::AudioParameterBool* punchLock = nullptr;
    juce::AudioParameterChoice* translationMode = nullptr;
    juce::AudioParameterFloat* lowCut = nullptr;
    juce::AudioParameterFloat* highCut = nullptr;
    juce::AudioParameterBool* eqLocked = nullptr;
    juce::AudioParameterBool* compressorLocked = nullptr;
    juce::AudioParameterBool* stereoLocked = nullptr;
    juce::AudioParameterBool* maximizerLocked = nullptr;

    /** Creates every parameter from its row (master/ParameterTable.h) and registers it with
        the processor in host order. */
    void createAndAdd (juce::AudioProcessor& processor);

    /** A parameter's value (a switch's state, a choice's index), its row's default when it is missing. */
    float read (juce::AudioParameterFloat* Parameters::*member) const noexcept;
    bool read (juce::AudioParameterBool* Parameters::*member) const noexcept;
    int read (juce::AudioParameterChoice* Parameters::*member) const noexcept;
};
} // namespace solmere::master
