#pragma once

#include "core/EqOverrides.h"
#include "core/Profiles.h"

#include <array>
#include <atomic>

namespace solmere
{
/** How one correction step moves: Follow or Learn, under Hold or not, and whether it starts afresh
    (the correction was just switched on, or the mode changed). */
struct CorrectionPhase
{
    bool follow = false, hold = false, restart = false;
};

/** Time constant (s) of a band's Learn smoothing: fast on a fresh start or far from the target
    (distance over 0.36), 2.4 s over 0.14, otherwise 8.5 s. */
float learnBandTimeConstant (bool restart, float distance) noexcept;

/** A band's correction need and movement in one 0..1 figure, for the editors' strength display:
    the larger of the dimension's distance from balance and the distance of the present values from
    their targets. */
float correctionStrength (float dimension, float amountTarget, float frequencyTarget, float amount, float frequency) noexcept;

/** The automatic correction of the seven EQ bands both programs run: Follow tracks the targets,
    Learn converges at a speed set by the distance, Hold re-applies a snapshot. Owns the Learn band
    states (audio thread) and the band snapshots; manual bands are never touched. */
class EqBandCorrection
{
public:
    EqBandCorrection() noexcept { reset(); }

    /** Learn states and snapshots back to 0.5. */
    void reset() noexcept;

    /** Sets a band's snapshot (the Hold that a completed Learn hands over). */
    void setSnapshot (int band, float amount, float frequency) noexcept;
    float getSnapshotAmount (int band) const noexcept { return snapshotAmount[(size_t) band].load(); }
    float getSnapshotFrequency (int band) const noexcept { return snapshotFrequency[(size_t) band].load(); }

    /** Moves every band that is not manual and holds it at the result. Under Hold a band takes its
        snapshot, first capturing the band's present values when snapshotValid is false.
        smoothedAmounts are the amounts the EQ plays for bands that are not held. */
    void step (CorrectionPhase phase, bool snapshotValid, const BandValues& amountTargets, const BandValues& frequencyTargets,
               const BandValues& smoothedAmounts, float followSeconds, int numSamples, double sampleRate, EqOverrides& eq) noexcept;

private:
    std::array<float, numBands> learnAmount {}, learnFrequency {};
    std::array<std::atomic<float>, numBands> snapshotAmount, snapshotFrequency;
};
} // namespace solmere
