#pragma once

#include <algorithm>
#include <cmath>

namespace solmere::master
{
/** Peak of the segment p1..p2 read at t = k / F (k = 1 .. F - 1) on the Catmull-Rom cubic
    through p0..p3, together with |p1| and |p2|. F is a compile-time constant so the hot loops
    of the maximizer and the meter unroll it. */
template <int F>
inline float estimateTruePeakFixed (float p0, float p1, float p2, float p3) noexcept
{
    float peak = std::max (std::abs (p1), std::abs (p2));

    if constexpr (F >= 2)
    {
        // v(t) = 0.5 (c0 + c1 t + c2 t^2 + c3 t^3), evaluated in Horner form.
        const float c0 = 2.0f * p1;
        const float c1 = p2 - p0;
        const float c2 = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
        const float c3 = 3.0f * p1 - p0 - 3.0f * p2 + p3;
        constexpr float step = 1.0f / (float) F;

        for (int k = 1; k < F; ++k)
        {
            const float t = step * (float) k;
            const float v = 0.5f * (c0 + t * (c1 + t * (c2 + t * c3)));
            peak = std::max (peak, std::abs (v));
        }
    }

    return peak;
}

/** Estimated peak magnitude between p1 and p2 for an oversampling factor of 1, 2, 4 or 8
    (any other value of 2 or more is read as the next lower of those). A quick four-point estimate:
    it under-reads bright material by a dB or more, so the maximizer and the output meter read
    peaks with InterSamplePeakReader instead. */
inline float estimateTruePeak (float p0, float p1, float p2, float p3, int oversampling) noexcept
{
    if (oversampling >= 8) return estimateTruePeakFixed<8> (p0, p1, p2, p3);
    if (oversampling >= 4) return estimateTruePeakFixed<4> (p0, p1, p2, p3);
    if (oversampling >= 2) return estimateTruePeakFixed<2> (p0, p1, p2, p3);
    return estimateTruePeakFixed<1> (p0, p1, p2, p3);
}

/** The detection oversampling of the maximizer and the output meter: 2^choice (choice 0..3,
    "Off", "2x", "4x", "8x") while true-peak detection is on, otherwise 1. */
inline int truePeakOversampling (bool truePeakOn, int oversamplingChoice) noexcept
{
    return truePeakOn ? 1 << std::clamp (oversamplingChoice, 0, 3) : 1;
}
} // namespace solmere::master
