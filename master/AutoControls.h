#pragma once

#include "master/MasterParameters.h"

namespace solmere
{
/** The section whose switch and lock govern a control's automatic value. */
enum class ControlSection
{
    eq,
    compressor,
    stereo,
    maximizer
};

/** Everything about one control that has an automatic value and a manual flag besides its host
    parameter: the parameter's identity, range and default, where the saved state keeps it, the
    section that governs it, and which dynamics target drives it. */
struct AutoControlRow
{
    const char* parameterId;
    const char* parameterName;
    float minimum, maximum, interval, defaultValue;
    const char* stateKey;  ///< saved-state key of the effective value
    const char* manualKey; ///< saved-state key of the manual flag
    ControlSection section;
    int dynamicsTarget; ///< index in the dynamics targets (glue, speed, mix, lift, ceiling), or -1
    juce::AudioParameterFloat* MasterParameters::*parameter;
};

/** One row per automatic control, in the order of PellixAudioProcessor::AutoControl. */
inline constexpr AutoControlRow autoControlRows[] {
    { "compressorGlue", "Compressor Glue", 0.0f, 1.0f, 0.01f, 0.52f, "compressorGlue", "compressorGlueManual", ControlSection::compressor, 0, &MasterParameters::compressorGlue },
    { "compressorSpeed", "Compressor Speed", 0.0f, 1.0f, 0.01f, 0.48f, "compressorSpeed", "compressorSpeedManual", ControlSection::compressor, 1, &MasterParameters::compressorSpeed },
    { "compressorMix", "Compressor Mix", 0.0f, 1.0f, 0.01f, 0.78f, "compressorMix", "compressorMixManual", ControlSection::compressor, 2, &MasterParameters::compressorMix },
    { "stereoWidth", "Stereo Width", 0.65f, 1.35f, 0.0f, 1.0f, "stereoWidth", "stereoWidthManual", ControlSection::stereo, -1, &MasterParameters::stereoWidth },
    { "limiterDrive", "Maximizer Lift", 0.0f, 9.0f, 0.1f, 2.6f, "limiterDriveDb", "limiterDriveManual", ControlSection::maximizer, 3, &MasterParameters::limiterDrive },
    { "limiterCeiling", "Limiter Ceiling", -6.0f, -0.1f, 0.1f, -1.5f, "limiterCeilingDb", "limiterCeilingManual", ControlSection::maximizer, 4, &MasterParameters::limiterCeiling },
    { "lowCut", "Low Cut", 0.0f, 1.0f, 0.001f, 0.0f, "lowCut", "lowCutManual", ControlSection::eq, -1, &MasterParameters::lowCut },
    { "highCut", "High Cut", 0.0f, 1.0f, 0.001f, 0.0f, "highCut", "highCutManual", ControlSection::eq, -1, &MasterParameters::highCut },
};

inline constexpr int numAutoControlRows = (int) (sizeof (autoControlRows) / sizeof (autoControlRows[0]));
} // namespace solmere
