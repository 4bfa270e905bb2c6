#pragma once

#include "core/BandModel.h"
#include "core/EqOverrides.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace solmere::eq
{
/** Raw pointers to Solmere EQ's host parameters, in host order. The processor owns the parameters
    (through juce::AudioProcessor); these pointers let the audio thread read them without lookups.
    A null pointer is a missing parameter, and every reader tolerates it. */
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
    // Saved and shown, but read by nothing in the signal chain: the EQ has no dynamics stage.
    juce::AudioParameterFloat* compressorGlue = nullptr;
    juce::AudioParameterFloat* compressorSpeed = nullptr;
    juce::AudioParameterFloat* compressorMix = nullptr;
    juce::AudioParameterFloat* limiterDrive = nullptr;
    juce::AudioParameterFloat* limiterCeiling = nullptr;
    juce::AudioParameterFloat* lowCut = nullptr;
    juce::AudioParameterFloat* highCut = nullptr;
    juce::AudioParameterChoice* learnProfile = nullptr;

    /** Creates every parameter from its row (eq/ParameterTable.h) and registers it with the
        processor in host order. */
    void createAndAdd (juce::AudioProcessor& processor);

    /** A parameter's value (a switch's state, a choice's index), its row's default when it is missing. */
    float read (juce::AudioParameterFloat* Parameters::*member) const noexcept;
    bool read (juce::AudioParameterBool* Parameters::*member) const noexcept;
    int read (juce::AudioParameterChoice* Parameters::*member) const noexcept;

    /** The sixteen EQ parameters the override bookkeeping and the bridge work on. */
    EqParameters eqParameters() const noexcept;
};
} // namespace solmere::eq
