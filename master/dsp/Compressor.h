#pragma once

#include "core/DspMath.h"

namespace solmere::master
{
/** Plain per-block inputs of the glue compressor: the effective controls and the block features
    it adapts to. The controls' defaults belong to the automatic-control table; callers fill them. */
struct CompressorSettings
{
    float glue = 0.0f;               ///< 0..1: ratio 1.15..3 and threshold -10.5..-23 dB
    float speed = 0.0f;              ///< 0..1: faster attack and release towards 1
    float mix = 1.0f;                ///< 0..1: parallel blend, 0 dry, 1 fully compressed
    bool punchLock = true;           ///< gentler ratio, slower attack, reduction limited to 3.5 dB
    float crestAverageDb = 10.0f;    ///< 1.2 s average of the block crest in dB
    float transientAverage = 0.08f;  ///< 1.2 s average of the transient measure
    float blockCrest = 1.0f;         ///< mono peak / mono RMS (linear) of the analysis frame governing these samples
};

/** Glue compressor with a soft 6 dB knee, an RMS/peak blended detector whose gain computer runs
    every 8th sample (the gain is interpolated linearly in between), one gain shared by all
    channels, and a parallel mix. */
class Compressor
{
public:
    /** Stores the sample rate and returns every state value to its start. */
    void prepare (double sampleRate);

    /** Returns every state value to its start (also the state of a switched-off compressor). */
    void reset() noexcept;

    /** Sets the gain-reduction envelope to 0 dB and keeps the rest (the bypass path). */
    void resetEnvelope() noexcept { state.envelopeDb = 0.0f; }

    /** Compresses the channels in place and returns the largest envelope value (dB of reduction)
        of the block, counting the value it entered the block with. */
    float process (float* const* channels, int numChannels, int numSamples, const CompressorSettings& settings) noexcept;

    /** The present gain-reduction envelope in dB (positive = reduction). */
    float getEnvelopeDb() const noexcept { return state.envelopeDb; }

    /** The present applied linear gain of the compressed path. */
    float getAppliedGain() const noexcept { return state.appliedGain; }

private:
    struct BlockCoefficients
    {
        float ratioFactor, thresholdDb, peakWeight, punchFactor, rmsCoefficient, attackCoefficient, releaseCoefficient;
        bool punchLock;
    };

    struct State
    {
        float smoothedRms = 0.0f;
        float envelopeDb = 0.0f;      // dB, positive = reduction
        int samplesCounted = 0;       // samples since the last gain update
        int subBlockCounter = 0;      // 0..7
        float groupPeak = 0.0f;
        float groupSumOfSquares = 0.0f;
        float appliedGain = 1.0f;
        float gainStep = 0.0f;
    };

    BlockCoefficients makeCoefficients (const CompressorSettings& settings) noexcept;

    template <int FixedChannels>
    float run (float* const* channels, int numChannels, int numSamples, const BlockCoefficients& k, float mix) noexcept;

    float sampleRate = 44100.0f;
    State state;
    LastValue rmsCoefficientOf, attackCoefficientOf, releaseCoefficientOf; // per rate, attack and release seconds
};
} // namespace solmere::master
