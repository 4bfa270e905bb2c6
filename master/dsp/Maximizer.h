#pragma once

#include "master/dsp/LookaheadDelay.h"

#include <vector>

namespace solmere
{
/** Plain per-block inputs of the maximizer. */
struct MaximizerSettings
{
    float liftDb = 2.6f;     ///< drive into the limiter, dB (0..9)
    float ceilingDb = -1.5f; ///< output ceiling, dBFS (-6..-0.1)
    float speed = 0.48f;     ///< effective compressor speed: release 140 ms at 0, 55 ms at 1
    int oversampling = 4;    ///< detection oversampling F: 1, 2, 4 or 8 (see truePeakOversampling)
};

/** Look-ahead brick-wall limiter. Channels 0 and 1 are driven, detected (with Catmull-Rom
    inter-sample peaks when F >= 2) and delayed by L samples through the processor's shared
    LookaheadDelay; a sliding maximum over the L + 1 newest peaks sets the gain, which attacks
    instantly and releases exponentially, so a peak is already attenuated when it leaves the delay.
    Channels above 1 are limited without delay. No output sample of a limited channel exceeds the
    ceiling: driven samples that are NaN, infinite or beyond +600 dBFS are treated as corrupt and
    muted (0), both for detection and for the delay, so they can neither poison the gain nor pull it
    down to silence for the whole release; finite overloads are limited normally. */
class Maximizer
{
public:
    /** Sizes the peak window for lookahead + 1 peaks and resets (gain 1, histories, window). */
    void prepare (double sampleRate, int lookahead);

    /** Empties the window, clears the histories and sets the gain to 1. */
    void reset() noexcept;

    /** Sets the limiter gain to 1 without touching the rest (the bypass path). */
    void resetGain() noexcept { gain = 1.0f; }

    /** Limits the block in place. Channels 0..1 pass through delay's audio lines and, when
        dryChannels is not null (a valid dry copy), the dry copy passes through its dry lines.
        Returns the block's gain reduction in dB (positive, at most 100). */
    float process (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                   float* const* dryChannels, const MaximizerSettings& settings) noexcept;

    /** The maximizer switched off: resets as reset() does and passes channels 0..1 (and the dry copy
        when not null) through the delay lines unchanged, keeping the latency. Returns 0 dB. */
    float processOff (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                      float* const* dryChannels) noexcept;

    /** The present limiter gain (linear, 0..1). */
    float getGain() const noexcept { return gain; }

private:
    static constexpr int chunkSize = 256;

    struct BlockValues
    {
        float drive, ceiling, release;
    };

    template <int F>
    float run (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
               float* const* dryChannels, const BlockValues& block) noexcept;

    template <int F>
    void detect (float* const* channels, int detected, int start, int n, float drive) noexcept;
    void slideWindow (int n) noexcept;
    float clipWithoutDelay (float* const* channels, int numChannels, int numSamples, const BlockValues& block) noexcept;

    double sampleRate = 44100.0;

    // Sliding maximum over windowLength = L + 1 peaks in van Herk / Gil-Werman form: the stream is cut
    // into blocks of windowLength; the maximum is max(suffix maximum of the previous block, prefix
    // maximum of the current one). Branch-free, amortised O(1), the same maxima as a monotonic deque.
    int windowLength = 0;
    std::vector<float> blockPeaks;     // peaks of the current block
    std::vector<float> previousSuffix; // suffix maxima of the previous block, plus a 0 sentinel
    int blockOffset = 0;
    float prefixMaximum = 0.0f;

    float history[2][3] {};
    float gain = 1.0f;

    // Per-chunk scratch, sized at compile time: driven samples behind their three-sample history,
    // detected peaks, then window maxima, then gains.
    float driven[2][chunkSize + 3] {};
    float peaks[chunkSize] {};
};
} // namespace solmere
