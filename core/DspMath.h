#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace solmere
{
/** The linear ramp used for every smoothed gain or control: floor(seconds * rate) steps, equal steps. */
using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

/** 10^(dB / 20) for dB above -100, otherwise 0. */
inline float dbToGain (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

/** 20 log10(x) floored at -100 dB; -100 for x <= 0 (and for NaN). */
inline float gainToDb (float x) noexcept
{
    return x > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (x)) : -100.0f;
}

/** One-block factor of a movement with time constant T seconds: 1 - exp(-n / (T * fs)), n and fs at least 1. */
inline float blockSmoothing (float timeConstantSeconds, int numSamples, double sampleRate) noexcept
{
    const auto n = (float) std::max (1, numSamples);
    const auto fs = (float) std::max (1.0, sampleRate);
    return 1.0f - std::exp (-n / (timeConstantSeconds * fs));
}

inline float clamp01 (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }

/** A costly function of one float kept for its last argument (bit for bit): a per-block value whose
    input rarely moves then costs a comparison instead of a pow or an exp. Forget it when the function
    itself changes (a new sample rate). */
class LastValue
{
public:
    template <typename Function>
    float of (float argument, Function&& function) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &argument, sizeof (bits));
        if (! known || bits != argumentBits)
        {
            value = function (argument);
            argumentBits = bits;
            known = true;
        }
        return value;
    }

    void forget() noexcept { known = false; }

private:
    std::uint32_t argumentBits = 0;
    bool known = false;
    float value = 0.0f;
};

/** Beyond this (about +600 dBFS) a sample is as meaningless as NaN or infinity, and sums, differences
    or powers of it could overflow. */
inline constexpr float corruptSampleLimit = 1.0e30f;

/** The sample, or 0 when it is NaN, infinite or beyond corruptSampleLimit: such a value would stay in
    a recursive filter's or detector's state for good. */
inline float boundedOrZero (float x) noexcept
{
    return std::abs (x) <= corruptSampleLimit ? x : 0.0f;
}

/** Applies a ramp to a block: linear from its value before to its value after advancing by n samples,
    a plain gain when the ramp is still, nothing at unity. */
inline void applyRampedGain (LinearRamp& ramp, float* const* channels, int numChannels, int numSamples) noexcept
{
    const float start = ramp.getCurrentValue();
    const float end = ramp.skip (numSamples);

    if (std::abs (start - end) > 1.0e-6f)
    {
        const float step = (end - start) / (float) numSamples;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* data = channels[ch];
            for (int i = 0; i < numSamples; ++i)
                data[i] *= start + step * (float) i;
        }
    }
    else if (std::abs (end - 1.0f) > 1.0e-6f)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (channels[ch], end, numSamples);
    }
}

/** Peak meter with hold: the previous reading falls by 0.93 per block; the result is in dB, at least -100. */
inline float peakHoldDb (float blockPeak, float previousDb) noexcept
{
    const float held = previousDb > -100.0f ? dbToGain (previousDb) * 0.93f : 0.0f;
    const float level = std::max (blockPeak, held);
    return level > 0.0f ? gainToDb (level) : -100.0f;
}

/** Sum of x^2 in double precision. Four running sums keep it off one long chain of additions. */
inline double sumOfSquares (const float* x, int numSamples) noexcept
{
    double partial[4] {};
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        for (int k = 0; k < 4; ++k)
            partial[k] += (double) x[i + k] * (double) x[i + k];
    for (; i < numSamples; ++i)
        partial[0] += (double) x[i] * (double) x[i];
    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}
} // namespace solmere
