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

/** Every parameter after the band parameters (core/HostParameterTable.h), in host order: a row
    for each line of SOLMERE_EQ_PARAMETERS (eq/Parameters.h). */
#define SOLMERE_PARAMETER_ROW(Type, member, info, stateKey, group) { info, &Parameters::member, stateKey, group },
inline constexpr ParameterRow parameterRows[] { SOLMERE_EQ_PARAMETERS (SOLMERE_PARAMETER_ROW) };
#undef SOLMERE_PARAMETER_ROW

/** The row of a parameter, found by its member of Parameters. */
template <typename Parameter>
constexpr const ParameterRow& parameterRow (Parameter* Parameters::*member)
{
    return findRow (parameterRows, member);
}

static_assert (kindsMatchSlots (parameterRows), "each row's kind is the type of its member");
} // namespace solmere::eq
