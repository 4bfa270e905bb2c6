#include "tools/render/TruePeakReader.h"

#include <algorithm>
#include <cmath>

namespace solmere::render
{
TruePeakReader::TruePeakReader (int numChannels)
    : history ((size_t) std::max (1, numChannels)), filled ((size_t) std::max (1, numChannels), 0)
{
    // Phase p interpolates at m + p/4 from x[m-15] .. x[m+16]: tap k weighs x[m - 15 + k].
    constexpr double pi = 3.141592653589793;
    constexpr int half = tapsPerPhase / 2;
    for (int p = 1; p <= 3; ++p)
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const double t = (double) (k - (half - 1)) - p / 4.0; // distance from the interpolated point
            const double sinc = std::sin (pi * t) / (pi * t);
            const double x = t / (double) half;
            const double window = std::abs (x) >= 1.0 ? 0.0 : 0.42 + 0.5 * std::cos (pi * x) + 0.08 * std::cos (2.0 * pi * x);
            phases[(size_t) p - 1][(size_t) k] = (float) (sinc * window);
        }
    // Each phase passes DC at exactly unity, so steady levels read true.
    for (auto& taps : phases)
    {
        float sum = 0.0f;
        for (float t : taps)
            sum += t;
        for (float& t : taps)
            t /= sum;
    }
    for (auto& h : history)
        h.fill (0.0f);
}

void TruePeakReader::push (int channel, float x)
{
    auto& h = history[(size_t) channel];
    std::move (h.begin() + 1, h.end(), h.begin());
    h.back() = std::isfinite (x) ? x : 0.0f;

    // The point between x[m] and x[m+1], with m sixteen samples back.
    const float centre = h[tapsPerPhase / 2 - 1];
    peak = std::max (peak, std::abs (centre));
    for (const auto& taps : phases)
    {
        float sum = 0.0f;
        for (int k = 0; k < tapsPerPhase; ++k)
            sum += taps[(size_t) k] * h[(size_t) k];
        peak = std::max (peak, std::abs (sum));
    }
}

void TruePeakReader::process (int channel, const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        push (channel, samples[i]);
}

float TruePeakReader::worstUnderReadDb (double sampleRate) noexcept
{
    constexpr double pi = 3.141592653589793;
    const double fs = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double highest = std::min (20000.0, 0.5 * fs);
    return (float) (-20.0 * std::log10 (std::cos (pi * highest / (4.0 * fs))));
}

void TruePeakReader::finish()
{
    for (size_t ch = 0; ch < history.size(); ++ch)
        for (int i = 0; i < tapsPerPhase / 2; ++i)
            push ((int) ch, 0.0f);
}
} // namespace solmere::render
