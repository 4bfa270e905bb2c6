#include "master/dsp/PeakMeters.h"

#include "core/DspMath.h"

#include <algorithm>
#include <cmath>

namespace solmere::master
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
} // namespace

float blockPeak (const float* samples, int numSamples) noexcept
{
    // Eight running maxima keep the reduction off one long chain and let it vectorise; std::max keeps
    // the running value when the sample is NaN.
    constexpr int lanes = 8;
    float lane[lanes] {};
    int i = 0;
    for (; i + lanes <= numSamples; i += lanes)
        for (int l = 0; l < lanes; ++l)
            lane[l] = std::max (lane[l], std::abs (samples[i + l]));
    float peak = 0.0f;
    for (; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    for (float v : lane)
        peak = std::max (peak, v);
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

void OutputTruePeakMeter::prepare()
{
    for (auto& reader : readers)
        reader.prepare();
}

void OutputTruePeakMeter::reset() noexcept
{
    for (auto& reader : readers)
        reader.reset();
    peakDb[0] = peakDb[1] = -100.0f;
}

void OutputTruePeakMeter::process (const float* const* channels, int numChannels, int numSamples, int oversampling,
                                   const float* const* estimates) noexcept
{
    const int n = std::max (0, numSamples);
    for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
    {
        const float peak = estimates != nullptr ? readers[ch].processGuided (channels[ch], n, oversampling, estimates[ch])
                                                : readers[ch].process (channels[ch], n, oversampling);
        peakDb[ch] = heldReading (peak, peakDb[ch]);
    }
}
} // namespace solmere::master
