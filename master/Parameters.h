#pragma once

#include "core/BandModel.h"
#include "core/ParameterReads.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace solmere::master
{
/** Every host parameter after the band parameters, in host order, one line each: the type of its
    object, its member in Parameters, what hosts see (core/HostParameterTable.h), its key in the saved
    state, where the state writes it, and the section whose switch and lock govern it (both kinds in
    master/ParameterTable.h). Parameters declares a member for each line and master/ParameterTable.h
    a row; adding a parameter is one line here and the code that uses it. */
#define SOLMERE_MASTER_PARAMETERS(ROW) \
    ROW (juce::AudioParameterBool, bypass, switchParameter ("bypass", "Bypass", false), "bypass", StateGroup::byHand, ControlSection::none) \
    ROW (juce::AudioParameterBool, correct, switchParameter ("correct", "Correct", false), "correct", StateGroup::byHand, ControlSection::none) \
    ROW (juce::AudioParameterChoice, correctionMode, choiceParameter ("correctionMode", "Correction Mode", [] { return juce::StringArray { "Learn", "Follow" }; }, 0), "correctionMode", StateGroup::byHand, ControlSection::none) \
    ROW (juce::AudioParameterBool, correctionHold, switchParameter ("correctionHold", "Correction Hold", false), "correctionHold", StateGroup::byHand, ControlSection::none) \
    ROW (juce::AudioParameterChoice, sourceContext, choiceParameter ("sourceContext", "Dynamic Profile", [] { return juce::StringArray { "Balanced", "Loud", "Open", "Punch", "Warm", "Clear", "Dense", "Natural" }; }, 0), "sourceContext", StateGroup::byHand, ControlSection::none) \
    ROW (juce::AudioParameterFloat, overallGain, numberParameter ("overallGain", "Overall Gain", -18.0, 12.0, 0.1, 0.0), "overallGainDb", StateGroup::gain, ControlSection::none) \
    ROW (juce::AudioParameterFloat, compressorGlue, numberParameter ("compressorGlue", "Compressor Glue", 0.0, 1.0, 0.01, 0.52), "compressorGlue", StateGroup::automatic, ControlSection::compressor) \
    ROW (juce::AudioParameterFloat, compressorSpeed, numberParameter ("compressorSpeed", "Compressor Speed", 0.0, 1.0, 0.01, 0.48), "compressorSpeed", StateGroup::automatic, ControlSection::compressor) \
    ROW (juce::AudioParameterFloat, compressorMix, numberParameter ("compressorMix", "Compressor Mix", 0.0, 1.0, 0.01, 0.78), "compressorMix", StateGroup::automatic, ControlSection::compressor) \
    ROW (juce::AudioParameterFloat, stereoWidth, numberParameter ("stereoWidth", "Stereo Width", 0.65, 1.35, 0.0, 1.0), "stereoWidth", StateGroup::automatic, ControlSection::stereo) \
    ROW (juce::AudioParameterFloat, limiterDrive, numberParameter ("limiterDrive", "Maximizer Lift", 0.0, 9.0, 0.1, 2.6), "limiterDriveDb", StateGroup::automatic, ControlSection::maximizer) \
    ROW (juce::AudioParameterFloat, limiterCeiling, numberParameter ("limiterCeiling", "Limiter Ceiling", -6.0, -0.1, 0.1, -1.5), "limiterCeilingDb", StateGroup::automatic, ControlSection::maximizer) \
    ROW (juce::AudioParameterBool, eqEnabled, switchParameter ("eqEnabled", "EQ Enabled", true), "eqEnabled", StateGroup::section, ControlSection::eq) \
    ROW (juce::AudioParameterBool, compressorEnabled, switchParameter ("compressorEnabled", "Compressor Enabled", true), "compressorEnabled", StateGroup::section, ControlSection::compressor) \
    ROW (juce::AudioParameterBool, stereoEnabled, switchParameter ("stereoEnabled", "Stereo Enabled", true), "stereoEnabled", StateGroup::section, ControlSection::stereo) \
    ROW (juce::AudioParameterBool, maximizerEnabled, switchParameter ("maximizerEnabled", "Maximizer Enabled", true), "maximizerEnabled", StateGroup::section, ControlSection::maximizer) \
    ROW (juce::AudioParameterBool, gainMatch, switchParameter ("gainMatch", "Gain Match", false), "gainMatch", StateGroup::setting, ControlSection::none) \
    ROW (juce::AudioParameterBool, truePeak, switchParameter ("truePeak", "True Peak", true), "truePeak", StateGroup::setting, ControlSection::none) \
    ROW (juce::AudioParameterChoice, oversampling, choiceParameter ("oversampling", "Oversampling", [] { return juce::StringArray { "Off", "2x", "4x", "8x" }; }, 2), "oversampling", StateGroup::setting, ControlSection::none) \
    ROW (juce::AudioParameterChoice, loudnessTarget, choiceParameter ("loudnessTarget", "Loudness Target", [] { return juce::StringArray { "-14 LUFS", "-12 LUFS", "-10 LUFS", "-9 LUFS" }; }, 2), "loudnessTarget", StateGroup::setting, ControlSection::none) \
    ROW (juce::AudioParameterBool, delta, switchParameter ("delta", "Delta Monitor", false), "delta", StateGroup::setting, ControlSection::none) \
    ROW (juce::AudioParameterBool, punchLock, switchParameter ("punchLock", "Punch Lock", true), "punchLock", StateGroup::setting, ControlSection::none) \
    ROW (juce::AudioParameterChoice, translationMode, choiceParameter ("translationMode", "Translation Check", [] { return juce::StringArray { "Off", "Mono", "Small Speaker", "Phone" }; }, 0), "translationMode", StateGroup::setting, ControlSection::none) \
    ROW (juce::AudioParameterFloat, lowCut, lowCutInfo, "lowCut", StateGroup::automatic, ControlSection::eq) \
    ROW (juce::AudioParameterFloat, highCut, highCutInfo, "highCut", StateGroup::automatic, ControlSection::eq) \
    ROW (juce::AudioParameterBool, eqLocked, switchParameter ("eqLocked", "EQ Locked", false), "eqLocked", StateGroup::section, ControlSection::eq) \
    ROW (juce::AudioParameterBool, compressorLocked, switchParameter ("compressorLocked", "Compressor Locked", false), "compressorLocked", StateGroup::section, ControlSection::compressor) \
    ROW (juce::AudioParameterBool, stereoLocked, switchParameter ("stereoLocked", "Stereo Locked", false), "stereoLocked", StateGroup::section, ControlSection::stereo) \
    ROW (juce::AudioParameterBool, maximizerLocked, switchParameter ("maximizerLocked", "Maximizer Locked", false), "maximizerLocked", StateGroup::section, ControlSection::maximizer)

/** Raw pointers to Solmere Master's host parameters. The processor owns the parameters (through
    juce::AudioProcessor); these pointers let the audio thread read them without lookups. */
struct Parameters
{
    std::array<juce::AudioParameterFloat*, numBands> bandAmount {};
    std::array<juce::AudioParameterFloat*, numBands> bandFrequency {};

#define SOLMERE_PARAMETER_MEMBER(Type, member, ...) Type* member = nullptr;
    SOLMERE_MASTER_PARAMETERS (SOLMERE_PARAMETER_MEMBER)
#undef SOLMERE_PARAMETER_MEMBER

    /** Creates every parameter from its row (master/ParameterTable.h) and registers it with
        the processor in host order. */
    void createAndAdd (juce::AudioProcessor& processor);

    /** A parameter's value (a switch's state, a choice's index), its row's default when it is missing. */
    float read (juce::AudioParameterFloat* Parameters::*member) const noexcept;
    bool read (juce::AudioParameterBool* Parameters::*member) const noexcept;
    int read (juce::AudioParameterChoice* Parameters::*member) const noexcept;
};
} // namespace solmere::master
