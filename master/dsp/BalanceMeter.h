#pragma once

#include <array>

namespace solmere::master
{
/** One reading of the tonal balance meter. */
struct BalanceResult
{
    float score = 0.0f;            // 0..1; 1 means every band within its tolerance
    float evidenceProgress = 0.0f; // evidence seconds / 3, at most 1
    bool available = false;        // at least 3 s of evidence
    int focusBand = -1;            // band with the largest excess over its tolerance, -1 if none
    float focusDeviationDb = 0.0f; // signed level deviation of the focus band from its share; 0 if none
};

/** The balance meter's band split, shared with readers of whole files: per channel (0 and 1) six
    one-pole low-passes at 100, 220, 500, 1500, 3000 and 7000 Hz, whose differences are the seven
    bands, and the sums of squares of the bands and of the input. */
class BalanceBandSplit
{
public:
    static constexpr int numSplits = 6;

    /** Designs the low-passes for the rate and clears them. */
    void prepare (double sampleRate) noexcept;

    /** Clears the low-passes. */
    void reset() noexcept;

    /** Runs channels 0 and, with numChannels 2 or more, 1 through the low-passes and sets this stretch's
        sums of squares per band (band order) and of the input. A NaN or infinite sample leaves total
        non-finite and the low-passes poisoned: reset them. */
    void process (const float* const* channels, int numChannels, int numSamples, std::array<double, 7>& sums,
                  double& total) noexcept;

private:
    std::array<double, numSplits> coefficients {};
    std::array<std::array<double, numSplits>, 2> lowPass {};
};

/** Tonal balance of the processed output against the expected shares: its own one-pole band split,
    2 s power smoothing and per-band tolerances, independent of the input analysis. Audio thread only.

    Call order: prepare() from prepareToPlay, reset() from releaseResources, process() once per block
    on the finished output; publish focusHint() of the reading. */
class BalanceMeter
{
public:
    /** Number of split frequencies (100, 220, 500, 1500, 3000, 7000 Hz). */
    static constexpr int numSplits = BalanceBandSplit::numSplits;

    /** Seconds of non-silent output before the score is available. */
    static constexpr double evidenceSeconds = 3.0;

    /** Sets the rate (44100 Hz if not positive and finite), designs the split and clears everything. */
    void prepare (double sampleRate) noexcept;

    /** Clears filters, powers, evidence, remembered shares and the reading; keeps rate and coefficients. */
    void reset() noexcept;

    /** Analyses one block of channels 0 and 1 (the second pointer may be null when numChannels is 1)
        against the seven expected shares, and returns the updated reading. */
    BalanceResult process (const float* const* channels, int numChannels, int numSamples,
                           const std::array<double, 7>& expectedShares) noexcept;

    /** Score, focus band and focus deviation of band powers against expected shares (other fields cleared). */
    static BalanceResult analyseShares (const std::array<double, 7>& bandPowers,
                                        const std::array<double, 7>& expectedShares) noexcept;

    /** band + 1 when the focus band has too much energy, -(band + 1) when too little, 0 without a focus. */
    static int focusHint (const BalanceResult& reading) noexcept;

    /** The reading returned by the last call of process (cleared after a reset). */
    const BalanceResult& getLastReading() const noexcept { return lastReading; }

    /** The prepared sample rate. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void clearMeasurement() noexcept;
    void resetFully() noexcept;

    double sampleRate = 44100.0;
    BalanceBandSplit split;
    std::array<double, 7> bandPower {};
    std::array<double, 7> rememberedShares { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 };
    double evidence = 0.0;
    double silence = 0.0;
    BalanceResult lastReading;
};
} // namespace solmere::master
