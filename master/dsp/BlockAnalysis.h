#pragma once

#include "core/Profiles.h"

#include <array>

namespace solmere
{
/** What one block of the programme measured (band order for the shares). */
struct BlockFeatures
{
    BandValues shares {};         // band energy shares, summing to just under 1
    float monoRms = 0.0f;         // RMS of the channel average
    float monoPeak = 0.0f;        // largest |channel average|
    float allChannelPeak = 0.0f;  // largest |sample| of any input channel
    float activity = 0.0f;        // clamp01(6 * mono RMS)
    float crest = 0.0f;           // mono peak / max(mono RMS, 1e-6)
    float crestDb = 0.0f;         // at least 0
    float rmsDb = -100.0f;        // -100 for silence
    float transientMeasure = 0.0f; // spectral flux against the previous block's shares
    float correlation = 1.0f;     // this block's target; 1 for mono
    float sideToMidRatio = 0.0f;  // this block's target, at most 2; 0 for mono
    float subShare = 0.0f;        // this block's share below 30 Hz
    float ultraShare = 0.0f;      // this block's share above 16 kHz
    bool finite = true;           // false when the block held non-finite or overflowing samples
};

/** Block analysis of the mastering chain: band shares, level, crest, transients, stereo image,
    their smoothing, and the seven analysis dimension values with the current state code.
    A block that is not finite reads as silence and moves no smoothed value. */
class BlockAnalysis
{
public:
    /** Clears the split and history and sets every smoothed value to its start value. */
    void prepare (double sampleRate) noexcept;

    /** Measures one block of the input channels (after the overall gain) and smooths the stereo and sub/ultra values. */
    void analyse (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Moves the crest dB, RMS dB and transient averages (1.2 s); runs after the reference capture. */
    void updateAverages (int numSamples) noexcept;

    /** Moves the dimension values towards the block's deviation from the expected shares, on usable blocks only. */
    void trackDimensions (const BandValues& expectedShares, int numSamples) noexcept;

    /** The current-dimension state code (0..16) of the last analysed block and the present dimension values. */
    int computeStateCode() const noexcept;

    /** A new dynamic profile: every share counts as new again and the dimensions restart at 0.5. */
    void onProfileChange() noexcept;

    /** Crest 10 dB, RMS -18 dB, transient 0.08: the averages' start values. */
    void resetDynamicsAverages() noexcept;

    /** Sets the seven dimension values to 0.5. */
    void resetDimensions() noexcept;

    /** True when the last block is usable: mono RMS at least 0.006 and mono peak at most 0.96. */
    bool isUsableBlock() const noexcept;

    /** Results of the last analysed block. */
    const BlockFeatures& getFeatures() const noexcept { return features; }
    /** Stereo correlation, smoothed over 1 s (starts at 1). */
    float getCorrelation() const noexcept { return correlation; }
    /** Side-to-mid ratio, smoothed over 1 s (starts at 0). */
    float getSideToMidRatio() const noexcept { return sideToMid; }
    /** Share below 30 Hz, smoothed over 4 s. */
    float getSubShare() const noexcept { return subShare; }
    /** Share above 16 kHz, smoothed over 4 s. */
    float getUltraShare() const noexcept { return ultraShare; }
    /** Crest in dB, averaged over 1.2 s (starts at 10). */
    float getCrestDbAverage() const noexcept { return crestDbAverage; }
    /** RMS in dB, averaged over 1.2 s (starts at -18). */
    float getRmsDbAverage() const noexcept { return rmsDbAverage; }
    /** Transient measure, averaged over 1.2 s (starts at 0.08). */
    float getTransientAverage() const noexcept { return transientAverage; }
    /** Activity of the last block. */
    float getActivity() const noexcept { return features.activity; }
    /** The seven analysis dimension values (0.5 = on the expected share). */
    const BandValues& getDimensions() const noexcept { return dimensions; }
    /** One dimension value; 0.5 for an invalid index. */
    float getDimension (int band) const noexcept;

    /** Number of one-pole low-passes of the band split. */
    static constexpr int numSplitFilters = 8;

private:
    double sampleRate = 44100.0;
    std::array<float, numSplitFilters> coefficients {};
    std::array<float, numSplitFilters> lowPass {};
    BandValues previousShares {};
    BlockFeatures features;

    float correlation = 1.0f, sideToMid = 0.0f, subShare = 0.0f, ultraShare = 0.0f;
    float crestDbAverage = 10.0f, rmsDbAverage = -18.0f, transientAverage = 0.08f;
    BandValues dimensions { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
};
} // namespace solmere
