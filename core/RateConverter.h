#pragma once

#include <array>
#include <cstddef>

namespace solmere
{
/** Raises a stream's sample rate by a ratio of small whole numbers (44.1 to 48 kHz is 160 / 147): a
    polyphase windowed-sinc filter (Kaiser window) whose transition runs from 0.454 to 0.5 of the input
    rate (20 to 22.05 kHz from 44.1 kHz), so the input's band passes and its images are about 70 dB
    down. State carries across calls, so a stream cut anywhere converts as one. Audio thread, after
    prepare(). */
class RateConverter
{
public:
    /** Taps per phase: the input samples one output weighs (a multiple of 16). */
    static constexpr int tapsPerPhase = 96;
    /** The largest up factor the filter table holds: 44.1 kHz (160 / 147) and 32 kHz (3 / 2) to 48 kHz fit. */
    static constexpr int maxPhases = 160;

    /** True when outputRate is at least inputRate, both are whole numbers of hertz and their ratio
        needs an up factor of at most maxPhases. */
    static bool canConvert (double inputRate, double outputRate) noexcept;

    /** Designs the filter for the conversion and clears the state; returns false (and passes nothing
        on) when canConvert says no. Not on the audio thread. */
    bool prepare (double inputRate, double outputRate) noexcept;

    /** Clears the state; the filter stays. */
    void reset() noexcept;

    /** Converts numSamples input samples; writes the results to output and returns how many. At most
        numSamples * up / down + 1 are written; output must not overlap input. */
    int process (const float* input, int numSamples, float* output) noexcept;

    /** The filter's delay, in output samples (not rounded). */
    double getDelay() const noexcept { return delay; }

private:
    int up = 1, down = 1;
    double delay = 0.0;
    // weights[p * tapsPerPhase + k] weighs the k-th oldest sample of the window for phase p.
    std::array<float, (std::size_t) maxPhases * tapsPerPhase> weights {};
    static constexpr int stretch = 256;
    std::array<float, tapsPerPhase - 1 + stretch> line {}; // the last inputs, then a stretch of new ones
    int phase = 0; // where the next output falls after the newest input, in steps of 1 / up input samples
    bool ready = false;
};
} // namespace solmere
