#include "core/HalfbandDecimator.h"

#include <algorithm>
#include <cmath>

namespace solmere
{
void HalfbandDecimator::prepare() noexcept
{
    // Windowed sinc cut at a quarter of the input rate; every other tap of a half-band is zero.
    constexpr double beta = 7.0;
    constexpr int centre = (numTaps - 1) / 2;
    const double norm = std::cyl_bessel_i (0.0, beta);
    double sum = 0.0;
    std::array<double, numTaps> h {};
    for (int k = 0; k < numTaps; ++k)
    {
        const int offset = k - centre;
        const double r = (double) offset / (double) centre;
        const double window = std::cyl_bessel_i (0.0, beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / norm;
        double sinc = 0.5;
        if (offset != 0)
        {
            const double x = 0.5 * 3.14159265358979323846 * offset;
            sinc = offset % 2 == 0 ? 0.0 : std::sin (x) / (3.14159265358979323846 * offset);
        }
        h[(size_t) k] = sinc * window;
        sum += h[(size_t) k];
    }
    for (int k = 0; k < numTaps; ++k)
        taps[(size_t) k] = (float) (h[(size_t) k] / sum);
    reset();
}

void HalfbandDecimator::reset() noexcept
{
    line.fill (0.0f);
    keepNext = false;
}

int HalfbandDecimator::process (const float* input, int numSamples, float* output) noexcept
{
    // The last numTaps - 1 inputs stay at the front of the line and each stretch of input is copied in
    // after them, so every window is read from plain memory written well before (a window read just
    // after a single sample was stored into it stalls the loads). Output may be the input itself: a
    // stretch is copied in before anything is written, and output never runs ahead of input.
    int written = 0;
    constexpr int history = numTaps - 1;
    for (int start = 0; start < numSamples;)
    {
        const int n = std::min (numSamples - start, stretch);
        std::copy (input + start, input + start + n, line.data() + history);
        for (int i = 0; i < n; ++i)
        {
            if (keepNext)
            {
                // line[i .. i + numTaps) runs from the oldest sample to the newest.
                const float* window = line.data() + i;
                // Every other tap is zero; four running sums, so the adds do not wait on one another.
                static_assert ((numTaps + 1) % 16 == 0, "the sums take the non-zero taps four at a time");
                float y[4] { taps[(size_t) (numTaps - 1) / 2] * window[(numTaps - 1) / 2], 0.0f, 0.0f, 0.0f };
                for (int k = 0; k < (numTaps - 1) / 2; k += 8)
                    for (int j = 0; j < 4; ++j)
                        y[j] += taps[(size_t) (k + 2 * j)] * (window[k + 2 * j] + window[numTaps - 1 - k - 2 * j]);
                output[written++] = (y[0] + y[1]) + (y[2] + y[3]);
            }
            keepNext = ! keepNext;
        }
        std::copy (line.data() + n, line.data() + n + history, line.data());
        start += n;
    }
    return written;
}
} // namespace solmere
