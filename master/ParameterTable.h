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

/** Every parameter after the band parameters (core/HostParameterTable.h), in host order: a row
    for each line of SOLMERE_MASTER_PARAMETERS (master/Parameters.h). */
#define SOLMERE_PARAMETER_ROW(Type, member, info, stateKey, group, section) { info, &Parameters::member, stateKey, group, section },
inline constexpr ParameterRow parameterRows[] { SOLMERE_MASTER_PARAMETERS (SOLMERE_PARAMETER_ROW) };
#undef SOLMERE_PARAMETER_ROW

/** The row of a parameter, found by its member of Parameters. */
template <typename Parameter>
constexpr const ParameterRow& parameterRow (Parameter* Parameters::*member)
{
    return findRow (parameterRows, member);
}

static_assert (kindsMatchSlots (parameterRows), "each row's kind is the type of its member");
} // namespace solmere::master
