#pragma once

namespace solmere
{
/** Largest |sample| of a block; NaN samples are skipped. */
float blockPeak (const float* samples, int numSamples) noexcept;

/** Largest estimated true peak of a block: every segment between neighbouring samples is read with
    estimateTruePeak at the given oversampling; `previousSample` supplies x(-1) and receives the
    block's last sample. Samples past the end repeat the last one. With oversampling < 2 this is the
    plain sample peak. */
float blockTruePeak (const float* samples, int numSamples, float& previousSample, int oversampling) noexcept;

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
    oversampling; keeps the last sample of each channel for the next block. */
class OutputTruePeakMeter
{
public:
    /** Clears the sample history; the readings are kept. */
    void prepare() noexcept;

    /** Clears the history and sets both readings to -100 dB. */
    void reset() noexcept;

    /** Updates channels 0..min(numChannels, 2) - 1 from this block. */
    void process (const float* const* channels, int numChannels, int numSamples, int oversampling) noexcept;

    /** Reading in dB: channel 0 for any index below 1, otherwise channel 1. */
    float getPeakDb (int channel) const noexcept { return peakDb[channel < 1 ? 0 : 1]; }

private:
    float history[2] {};
    float peakDb[2] { -100.0f, -100.0f };
};
} // namespace solmere
