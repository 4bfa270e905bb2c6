#pragma once

#include "core/HostParameterTable.h"
#include "eq/Parameters.h"
#include "eq/LearnGoals.h"

namespace solmere::eq
{
/** The "sourceContext" choices: the source context names in SourceContext order. */
juce::StringArray sourceContextChoices();
/** The "learnProfile" choices: the learn goals' names, then Auto and Legacy Source. */
juce::StringArray learnGoalChoices();

/** Where the saved state writes a parameter; the block's attributes keep one order. */
enum class StateGroup
{
    byHand, ///< the state code handles these itself, with the row's key: the correction switches, the
            ///< goal, the cuts (their effective values and manual flags) and bypass
    setting ///< right after the goal, each under its key
};

/** One host parameter of Solmere EQ: what hosts see, where its pointer lives and where the saved
    state keeps it. */
struct ParameterRow
{
    ParameterInfo info;
    ParameterSlot<Parameters> slot;
    const char* stateKey;
    StateGroup group;
};

/** Every parameter after the band parameters (core/HostParameterTable.h), in host order. The
    compressor and limiter rows are saved and shown, but read by nothing in the signal chain. */
inline constexpr ParameterRow parameterRows[] {
    { switchParameter ("bypass", "Bypass", false), &Parameters::bypass, "bypass", StateGroup::byHand },
    { switchParameter ("correct", "Correct", false), &Parameters::correct, "correct", StateGroup::byHand },
    { choiceParameter ("correctionMode", "Correction Mode", [] { return juce::StringArray { "Learn", "Follow" }; }, 0),
      &Parameters::correctionMode, "correctionMode", StateGroup::byHand },
    { switchParameter ("correctionHold", "Correction Hold", false), &Parameters::correctionHold, "correctionHold", StateGroup::byHand },
    { choiceParameter ("sourceContext", "Source", sourceContextChoices, contextGeneral), &Parameters::sourceContext, "sourceContext", StateGroup::byHand },
    { numberParameter ("overallGain", "Overall Gain", -18.0, 12.0, 0.1, 0.0), &Parameters::overallGain, "overallGainDb", StateGroup::setting },
    { numberParameter ("compressorGlue", "Compressor Glue", 0.0, 1.0, 0.01, 0.52), &Parameters::compressorGlue, "compressorGlue", StateGroup::setting },
    { numberParameter ("compressorSpeed", "Compressor Speed", 0.0, 1.0, 0.01, 0.48), &Parameters::compressorSpeed, "compressorSpeed", StateGroup::setting },
    { numberParameter ("compressorMix", "Compressor Mix", 0.0, 1.0, 0.01, 0.78), &Parameters::compressorMix, "compressorMix", StateGroup::setting },
    { numberParameter ("limiterDrive", "Limiter Drive", 0.0, 6.0, 0.1, 2.6), &Parameters::limiterDrive, "limiterDriveDb", StateGroup::setting },
    { numberParameter ("limiterCeiling", "Limiter Ceiling", -6.0, -0.1, 0.1, -1.0), &Parameters::limiterCeiling, "limiterCeilingDb", StateGroup::setting },
    { lowCutInfo, &Parameters::lowCut, "lowCut", StateGroup::byHand },
    { highCutInfo, &Parameters::highCut, "highCut", StateGroup::byHand },
    // Hosts know this one identifier with version hint 2, every other with 1. The state keeps the
    // goal's stable id text, not its index.
    { choiceParameter ("learnProfile", "Learn Profile", learnGoalChoices, 0, 2), &Parameters::learnProfile, "learnProfileId", StateGroup::byHand },
};

/** The row of a parameter, found by its member of Parameters. */
template <typename Parameter>
constexpr const ParameterRow& parameterRow (Parameter* Parameters::*member)
{
    return findRow (parameterRows, member);
}

static_assert (kindsMatchSlots (parameterRows), "each row's kind is the type of its member");
} // namespace solmere::eq
