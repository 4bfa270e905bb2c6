#pragma once

#include <vector>

namespace solmere::master
{
/** Reads the peaks of a signal between its samples the way a digital-to-analogue converter
    reconstructs them: a polyphase windowed-sinc interpolator (Kaiser window) evaluated at
    t = k / F, k = 0 .. F - 1, inside every segment between two neighbouring samples. Phase 0 is the
    sample itself, so the reading never falls below the sample peak.

    With T taps per phase, the segment that starts at x[j + T/2 - 1] is read from x[j .. j + T - 1]:
    a streaming reader sees a segment T/2 samples after its first sample arrived (getDelay()). */
class InterSamplePeakReader
{
public:
    static constexpr int maxPhases = 8;
    static constexpr int defaultTaps = 24;

    /** Designs the phases for `taps` taps each (even, 2 .. 64). Allocates. */
    void prepare (int taps = defaultTaps);

    int getTaps() const noexcept { return taps; }
    int getDelay() const noexcept { return taps / 2; }

    /** peaks[j] = largest |value| over the phases of oversampling F (1, 2, 4 or 8; other values
        read as the next lower) of the segment starting at x[j + getDelay() - 1], for j = 0 .. n - 1.
        x must hold n + getTaps() - 1 samples. With F below 2 it is the plain sample peak. */
    void read (const float* x, int n, int oversampling, float* peaks) const noexcept;

private:
    int taps = 0;
    // Phase k of eight (k = 1..7), taps coefficients each; F = 4 uses phases 2, 4, 6 and F = 2 phase 4.
    std::vector<float> coefficients;
};

/** One channel's streaming inter-sample peak reading over consecutive blocks, with no invented samples
    at block edges: a segment is read once the samples after it have arrived, so a block's reading
    covers the segments up to getDelay() samples before its end and the rest comes with the next block. */
class StreamingPeakReader
{
public:
    /** Designs the reader and sizes the history. Allocates. */
    void prepare (int taps = InterSamplePeakReader::defaultTaps);

    /** Forgets the history (as if preceded by silence). */
    void reset() noexcept;

    /** Largest inter-sample peak read in this block; NaN counts as 0, infinities as +100 dB. */
    float process (const float* samples, int numSamples, int oversampling) noexcept;

    /** The same reading from fewer segments: estimates[j] (j = 0 .. numSamples - 1) estimates segment
        j's peak, and only the groups of segments whose largest estimate is within a margin of the
        largest peak read so far are read. Exact as long as no segment's estimate falls short of its
        peak by more than the margin (about 0.9 dB). */
    float processGuided (const float* samples, int numSamples, int oversampling, const float* estimates) noexcept;

private:
    static constexpr int group = 16;
    float readGroup (const float* samples, int numSamples, int first, int oversampling) noexcept;
    void keepHistory (const float* samples, int numSamples) noexcept;

    static constexpr int chunk = 256;
    InterSamplePeakReader reader;
    std::vector<float> buffer; // taps - 1 samples of history, then up to one chunk
    float peaks[chunk] {};
};
} // namespace solmere::master
