#pragma once

#include "master/dsp/InterSamplePeaks.h"

namespace solmere::master
{
/** Largest |sample| of a block; NaN samples are skipped. */
float blockPeak (const float* samples, int numSamples) noexcept;

/** Input peak meter of channels 0 and 1, before any gain, with the shared hold rule. */
class InputPeakMeter
{
public:
    /** Sets both readings to -100 dB. */
    void reset() noexcept;

    /** Updates channel 0 and, with more than one channel, channel 1 from this block. */
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Reading in dB: channel 0 for any index below 1, otherwise channel 1. */
    float getPeakDb (int channel) const noexcept { return peakDb[channel < 1 ? 0 : 1]; }

private:
    float peakDb[2] { -100.0f, -100.0f };
};

/** Output true-peak meter of channels 0 and 1 with the shared hold rule and the maximizer's
    oversampling, read with the maximizer's own interpolator so it agrees with standard true-peak
    meters. Each channel keeps the samples a segment needs across block edges (no invented samples),
    so a block's reading lags the block by the interpolator's delay of a few samples. */
class OutputTruePeakMeter
{
public:
    /** Sizes the readers and clears their history; the readings are kept. Allocates. */
    void prepare();

    /** Clears the history and sets both readings to -100 dB. */
    void reset() noexcept;

    /** Updates channels 0..min(numChannels, 2) - 1 from this block. With estimates (one array of
        numSamples per channel, as Maximizer::getOutputPeakEstimates gives them for its own output),
        reads only the segments that can hold the block's peak. */
    void process (const float* const* channels, int numChannels, int numSamples, int oversampling,
                  const float* const* estimates = nullptr) noexcept;

    /** Reading in dB: channel 0 for any index below 1, otherwise channel 1. */
    float getPeakDb (int channel) const noexcept { return peakDb[channel < 1 ? 0 : 1]; }

private:
    StreamingPeakReader readers[2];
    float peakDb[2] { -100.0f, -100.0f };
};
} // namespace solmere::master
