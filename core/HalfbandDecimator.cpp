#include "core/HalfbandDecimator.h"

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
    writeIndex = 0;
    keepNext = false;
}

int HalfbandDecimator::process (const float* input, int numSamples, float* output) noexcept
{
    int written = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];
        line[(size_t) writeIndex] = x;
        line[(size_t) (writeIndex + numTaps)] = x;
        writeIndex = writeIndex + 1 == numTaps ? 0 : writeIndex + 1;
        if (keepNext)
        {
            // line[writeIndex .. writeIndex + numTaps) runs from the oldest sample to the newest.
            const float* window = line.data() + writeIndex;
            float y = taps[(size_t) (numTaps - 1) / 2] * window[(numTaps - 1) / 2];
            for (int k = 0; k < (numTaps - 1) / 2; k += 2)
                y += taps[(size_t) k] * (window[k] + window[numTaps - 1 - k]);
            output[written++] = y;
        }
        keepNext = ! keepNext;
    }
    return written;
}
} // namespace solmere
