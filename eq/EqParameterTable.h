#pragma once

#include "core/HostParameterTable.h"
#include "eq/EqHostParameters.h"
#include "eq/LearnGoals.h"

namespace solmere
{
/** The "sourceContext" choices: the source context names in SourceContext order. */
juce::StringArray sourceContextChoices();
/** The "learnProfile" choices: the learn goals' names, then Auto and Legacy Source. */
juce::StringArray learnGoalChoices();

/** Where the saved state writes a parameter; the block's attributes keep one order. */
enum class EqStateGroup
{
    byHand, ///< the state code handles these itself, with the row's key: the correction switches, the
            ///< goal, the cuts (their effective values and manual flags) and bypass
    setting ///< right after the goal, each under its key
};

/** One host parameter of Solmere EQ: what hosts see, where its pointer lives and where the saved
    state keeps it. */
struct EqParameterRow
{
    ParameterInfo info;
    ParameterSlot<EqHostParameters> slot;
    const char* stateKey;
    EqStateGroup group;
};

/** Every parameter after the band parameters (core/HostParameterTable.h), in host order. The
    compressor and limiter rows are saved and shown, but read by nothing in the signal chain. */
inline constexpr EqParameterRow eqParameterRows[] {
    { switchParameter ("bypass", "Bypass", false), &EqHostParameters::bypass, "bypass", EqStateGroup::byHand },
    { switchParameter ("correct", "Correct", false), &EqHostParameters::correct, "correct", EqStateGroup::byHand },
    { choiceParameter ("correctionMode", "Correction Mode", [] { return juce::StringArray { "Learn", "Follow" }; }, 0),
      &EqHostParameters::correctionMode, "correctionMode", EqStateGroup::byHand },
    { switchParameter ("correctionHold", "Correction Hold", false), &EqHostParameters::correctionHold, "correctionHold", EqStateGroup::byHand },
    { choiceParameter ("sourceContext", "Source", sourceContextChoices, contextGeneral), &EqHostParameters::sourceContext, "sourceContext", EqStateGroup::byHand },
    { numberParameter ("overallGain", "Overall Gain", -18.0, 12.0, 0.1, 0.0), &EqHostParameters::overallGain, "overallGainDb", EqStateGroup::setting },
    { numberParameter ("compressorGlue", "Compressor Glue", 0.0, 1.0, 0.01, 0.52), &EqHostParameters::compressorGlue, "compressorGlue", EqStateGroup::setting },
    { numberParameter ("compressorSpeed", "Compressor Speed", 0.0, 1.0, 0.01, 0.48), &EqHostParameters::compressorSpeed, "compressorSpeed", EqStateGroup::setting },
    { numberParameter ("compressorMix", "Compressor Mix", 0.0, 1.0, 0.01, 0.78), &EqHostParameters::compressorMix, "compressorMix", EqStateGroup::setting },
    { numberParameter ("limiterDrive", "Limiter Drive", 0.0, 6.0, 0.1, 2.6), &EqHostParameters::limiterDrive, "limiterDriveDb", EqStateGroup::setting },
    { numberParameter ("limiterCeiling", "Limiter Ceiling", -6.0, -0.1, 0.1, -1.0), &EqHostParameters::limiterCeiling, "limiterCeilingDb", EqStateGroup::setting },
    { lowCutInfo, &EqHostParameters::lowCut, "lowCut", EqStateGroup::byHand },
    { highCutInfo, &EqHostParameters::highCut, "highCut", EqStateGroup::byHand },
    // Hosts know this one identifier with version hint 2, every other with 1. The state keeps the
    // goal's stable id text, not its index.
    { choiceParameter ("learnProfile", "Learn Profile", learnGoalChoices, 0, 2), &EqHostParameters::learnProfile, "learnProfileId", EqStateGroup::byHand },
};

/** The row of a parameter, found by its member of EqHostParameters. */
template <typename Parameter>
constexpr const EqParameterRow& eqRow (Parameter* EqHostParameters::*member)
{
    return findRow (eqParameterRows, member);
}

static_assert (kindsMatchSlots (eqParameterRows), "each row's kind is the type of its member");
} // namespace solmere
