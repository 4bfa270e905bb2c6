#pragma once

#include "core/DspMath.h"

namespace solmere::master
{
/** Mono-safe stereo width: the side signal above about 140 Hz is scaled by a width that glides
    linearly over 250 ms; the side content below stays at unity, so the low end never widens. */
class StereoWidth
{
public:
    /** The width the stage should glide to this block: the effective width while the section is on
        (widening faded out as the published correlation falls from +0.45 to -0.05), else 1,
        limited to 0.65 ... 1.35. */
    static float targetWidth (float effectiveWidth, bool sectionOn, float correlation) noexcept;

    /** Sets the 250 ms ramp with current = target = effectiveWidth and clears the side low-pass. */
    void prepare (double sampleRate, float effectiveWidth);

    /** Processes a stereo pair in place while the ramp moves towards targetWidth. */
    void process (float* left, float* right, int numSamples, float targetWidth) noexcept;

    /** The width the ramp has reached. */
    float getCurrentWidth() const noexcept { return ramp.getCurrentValue(); }

private:
    LinearRamp ramp;
    float lowPassCoefficient = 0.0f;
    float sideLow = 0.0f;
};
} // namespace solmere::master
