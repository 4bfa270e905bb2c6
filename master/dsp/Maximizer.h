#pragma once

#include "core/DspMath.h"
#include "master/dsp/InterSamplePeaks.h"
#include "master/dsp/LookaheadDelay.h"

#include <cstdint>
#include <vector>

namespace solmere::master
{
/** Plain per-block inputs of the maximizer. The controls' defaults belong to the automatic-control
    table; callers fill them. */
struct MaximizerSettings
{
    float liftDb = 0.0f;     ///< drive into the limiter, dB (0..9)
    float ceilingDb = -0.1f; ///< output ceiling, dBFS (-6..-0.1)
    float speed = 0.0f;      ///< effective compressor speed: release 140 ms at 0, 55 ms at 1
    int oversampling = 4;    ///< detection oversampling F: 1, 2, 4 or 8 (see truePeakOversampling)
};

/** Look-ahead brick-wall limiter with a true-peak ceiling. Channels 0 and 1 are driven, read for
    peaks between samples (a windowed-sinc interpolator at the chosen oversampling, so what a
    converter or a standard true-peak meter reconstructs stays under the ceiling) and delayed by L
    samples through the processor's shared LookaheadDelay. The gain needed by each stretch is held
    over a short window, released exponentially and then averaged over the rest of the look-ahead,
    so it glides down to its target instead of stepping, and is at or below what every stretch
    near a sample needs when that sample leaves the delay. Channels above 1 are limited without
    delay. No output sample of a limited channel exceeds the ceiling: driven samples that are NaN,
    infinite or beyond +600 dBFS are treated as corrupt and muted (0), both for detection and for the
    delay, so they can neither poison the gain nor pull it down to silence for the whole release;
    finite overloads are limited normally. */
class Maximizer
{
public:
    /** Fits the peak reader, the hold window and the gain average into the look-ahead of
        `lookahead` samples, sizes the output peak estimates for blocks of up to maxBlockSize samples
        (none when 0) and resets (gain 1, histories, windows). Allocates. */
    void prepare (double sampleRate, int lookahead, int maxBlockSize = 0);

    /** Empties the windows, clears the histories and sets the gain to 1. */
    void reset() noexcept;

    /** Sets the limiter gain to 1 and forgets the frame reduction, keeping the peak windows (the bypass path). */
    void resetGain() noexcept;

    /** Limits the block in place. Channels 0..1 pass through delay's audio lines and, when
        dryChannels is not null (a valid dry copy), the dry copy passes through its dry lines.
        Returns the block's gain reduction in dB (positive, at most 100). */
    float process (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                   float* const* dryChannels, const MaximizerSettings& settings) noexcept;

    /** The maximizer switched off: resets as reset() does and passes channels 0..1 (and the dry copy
        when not null) through the delay lines unchanged, keeping the latency. Returns 0 dB. */
    float processOff (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                      float* const* dryChannels) noexcept;

    /** Samples between a driven sample's arrival and the first reading that includes it as a peak. */
    int getDetectionDelay() const noexcept { return reader.getDelay(); }

    /** Samples over which the gain glides to a new, lower target. */
    int getGlideLength() const noexcept { return averageLength; }

    /** Estimates, from the peaks read on the driven signal and the gains applied to it, of the
        inter-sample peaks of channel 0 or 1 of the last block's output, aligned with a
        StreamingPeakReader of the default taps reading that output: entry j estimates the reader's
        j-th segment of the block. A segment's estimate is its driven peak times the larger gain of
        its two samples, so it is close where the gain is steady, as it is at the limited peaks.
        Null when the last call did not estimate: after a reset, the bypass path or the off path
        (the delay then holds audio that was never read) until the look-ahead and the reader's span
        have passed, for a block longer than prepared for, or with a reader shorter than the default. */
    const float* getOutputPeakEstimates (int channel) const noexcept;

    /** The present limiter gain (linear, 0..1). */
    float getGain() const noexcept { return gain; }

    /** The limiter's reduction as the automatic lift reads it, in dB: the mean over the fixed frames
        completed in the last processed block of each frame's largest reduction (the previous value
        when no frame completed). Frames of 512 samples at 48 kHz, whatever the host's block length. */
    float getFrameReductionDb() const noexcept { return frameReductionDb; }

