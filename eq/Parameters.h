#pragma once

#include "core/BandModel.h"
#include "core/EqOverrides.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace solmere::eq
{
/** Every host parameter after the band parameters, in host order, one line each: the type of its
    object, its member in Parameters, what hosts see (core/HostParameterTable.h), its key in the saved
    state and where the state writes it (eq/ParameterTable.h). Parameters declares a member for each
    line and eq/ParameterTable.h a row; adding a parameter is one line here and the code that uses it.
    The compressor and limiter lines are saved and shown, but read by nothing in the signal chain: the
    EQ has no dynamics stage. */
#define SOLMERE_EQ_PARAMETERS(ROW) \
    ROW (juce::AudioParameterBool, bypass, switchParameter ("bypass", "Bypass", false), "bypass", StateGroup::byHand) \
    ROW (juce::AudioParameterBool, correct, switchParameter ("correct", "Correct", false), "correct", StateGroup::byHand) \
    ROW (juce::AudioParameterChoice, correctionMode, choiceParameter ("correctionMode", "Correction Mode", [] { return juce::StringArray { "Learn", "Follow" }; }, 0), "correctionMode", StateGroup::byHand) \
    ROW (juce::AudioParameterBool, correctionHold, switchParameter ("correctionHold", "Correction Hold", false), "correctionHold", StateGroup::byHand) \
    ROW (juce::AudioParameterChoice, sourceContext, choiceParameter ("sourceContext", "Source", sourceContextChoices, contextGeneral), "sourceContext", StateGroup::byHand) \
    ROW (juce::AudioParameterFloat, overallGain, numberParameter ("overallGain", "Overall Gain", -18.0, 12.0, 0.1, 0.0), "overallGainDb", StateGroup::setting) \
    ROW (juce::AudioParameterFloat, compressorGlue, numberParameter ("compressorGlue", "Compressor Glue", 0.0, 1.0, 0.01, 0.52), "compressorGlue", StateGroup::setting) \
    ROW (juce::AudioParameterFloat, compressorSpeed, numberParameter ("compressorSpeed", "Compressor Speed", 0.0, 1.0, 0.01, 0.48), "compressorSpeed", StateGroup::setting) \
    ROW (juce::AudioParameterFloat, compressorMix, numberParameter ("compressorMix", "Compressor Mix", 0.0, 1.0, 0.01, 0.78), "compressorMix", StateGroup::setting) \
    ROW (juce::AudioParameterFloat, limiterDrive, numberParameter ("limiterDrive", "Limiter Drive", 0.0, 6.0, 0.1, 2.6), "limiterDriveDb", StateGroup::setting) \
    ROW (juce::AudioParameterFloat, limiterCeiling, numberParameter ("limiterCeiling", "Limiter Ceiling", -6.0, -0.1, 0.1, -1.0), "limiterCeilingDb", StateGroup::setting) \
    ROW (juce::AudioParameterFloat, lowCut, lowCutInfo, "lowCut", StateGroup::byHand) \
    ROW (juce::AudioParameterFloat, highCut, highCutInfo, "highCut", StateGroup::byHand) \
    /* Hosts know this one identifier with version hint 2, every other with 1. The state keeps the goal's stable id text, not its index. */ \
    ROW (juce::AudioParameterChoice, learnProfile, choiceParameter ("learnProfile", "Learn Profile", learnGoalChoices, 0, 2), "learnProfileId", StateGroup::byHand)

/** Raw pointers to Solmere EQ's host parameters, in host order. The processor owns the parameters
    (through juce::AudioProcessor); these pointers let the audio thread read them without lookups.
    A null pointer is a missing parameter, and every reader tolerates it. */
struct Parameters
{
    std::array<juce::AudioParameterFloat*, numBands> bandAmount {};
    std::array<juce::AudioParameterFloat*, numBands> bandFrequency {};

#define SOLMERE_PARAMETER_MEMBER(Type, member, ...) Type* member = nullptr;
    SOLMERE_EQ_PARAMETERS (SOLMERE_PARAMETER_MEMBER)
#undef SOLMERE_PARAMETER_MEMBER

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
