#pragma once

#include "core/EqOverrides.h"
#include "master/ParameterTable.h"

#include <array>
#include <atomic>

namespace solmere::master
{
/** The controls that have an automatic value and a manual flag besides their parameter. */
enum AutoControl
{
    autoCompressorGlue,
    autoCompressorSpeed,
    autoCompressorMix,
    autoStereoWidth,
    autoLimiterDrive,
    autoLimiterCeiling,
    autoLowCut,
    autoHighCut,
    numAutoControls
};

/** What a control with an automatic value has besides its row in the parameter table: the saved
    state's key of its manual flag and which dynamics target drives it. */
struct AutoControlRow
{
    const ParameterRow* host; ///< the control's row in parameterRows
    const char* manualKey;          ///< saved-state key of the manual flag
    int dynamicsTarget;             ///< index in the dynamics targets (glue, speed, mix, lift, ceiling), or -1

    constexpr const ParameterInfo& info() const noexcept { return host->info; }
    constexpr ControlSection section() const noexcept { return host->section; }
    /** Saved-state key of the effective value. */
    constexpr const char* stateKey() const noexcept { return host->stateKey; }
    constexpr juce::AudioParameterFloat* Parameters::*parameter() const noexcept { return host->slot.number; }
};

/** One row per automatic control, in the order of AutoControl. */
inline constexpr AutoControlRow autoControlRows[] {
    { &parameterRow (&Parameters::compressorGlue), "compressorGlueManual", 0 },
    { &parameterRow (&Parameters::compressorSpeed), "compressorSpeedManual", 1 },
    { &parameterRow (&Parameters::compressorMix), "compressorMixManual", 2 },
    { &parameterRow (&Parameters::stereoWidth), "stereoWidthManual", -1 },
    { &parameterRow (&Parameters::limiterDrive), "limiterDriveManual", 3 },
    { &parameterRow (&Parameters::limiterCeiling), "limiterCeilingManual", 4 },
    { &parameterRow (&Parameters::lowCut), "lowCutManual", -1 },
    { &parameterRow (&Parameters::highCut), "highCutManual", -1 },
};

static_assert (sizeof (autoControlRows) / sizeof (autoControlRows[0]) == numAutoControls, "one table row per automatic control");

/** The automatic value, manual flag and Hold snapshot of every automatic control; their only writer.
    The two cuts keep their value and flag in the shared EQ bookkeeping (EqOverrides), which Solmere EQ
    uses too; this class routes them there, so callers treat all eight controls alike. */
class AutomaticControls
{
public:
    /** Every value and snapshot at its default, every flag clear. */
    AutomaticControls (const Parameters& parameters, EqOverrides& eqOverrides) noexcept;

    static const AutoControlRow& row (AutoControl c) noexcept { return autoControlRows[c]; }
    const juce::AudioParameterFloat* parameter (AutoControl c) const noexcept { return params.*(row (c).parameter()); }

    /** The host parameter's value, the row's default when the parameter is missing. */
    float parameterValue (AutoControl c) const noexcept;
    /** The automatic value while "correct" is on and the control is not manual, else the parameter's value. */
    float effectiveValue (AutoControl c, bool correctOn) const noexcept;

    float value (AutoControl c) const noexcept;
    bool isManual (AutoControl c) const noexcept;
    float snapshot (AutoControl c) const noexcept { return snapshots[(size_t) c].load(); }

    /** The automatic correction moves a control (the value is stored as given). */
    void setValue (AutoControl c, float v) noexcept;
    void setSnapshot (AutoControl c, float v) noexcept { snapshots[(size_t) c].store (v); }

    /** The user set a control in the editor: clamped to its range, manual, then the host is told. */
    void takeFromEditor (AutoControl c, float v);
    /** The control's parameter moved outside the editor's setters (host automation, a restore). */
    void takeFromHost (AutoControl c, float v) noexcept;
    /** Value and snapshot back to the parameter's value, manual flag clear. */
    void resetToParameter (AutoControl c) noexcept;
    /** A saved value and flag; the snapshot takes the value too. */
    void restore (AutoControl c, float v, bool manualFlag) noexcept;
    void restoreManual (AutoControl c, bool manualFlag) noexcept;

private:
    static bool isCut (AutoControl c) noexcept { return c == autoLowCut || c == autoHighCut; }
    static EqOverrides::Cut cutOf (AutoControl c) noexcept { return c == autoLowCut ? EqOverrides::lowCut : EqOverrides::highCut; }

    const Parameters& params;
    EqOverrides& eq;
    std::array<std::atomic<float>, numAutoControls> values, snapshots;
    std::array<std::atomic<bool>, numAutoControls> manual;
};
} // namespace solmere::master