    /** Peaks are kept this far under the ceiling (dB), so readers that interpolate a little
        differently from ours stay under it too: the loudness standard's own four-times filter reads
        sines up to 0.2 dB above their true peak. */
    static constexpr float ceilingMarginDb = 0.2f;

private:
    static constexpr int chunkSize = 256;
    static constexpr int maxHistory = InterSamplePeakReader::defaultTaps - 1;

    struct BlockValues
    {
        float drive, ceiling, release;
        int oversampling;
    };

    float run (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
               float* const* dryChannels, const BlockValues& block) noexcept;

    void detect (float* const* channels, int detected, int start, int n, const BlockValues& block) noexcept;
    void estimateOutputPeaks (int detected, int start, int n) noexcept;
    void forgetEstimates() noexcept;
    void holdAndSmooth (int n, float ceiling, float release) noexcept;
    void trackFrames (int n) noexcept;
    void resetFrames() noexcept;
    float clipWithoutDelay (float* const* channels, int numChannels, int numSamples, const BlockValues& block) noexcept;

    double sampleRate = 44100.0;
    int lookahead = 0;
    LastValue driveOf, ceilingOf, releaseOf; // per lift and ceiling dB, and speed
    float ceilingMargin = 1.0f;              // the detection ceiling's factor, from ceilingMarginDb
    InterSamplePeakReader reader;

    // Sliding maximum over holdLength peaks in van Herk / Gil-Werman form: the stream is cut into
    // blocks of holdLength; the maximum is max(suffix maximum of the previous block, prefix maximum
    // of the current one). Branch-free, amortised O(1), the same maxima as a monotonic deque.
    int holdLength = 0;
    std::vector<float> blockPeaks;     // peaks of the current block
    std::vector<float> previousSuffix; // suffix maxima of the previous block, plus a 0 sentinel
    int blockOffset = 0;
    float prefixMaximum = 0.0f;

    // Moving average of the released gain over averageLength samples, summed as integers in fixed
    // point: the running sum adds the newest value and drops the oldest exactly, so it never drifts
    // and needs no re-summing. The scale leaves every gain of -144 dB or more exact, which makes the
    // sum the same as an exact double sum; smaller gains are truncated, never rounded up.
    int averageLength = 1;
    std::vector<std::int64_t> averageHistory; // the last averageLength fixed-point gains, then one chunk
    std::int64_t averageSum = 0;
    float fixedScale = 1.0f;     // 2^s with averageLength * 2^s <= 2^62
    double fixedToAverage = 1.0; // 2^-s / averageLength
    float released = 1.0f;
    float gain = 1.0f;

    int frameLength = 512;
    int framePosition = 0;
    float frameSmallest = 1.0f;
    double blockFrameSum = 0.0;
    int blockFrames = 0;
    float frameReductionDb = 0.0f;

    // Output peak estimates. A driven peak applies to the output segment that leaves the delay
    // lookahead - reader delay samples later; the meter's segment j starts getDelay() samples before
    // output sample j, so the last of those estimates carry over into the next block.
    static constexpr int carriedEstimates = InterSamplePeakReader::defaultTaps / 2 - 1;
    int estimateCapacity = 0;
    int peakLag = 0;
    std::vector<float> segmentPeaks[2]; // per channel: peakLag driven peaks waiting, then a chunk
    std::vector<float> estimates[2];    // per channel: the block's estimates, then carriedEstimates
    float previousGain = 1.0f;
    float previousPeak[2] {};
    int cleanSamples = 0;               // samples run since the output last held audio never read
    int estimatedChannels = 0;          // channels with estimates for the last block, 0 for none
    int lastEstimatedBlock = 0;         // its length: where the carried estimates wait

    // Per-chunk scratch, sized at compile time: driven samples behind the reader's history, detected
    // peaks, then held peaks, then gains.
    float driven[2][maxHistory + chunkSize] {};
    float channelPeaks[chunkSize] {};
    float peaks[chunkSize] {};
};
} // namespace solmere::master
