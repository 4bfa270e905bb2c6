#pragma once

#include <array>

namespace solmere
{
/** Halves a signal's sample rate: a 63-tap half-band low-pass (Kaiser window; flat within 0.003 dB
    to 0.21 of the input rate, 71 dB down from 0.29), then every second sample. State carries across
    calls, so a stream cut anywhere decimates as one. Audio thread, after prepare(). */
class HalfbandDecimator
{
public:
    static constexpr int numTaps = 63;

    /** Designs the filter and clears the state. Not on the audio thread. */
    void prepare() noexcept;

    /** Clears the state; the filter stays. */
    void reset() noexcept;

    /** Filters numSamples input samples and writes every second result to output (which may be the
        input itself); returns how many were written. */
    int process (const float* input, int numSamples, float* output) noexcept;

private:
    std::array<float, numTaps> taps {};
    static constexpr int stretch = 256;
    std::array<float, numTaps - 1 + stretch> line {}; // the last inputs, then a stretch of new ones
    bool keepNext = false; // the next filtered sample is one that is kept
};
} // namespace solmere
