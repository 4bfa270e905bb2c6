#include "tools/render/TruePeakReader.h"

#include <algorithm>
#include <cmath>

namespace solmere::render
{
TruePeakReader::TruePeakReader (int numChannels)
    : history ((size_t) std::max (1, numChannels))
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
    for (auto& window : history)
        window.fill (0.0f);
}

void TruePeakReader::readChunk (const Window& window, int numSamples) noexcept
{
    // Window i is window[i] .. window[i + 31], its newest sample at i + 31. Each interpolated point is
    // summed tap by tap in the same order as a sample-by-sample reader would; the loops run across
    // the chunk's points so they vectorise without changing a single rounding.
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (window[(size_t) (i + tapsPerPhase / 2 - 1)]));

    std::array<float, chunk> sums;
    for (const auto& taps : phases)
    {
        sums.fill (0.0f);
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const float tap = taps[(size_t) k];
            const float* x = window.data() + k;
            for (int i = 0; i < numSamples; ++i)
                sums[(size_t) i] += tap * x[i];
        }
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (sums[(size_t) i]));
    }
}

void TruePeakReader::process (int channel, const float* samples, int numSamples)
{
    auto& window = history[(size_t) channel];
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (chunk, numSamples - done);
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[done + i];
            window[(size_t) (carried + i)] = std::isfinite (x) ? x : 0.0f;
        }
        readChunk (window, n);
        std::copy (window.begin() + n, window.begin() + n + carried, window.begin());
        done += n;
    }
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
    const std::array<float, tapsPerPhase / 2> silence {};
    for (size_t ch = 0; ch < history.size(); ++ch)
        process ((int) ch, silence.data(), (int) silence.size());
}
} // namespace solmere::render
