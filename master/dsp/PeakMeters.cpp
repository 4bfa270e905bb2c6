#include "master/dsp/PeakMeters.h"

#include "core/DspMath.h"
#include "master/dsp/TruePeak.h"

#include <algorithm>
#include <cmath>

namespace solmere
{
namespace
{
// Infinity or absurd levels read as the top of the scale (+100 dB) so the held reading stays
// finite and falls back as usual once the signal is sane again.
constexpr float largestReading = 1.0e5f;

inline float heldReading (float peak, float previousDb) noexcept
{
    return peakHoldDb (std::min (peak, largestReading), previousDb);
}

template <int F>
float truePeakOf (const float* x, int n, float previous) noexcept
{
    // The segments with four real neighbours are independent: candidates go through a small buffer
    // so the estimate vectorises, and eight running maxima keep the reduction off one long chain.
    // std::max (peak, v) keeps peak when v is NaN.
    constexpr int lanes = 8, chunk = 64;
    float lane[lanes] {};
    float candidates[chunk];

    float peak = estimateTruePeakFixed<F> (previous, x[0], n > 1 ? x[1] : x[0], n > 2 ? x[2] : (n > 1 ? x[1] : x[0]));
    const int last = n - 3; // the last r with x[r + 2] inside the block
    for (int r = 1; r <= last; r += chunk)
    {
        const int m = std::min (chunk, last - r + 1);
        for (int j = 0; j < m; ++j)
            candidates[j] = estimateTruePeakFixed<F> (x[r + j - 1], x[r + j], x[r + j + 1], x[r + j + 2]);
        int j = 0;
        for (; j + lanes <= m; j += lanes)
            for (int l = 0; l < lanes; ++l)
                lane[l] = std::max (lane[l], candidates[j + l]);
        for (; j < m; ++j)
            peak = std::max (peak, candidates[j]);
    }
    for (float v : lane)
        peak = std::max (peak, v);

    // The last two positions repeat the final sample beyond the end.
    for (int r = std::max (1, n - 2); r < n; ++r)
    {
        const float p2 = r + 1 < n ? x[r + 1] : x[r];
        peak = std::max (peak, estimateTruePeakFixed<F> (x[r - 1], x[r], p2, p2));
    }
    return peak;
}
} // namespace

float blockPeak (const float* samples, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

float blockTruePeak (const float* samples, int numSamples, float& previousSample, int oversampling) noexcept
{
    if (numSamples <= 0)
        return 0.0f;

    float peak;
    if (oversampling >= 8)
        peak = truePeakOf<8> (samples, numSamples, previousSample);
    else if (oversampling >= 4)
        peak = truePeakOf<4> (samples, numSamples, previousSample);
    else if (oversampling >= 2)
        peak = truePeakOf<2> (samples, numSamples, previousSample);
    else
        peak = blockPeak (samples, numSamples);

    // A non-finite last sample must not reach the next block's first segment.
    const float last = samples[numSamples - 1];
    previousSample = std::isfinite (last) ? last : 0.0f;
    return peak;
}

void InputPeakMeter::reset() noexcept
{
    peakDb[0] = peakDb[1] = -100.0f;
}

void InputPeakMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
        peakDb[ch] = heldReading (blockPeak (channels[ch], std::max (0, numSamples)), peakDb[ch]);
}

void OutputTruePeakMeter::prepare() noexcept
{
    history[0] = history[1] = 0.0f;
}

void OutputTruePeakMeter::reset() noexcept
{
    prepare();
    peakDb[0] = peakDb[1] = -100.0f;
}

void OutputTruePeakMeter::process (const float* const* channels, int numChannels, int numSamples, int oversampling) noexcept
{
    for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
        peakDb[ch] = heldReading (blockTruePeak (channels[ch], numSamples, history[ch], oversampling), peakDb[ch]);
}
} // namespace solmere
