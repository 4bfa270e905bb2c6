#pragma once

#include "core/EqOverrides.h"
#include "master/MasterParameters.h"

#include <array>
#include <atomic>

namespace solmere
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

/** One row per automatic control, in the order of AutoControl. */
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

static_assert (sizeof (autoControlRows) / sizeof (autoControlRows[0]) == numAutoControls, "one table row per automatic control");

/** The automatic value, manual flag and Hold snapshot of every automatic control; their only writer.
    The two cuts keep their value and flag in the shared EQ bookkeeping (EqOverrides), which Solmere EQ
    uses too; this class routes them there, so callers treat all eight controls alike. */
class AutomaticControls
{
public:
    /** Every value and snapshot at its default, every flag clear. */
    AutomaticControls (const MasterParameters& parameters, EqOverrides& eqOverrides) noexcept;

    static const AutoControlRow& row (AutoControl c) noexcept { return autoControlRows[c]; }
    const juce::AudioParameterFloat* parameter (AutoControl c) const noexcept { return params.*(row (c).parameter); }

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

    const MasterParameters& params;
    EqOverrides& eq;
    std::array<std::atomic<float>, numAutoControls> values, snapshots;
    std::array<std::atomic<bool>, numAutoControls> manual;
};
} // namespace solmere
