#pragma once

#include "core/HostParameterTable.h"
#include "master/Parameters.h"

namespace solmere::master
{
/** The section whose switch and lock govern a control's automatic value. */
enum class ControlSection
{
    eq,
    compressor,
    stereo,
    maximizer,
    none ///< not part of a section
};

/** Where the saved state writes a parameter. The block's attributes keep one order (a state's bytes
    stay the same from version to version), so each group is written and read at its own place. */
enum class StateGroup
{
    byHand,    ///< correction switches and bypass: the state code handles them itself, with the row's key
    gain,      ///< right after the correction switches
    automatic, ///< the automatic controls, written as their effective values (AutomaticControls)
    section,   ///< section switches and locks
    setting    ///< the remaining switches and choices
};

/** One host parameter of Solmere Master: what hosts see, where its pointer lives, where the saved
    state keeps it, and the section it belongs to. */
struct ParameterRow
{
    ParameterInfo info;
    ParameterSlot<Parameters> slot;
    const char* stateKey;
    StateGroup group;
    ControlSection section;
};

/** Every parameter after the band parameters (core/HostParameterTable.h), in host order. */
inline constexpr ParameterRow parameterRows[] {
    { switchParameter ("bypass", "Bypass", false), &Parameters::bypass, "bypass", StateGroup::byHand, ControlSection::none },
    { switchParameter ("correct", "Correct", false), &Parameters::correct, "correct", StateGroup::byHand, ControlSection::none },
    { choiceParameter ("correctionMode", "Correction Mode", [] { return juce::StringArray { "Learn", "Follow" }; }, 0),
      &Parameters::correctionMode, "correctionMode", StateGroup::byHand, ControlSection::none },
    { switchParameter ("correctionHold", "Correction Hold", false), &Parameters::correctionHold, "correctionHold", StateGroup::byHand, ControlSection::none },
    { choiceParameter ("sourceContext", "Dynamic Profile",
                       [] { return juce::StringArray { "Balanced", "Loud", "Open", "Punch", "Warm", "Clear", "Dense", "Natural" }; }, 0),
      &Parameters::sourceContext, "sourceContext", StateGroup::byHand, ControlSection::none },
    { numberParameter ("overallGain", "Overall Gain", -18.0, 12.0, 0.1, 0.0), &Parameters::overallGain, "overallGainDb", StateGroup::gain, ControlSection::none },
    { numberParameter ("compressorGlue", "Compressor Glue", 0.0, 1.0, 0.01, 0.52), &Parameters::compressorGlue, "compressorGlue", StateGroup::automatic, ControlSection::compressor },
    { numberParameter ("compressorSpeed", "Compressor Speed", 0.0, 1.0, 0.01, 0.48), &Parameters::compressorSpeed, "compressorSpeed", StateGroup::automatic, ControlSection::compressor },
    { numberParameter ("compressorMix", "Compressor Mix", 0.0, 1.0, 0.01, 0.78), &Parameters::compressorMix, "compressorMix", StateGroup::automatic, ControlSection::compressor },
    { numberParameter ("stereoWidth", "Stereo Width", 0.65, 1.35, 0.0, 1.0), &Parameters::stereoWidth, "stereoWidth", StateGroup::automatic, ControlSection::stereo },
    { numberParameter ("limiterDrive", "Maximizer Lift", 0.0, 9.0, 0.1, 2.6), &Parameters::limiterDrive, "limiterDriveDb", StateGroup::automatic, ControlSection::maximizer },
    { numberParameter ("limiterCeiling", "Limiter Ceiling", -6.0, -0.1, 0.1, -1.5), &Parameters::limiterCeiling, "limiterCeilingDb", StateGroup::automatic, ControlSection::maximizer },
    { switchParameter ("eqEnabled", "EQ Enabled", true), &Parameters::eqEnabled, "eqEnabled", StateGroup::section, ControlSection::eq },
    { switchParameter ("compressorEnabled", "Compressor Enabled", true), &Parameters::compressorEnabled, "compressorEnabled", StateGroup::section, ControlSection::compressor },
    { switchParameter ("stereoEnabled", "Stereo Enabled", true), &Parameters::stereoEnabled, "stereoEnabled", StateGroup::section, ControlSection::stereo },
    { switchParameter ("maximizerEnabled", "Maximizer Enabled", true), &Parameters::maximizerEnabled, "maximizerEnabled", StateGroup::section, ControlSection::maximizer },
    { switchParameter ("gainMatch", "Gain Match", false), &Parameters::gainMatch, "gainMatch", StateGroup::setting, ControlSection::none },
    { switchParameter ("truePeak", "True Peak", true), &Parameters::truePeak, "truePeak", StateGroup::setting, ControlSection::none },
    { choiceParameter ("oversampling", "Oversampling", [] { return juce::StringArray { "Off", "2x", "4x", "8x" }; }, 2),
      &Parameters::oversampling, "oversampling", StateGroup::setting, ControlSection::none },
    { choiceParameter ("loudnessTarget", "Loudness Target", [] { return juce::StringArray { "-14 LUFS", "-12 LUFS", "-10 LUFS", "-9 LUFS" }; }, 2),
      &Parameters::loudnessTarget, "loudnessTarget", StateGroup::setting, ControlSection::none },
    { switchParameter ("delta", "Delta Monitor", false), &Parameters::delta, "delta", StateGroup::setting, ControlSection::none },
    { switchParameter ("punchLock", "Punch Lock", true), &Parameters::punchLock, "punchLock", StateGroup::setting, ControlSection::none },
    { choiceParameter ("translationMode", "Translation Check", [] { return juce::StringArray { "Off", "Mono", "Small Speaker", "Phone" }; }, 0),
      &Parameters::translationMode, "translationMode", StateGroup::setting, ControlSection::none },
    { lowCutInfo, &Parameters::lowCut, "lowCut", StateGroup::automatic, ControlSection::eq },
    { highCutInfo, &Parameters::highCut, "highCut", StateGroup::automatic, ControlSection::eq },
    { switchParameter ("eqLocked", "EQ Locked", false), &Parameters::eqLocked, "eqLocked", StateGroup::section, ControlSection::eq },
    { switchParameter ("compressorLocked", "Compressor Locked", false), &Parameters::compressorLocked, "compressorLocked", StateGroup::section, ControlSection::compressor },
    { switchParameter ("stereoLocked", "Stereo Locked", false), &Parameters::stereoLocked, "stereoLocked", StateGroup::section, ControlSection::stereo },
    { switchParameter ("maximizerLocked", "Maximizer Locked", false), &Parameters::maximizerLocked, "maximizerLocked", StateGroup::section, ControlSection::maximizer },
};

/** The row of a parameter, found by its member of Parameters. */
template <typename Parameter>
constexpr const ParameterRow& parameterRow (Parameter* Parameters::*member)
{
    return findRow (parameterRows, member);
}

static_assert (kindsMatchSlots (parameterRows), "each row's kind is the type of its member");
static_assert (std::size (parameterRows) + 2 * numBands == 43, "Solmere Master has 43 host parameters");
} // namespace solmere::master
