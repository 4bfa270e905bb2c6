#include "master/dsp/StereoWidth.h"

#include "core/HotLoop.h"

#include <cmath>

namespace solmere::master
{
namespace
{
constexpr float minimumWidth = 0.65f;
constexpr float maximumWidth = 1.35f;

// The side low-pass only ever sees bounded values (boundedOrZero); the bad sample itself still
// passes through to the output.

#define SOLMERE_INLINE inline __attribute__ ((always_inline))

// One step of the side low-pass, low = (1 - a) low + a side, written so that it depends on the
// previous low through a single multiply-add. The AVX2 build fuses exactly that one (left to
// itself, the compiler's tuning would rather fuse the other product and keep a multiply and a fused
// add on the recursion).
template <bool Fused>
SOLMERE_INLINE float lowPassStep (float keep, float low, float drive) noexcept
{
    if constexpr (Fused)
        return __builtin_fmaf (keep, low, drive);
    else
        return keep * low + drive;
}

// The stage's loops over a block; returns the side low-pass state at its end.
template <bool Fused>
SOLMERE_INLINE float runBlock (float* left, float* right, int numSamples, float a, float low, LinearRamp& ramp) noexcept
{
    const float keep = 1.0f - a;

    if (! ramp.isSmoothing() && ramp.getTargetValue() == 1.0f)
    {
        // Settled at unity the output is the input; only the side low-pass keeps running so a
        // later change of width starts from the right state.
        for (int i = 0; i < numSamples; ++i)
            low = lowPassStep<Fused> (keep, low, a * boundedOrZero ((left[i] - right[i]) * 0.5f));
    }
    else if (! ramp.isSmoothing())
    {
        const float width = ramp.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = left[i];
            const float r = right[i];
            const float side = (l - r) * 0.5f;
            low = lowPassStep<Fused> (keep, low, a * boundedOrZero (side));
            const float mid = (l + r) * 0.5f;
            const float newSide = low + (side - low) * width;
            left[i] = mid + newSide;
            right[i] = mid - newSide;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = left[i];
            const float r = right[i];
            const float side = (l - r) * 0.5f;
            low = lowPassStep<Fused> (keep, low, a * boundedOrZero (side));
            const float width = ramp.getNextValue();
            const float mid = (l + r) * 0.5f;
            const float newSide = low + (side - low) * width;
            left[i] = mid + newSide;
            right[i] = mid - newSide;
        }
    }
    return low;
}

#undef SOLMERE_INLINE

// Two builds (function multiversioning): baseline x86-64, and AVX2 with FMA chosen at load time.
#if SOLMERE_HAS_X86_64_V3_CLONES
__attribute__ ((target ("default")))
#endif
float processBlock (float* left, float* right, int numSamples, float a, float low, LinearRamp& ramp) noexcept
{
    return runBlock<false> (left, right, numSamples, a, low, ramp);
}

#if SOLMERE_HAS_X86_64_V3_CLONES
__attribute__ ((target ("arch=x86-64-v3")))
float processBlock (float* left, float* right, int numSamples, float a, float low, LinearRamp& ramp) noexcept
{
    return runBlock<true> (left, right, numSamples, a, low, ramp);
}
#endif
} // namespace

float StereoWidth::targetWidth (float effectiveWidth, bool sectionOn, float correlation) noexcept
{
    float width = sectionOn && std::isfinite (effectiveWidth) ? effectiveWidth : 1.0f;

    if (sectionOn && width > 1.0f)
    {
        // An unknown correlation is treated as unsafe: no widening.
        const float safety = std::isfinite (correlation) ? clamp01 (2.0f * (correlation + 0.05f)) : 0.0f;
        width = 1.0f + (width - 1.0f) * safety;
    }

    return std::clamp (width, minimumWidth, maximumWidth);
}

void StereoWidth::prepare (double sampleRate, float effectiveWidth)
{
    jassert (sampleRate > 0.0);
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const float start = std::isfinite (effectiveWidth) ? std::clamp (effectiveWidth, minimumWidth, maximumWidth) : 1.0f;

    ramp.reset (rate, 0.25);
    ramp.setCurrentAndTargetValue (start);
    lowPassCoefficient = 1.0f - std::exp (-879.646f / (float) std::max (rate, 1.0));
    sideLow = 0.0f;
}

void StereoWidth::process (float* left, float* right, int numSamples, float newTarget) noexcept
{
    jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
    jassert (std::isfinite (newTarget));

    if (std::isfinite (newTarget)
        && ! juce::approximatelyEqual (std::clamp (newTarget, minimumWidth, maximumWidth), ramp.getTargetValue()))
        ramp.setTargetValue (std::clamp (newTarget, minimumWidth, maximumWidth));

    // The filter state travels by value while the block runs: the audio pointers could alias members.
    sideLow = processBlock (left, right, numSamples, lowPassCoefficient, sideLow, ramp);
}
} // namespace solmere::master
