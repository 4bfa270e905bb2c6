#pragma once

#include "core/Profiles.h"

#include <array>

namespace solmere::master
{
/** The audio-thread side of a reference capture: 8 s of usable audio, loudness-weighted, turned into
    seven normalised band shares. The processor owns the command atomic (1 start, 2 clear), the
    published active flag, progress, presence and shares, and drives this class from
    updateReferenceCapture once per block:

    1. Take the command: 1 → start(); 2 → clear(), then reference absent and the profile's shares.
    2. If the block is usable: if addBlock (...) returns true, publish getShares() as the reference
       shares and presence; then discard the learned profile and reset the analysis dimensions.
    3. Publish isActive() and getProgress().

    prepareToPlay calls reset(); a reference already present stays with the processor. */
class ReferenceCapture
{
public:
    /** Seconds of usable audio a capture needs. */
    static constexpr double captureSeconds = 8.0;

    /** Starts (or restarts) a capture from nothing. */
    void start() noexcept;

    /** Stops any capture and sets the progress to 0. */
    void clear() noexcept;

    /** Stops any capture and clears the accumulators and the progress (prepareToPlay). */
    void reset() noexcept;

    /** Adds one usable block while a capture runs; returns true on the block that completes it. */
    bool addBlock (const BandValues& shares, float monoRms, int numSamples, double sampleRate) noexcept;

    /** True while a capture runs. */
    bool isActive() const noexcept { return active; }

    /** Captured seconds / 8, at most 1 (1 once completed). */
    float getProgress() const noexcept { return progress; }

    /** The captured shares, normalised to sum 1; valid after addBlock returned true. */
    const BandValues& getShares() const noexcept { return shares; }

private:
    void clearAccumulators() noexcept;

    std::array<double, numBands> sums {};
    double weight = 0.0;
    double seconds = 0.0;
    float progress = 0.0f;
    bool active = false;
    BandValues shares = masterProfiles[0].shares;
};
} // namespace solmere::master
