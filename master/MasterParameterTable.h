#pragma once

#include "core/HostParameterTable.h"
#include "master/MasterParameters.h"

namespace solmere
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
enum class MasterStateGroup
{
    byHand,    ///< correction switches and bypass: the state code handles them itself, with the row's key
    gain,      ///< right after the correction switches
    automatic, ///< the automatic controls, written as their effective values (AutomaticControls)
    section,   ///< section switches and locks
    setting    ///< the remaining switches and choices
};

/** One host parameter of Solmere Master: what hosts see, where its pointer lives, where the saved
    state keeps it, and the section it belongs to. */
struct MasterParameterRow
{
    ParameterInfo info;
    ParameterSlot<MasterParameters> slot;
    const char* stateKey;
    MasterStateGroup group;
    ControlSection section;
};

/** Every parameter after the band parameters (core/HostParameterTable.h), in host order. */
inline constexpr MasterParameterRow masterParameterRows[] {
    { switchParameter ("bypass", "Bypass", false), &MasterParameters::bypass, "bypass", MasterStateGroup::byHand, ControlSection::none },
    { switchParameter ("correct", "Correct", false), &MasterParameters::correct, "correct", MasterStateGroup::byHand, ControlSection::none },
    { choiceParameter ("correctionMode", "Correction Mode", [] { return juce::StringArray { "Learn", "Follow" }; }, 0),
      &MasterParameters::correctionMode, "correctionMode", MasterStateGroup::byHand, ControlSection::none },
    { switchParameter ("correctionHold", "Correction Hold", false), &MasterParameters::correctionHold, "correctionHold", MasterStateGroup::byHand, ControlSection::none },
    { choiceParameter ("sourceContext", "Dynamic Profile",
                       [] { return juce::StringArray { "Balanced", "Loud", "Open", "Punch", "Warm", "Clear", "Dense", "Natural" }; }, 0),
      &MasterParameters::sourceContext, "sourceContext", MasterStateGroup::byHand, ControlSection::none },
    { numberParameter ("overallGain", "Overall Gain", -18.0, 12.0, 0.1, 0.0), &MasterParameters::overallGain, "overallGainDb", MasterStateGroup::gain, ControlSection::none },
    { numberParameter ("compressorGlue", "Compressor Glue", 0.0, 1.0, 0.01, 0.52), &MasterParameters::compressorGlue, "compressorGlue", MasterStateGroup::automatic, ControlSection::compressor },
    { numberParameter ("compressorSpeed", "Compressor Speed", 0.0, 1.0, 0.01, 0.48), &MasterParameters::compressorSpeed, "compressorSpeed", MasterStateGroup::automatic, ControlSection::compressor },
    { numberParameter ("compressorMix", "Compressor Mix", 0.0, 1.0, 0.01, 0.78), &MasterParameters::compressorMix, "compressorMix", MasterStateGroup::automatic, ControlSection::compressor },
    { numberParameter ("stereoWidth", "Stereo Width", 0.65, 1.35, 0.0, 1.0), &MasterParameters::stereoWidth, "stereoWidth", MasterStateGroup::automatic, ControlSection::stereo },
    { numberParameter ("limiterDrive", "Maximizer Lift", 0.0, 9.0, 0.1, 2.6), &MasterParameters::limiterDrive, "limiterDriveDb", MasterStateGroup::automatic, ControlSection::maximizer },
    { numberParameter ("limiterCeiling", "Limiter Ceiling", -6.0, -0.1, 0.1, -1.5), &MasterParameters::limiterCeiling, "limiterCeilingDb", MasterStateGroup::automatic, ControlSection::maximizer },
    { switchParameter ("eqEnabled", "EQ Enabled", true), &MasterParameters::eqEnabled, "eqEnabled", MasterStateGroup::section, ControlSection::eq },
    { switchParameter ("compressorEnabled", "Compressor Enabled", true), &MasterParameters::compressorEnabled, "compressorEnabled", MasterStateGroup::section, ControlSection::compressor },
    { switchParameter ("stereoEnabled", "Stereo Enabled", true), &MasterParameters::stereoEnabled, "stereoEnabled", MasterStateGroup::section, ControlSection::stereo },
    { switchParameter ("maximizerEnabled", "Maximizer Enabled", true), &MasterParameters::maximizerEnabled, "maximizerEnabled", MasterStateGroup::section, ControlSection::maximizer },
    { switchParameter ("gainMatch", "Gain Match", false), &MasterParameters::gainMatch, "gainMatch", MasterStateGroup::setting, ControlSection::none },
    { switchParameter ("truePeak", "True Peak", true), &MasterParameters::truePeak, "truePeak", MasterStateGroup::setting, ControlSection::none },
    { choiceParameter ("oversampling", "Oversampling", [] { return juce::StringArray { "Off", "2x", "4x", "8x" }; }, 2),
      &MasterParameters::oversampling, "oversampling", MasterStateGroup::setting, ControlSection::none },
    { choiceParameter ("loudnessTarget", "Loudness Target", [] { return juce::StringArray { "-14 LUFS", "-12 LUFS", "-10 LUFS", "-9 LUFS" }; }, 2),
      &MasterParameters::loudnessTarget, "loudnessTarget", MasterStateGroup::setting, ControlSection::none },
    { switchParameter ("delta", "Delta Monitor", false), &MasterParameters::delta, "delta", MasterStateGroup::setting, ControlSection::none },
    { switchParameter ("punchLock", "Punch Lock", true), &MasterParameters::punchLock, "punchLock", MasterStateGroup::setting, ControlSection::none },
    { choiceParameter ("translationMode", "Translation Check", [] { return juce::StringArray { "Off", "Mono", "Small Speaker", "Phone" }; }, 0),
      &MasterParameters::translationMode, "translationMode", MasterStateGroup::setting, ControlSection::none },
    { lowCutInfo, &MasterParameters::lowCut, "lowCut", MasterStateGroup::automatic, ControlSection::eq },
    { highCutInfo, &MasterParameters::highCut, "highCut", MasterStateGroup::automatic, ControlSection::eq },
    { switchParameter ("eqLocked", "EQ Locked", false), &MasterParameters::eqLocked, "eqLocked", MasterStateGroup::section, ControlSection::eq },
    { switchParameter ("compressorLocked", "Compressor Locked", false), &MasterParameters::compressorLocked, "compressorLocked", MasterStateGroup::section, ControlSection::compressor },
    { switchParameter ("stereoLocked", "Stereo Locked", false), &MasterParameters::stereoLocked, "stereoLocked", MasterStateGroup::section, ControlSection::stereo },
    { switchParameter ("maximizerLocked", "Maximizer Locked", false), &MasterParameters::maximizerLocked, "maximizerLocked", MasterStateGroup::section, ControlSection::maximizer },
};

/** The row of a parameter, found by its member of MasterParameters. */
template <typename Parameter>
constexpr const MasterParameterRow& masterRow (Parameter* MasterParameters::*member)
{
    return findRow (masterParameterRows, member);
}

static_assert (kindsMatchSlots (masterParameterRows), "each row's kind is the type of its member");
static_assert (std::size (masterParameterRows) + 2 * numBands == 43, "Solmere Master has 43 host parameters");
} // namespace solmere
