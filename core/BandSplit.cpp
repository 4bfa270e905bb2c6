#include "core/BandSplit.h"

#include "core/HotLoop.h"

#include <algorithm>
#include <cmath>

namespace solmere
{
namespace
{
// 2 pi f for the split corners 30, 100, 220, 500, 1500, 3000, 7000 and 16000 Hz.
constexpr SplitCoefficients cornerRadians {
    188.49556f, 628.31854f, 1382.3008f, 3141.5928f, 9424.778f, 18849.557f, 43982.297f, 100530.97f
};
} // namespace

SplitCoefficients splitCoefficients (double sampleRate) noexcept
{
    const auto fs = (float) sampleRate;
    SplitCoefficients a {};
    for (size_t f = 0; f < a.size(); ++f)
        a[f] = 1.0f - std::exp (-cornerRadians[f] / fs);
    return a;
}

// The eight one-poles run on the channel average; band signals are differences of neighbours.
#if defined(__GNUC__) && ! defined(__clang__)
typedef float SplitLanes __attribute__ ((vector_size (32)));
typedef int SplitMask __attribute__ ((vector_size (32)));

// The eight filters are one vector, so a sample costs a handful of vector operations instead of forty
// scalar ones. Each filter's update y = (1 - a) y + a m has one dependent multiply-add, and a
// neighbour shift turns the states into the seven band signals and the sub band at once.
SOLMERE_HOT_LOOP
void splitMono (const float* mono, int numSamples, const float* a, float* state, SplitSums& sums) noexcept
{
    SplitLanes y, coefficient, keep;
    __builtin_memcpy (&y, state, sizeof (y));
    __builtin_memcpy (&coefficient, a, sizeof (coefficient));
    keep = 1.0f - coefficient;

    // Lanes: sub (y30), weight (y100), punch, body, clarity, definition, presence, air (m - y7000).
    const SplitMask below { 8, 8, 1, 2, 3, 4, 5, 6 };
    const SplitMask airLane { 0, 0, 0, 0, 0, 0, 0, -1 };
    const SplitLanes zero {};
    SplitLanes energy {};
    float monoEnergy = sums.mono, ultra = sums.ultra, peak = sums.peak;

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mono[i];
        const SplitLanes mv = zero + m;
        y = y * keep + mv * coefficient;
        const SplitLanes upper = airLane ? mv : y;
        const SplitLanes e = upper - __builtin_shuffle (y, zero, below);
        energy += e * e;
        const float u = m - y[7];
        ultra += u * u;
        monoEnergy += m * m;
        peak = std::max (peak, std::abs (m));
    }

    __builtin_memcpy (state, &y, sizeof (y));
    float bandEnergy[8];
    __builtin_memcpy (bandEnergy, &energy, sizeof (energy));
    sums.sub += bandEnergy[0];
    const int lanes[numBands] = { 1, 3, 4, 6, 7, 2, 5 }; // weight, body, clarity, presence, air, punch, definition
    for (int b = 0; b < numBands; ++b)
        sums.band[b] += bandEnergy[lanes[b]];
    sums.mono = monoEnergy;
    sums.ultra = ultra;
    sums.peak = peak;
}
#else
void splitMono (const float* mono, int numSamples, const float* a, float* state, SplitSums& sums) noexcept
{
    float y[numSplitFilters];
    for (size_t f = 0; f < numSplitFilters; ++f)
        y[f] = state[f];

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mono[i];
        for (size_t f = 0; f < numSplitFilters; ++f)
            y[f] = y[f] * (1.0f - a[f]) + m * a[f];

        const float w = y[1], p = y[2] - y[1], b = y[3] - y[2], c = y[4] - y[3];
        const float d = y[5] - y[4], pr = y[6] - y[5], ai = m - y[6], u = m - y[7];
        sums.band[weight] += w * w;
        sums.band[punch] += p * p;
        sums.band[body] += b * b;
        sums.band[clarity] += c * c;
        sums.band[definition] += d * d;
        sums.band[presence] += pr * pr;
        sums.band[air] += ai * ai;
        sums.sub += y[0] * y[0];
        sums.ultra += u * u;
        sums.mono += m * m;
        sums.peak = std::max (sums.peak, std::abs (m));
    }

    for (size_t f = 0; f < numSplitFilters; ++f)
        state[f] = y[f];
}
#endif
} // namespace solmere
