#pragma once

#include "core/Profiles.h"

#include <array>

namespace solmere::master
{
/** Dynamics measurement order: crest factor dB, RMS level dBFS, transient measure. */
using DynamicsMeasurement = std::array<float, 3>;

/** Dynamics target order: glue, speed, mix (0..1), lift dB (0..9), ceiling dB. */
inline constexpr int numDynamicsTargets = 5;

/** Named dynamics classes: 0 "Steady", 1 "Punch", 2 "Dense", 3 "Open", 4 "Moving". */
inline constexpr int numDynamicsClasses = 5;

/** The dynamics class of a measurement (crest, level, transient). */
int chooseDynamicsProfile (const DynamicsMeasurement& dynamics) noexcept;

/** The class name; the index is limited to 0..4 first. */
const char* dynamicsProfileName (int index) noexcept;

/** Plain values the dynamics targets depend on besides the measurement, read once per block. */
struct DynamicsContext
{
    int loudnessTargetIndex = 0;                 // "loudnessTarget": 0..3 for -14, -12, -10, -9 LUFS
    float shortTermLufs = -100.0f;               // published short-term loudness
    float maximizerReductionDb = 0.0f;           // published maximizer gain reduction (positive dB)
    bool truePeakOn = true;                      // "truePeak" (on when missing)
    const MasterProfile* profile = &masterProfiles[0]; // the selected row, for its trims
};

/** Loudness target in LUFS for a "loudnessTarget" index (limited to 0..3). */
float loudnessTargetLufs (int index) noexcept;

/** Fills target[0..4] with glue, speed, mix, lift dB and ceiling dB for a dynamics measurement. */
void computeDynamicsTargets (const DynamicsMeasurement& dynamics, const DynamicsContext& context, float* target) noexcept;

/** Stereo width target 0.82..1.18 from the side-to-mid ratio and the correlation. */
float computeStereoTarget (float sideToMid, float correlation) noexcept;

/** Amount (0..1) and normalised frequency targets of the seven bands for seven dimension values,
    within the profile's strength, limits and bias, the fixed caps and the boost / cut budgets. */
void computeOptimizedTargetsForDimensions (const float* dimensions, const MasterProfile& profile,
                                           float* amounts, float* frequencies) noexcept;

/** Normalised low cut target (0..0.48) from the smoothed share of energy below 30 Hz. */
float lowCutTarget (float subShare) noexcept;

/** Normalised high cut target (0..0.46) from the smoothed share of energy above 16 kHz. */
float highCutTarget (float ultraShare) noexcept;

/** Time constant (s) of the cut movement. */
float cutTimeConstant (bool follow, float followSeconds) noexcept;

/** Time constant (s) of the compressor and maximizer movement. */
float dynamicsTimeConstant (bool follow, bool learned, float followSeconds) noexcept;

/** Time constant (s) of the stereo width movement. */
float stereoTimeConstant (bool follow, float followSeconds) noexcept;

/** One band's correction: gain in dB and normalised frequency; band -1 when there is none. */
struct SuggestedMove
{
    int band = -1;
    float gainDb = 0.0f;
    float frequency = 0.5f;
};

/** The single band furthest from its target and the gain and frequency that would correct it;
    no band (-1, 0 dB, 0.5) when the block is not usable or every dimension is exactly 0.5. */
SuggestedMove computeSuggestedMove (const float* dimensions, const MasterProfile& profile, bool usable) noexcept;

/** The suggested correction of one band as applied to all bands at once (0 dB and 0.5 near target). */
SuggestedMove computeSuggestedMoveForBand (const float* dimensions, const MasterProfile& profile, int band) noexcept;
} // namespace solmere::master
