#include "core/RateConverter.h"

#include "core/HotLoop.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace solmere
{
namespace
{
bool ratio (double inputRate, double outputRate, int& up, int& down) noexcept
{
    if (! (inputRate >= 1.0 && outputRate >= inputRate && outputRate < 1.0e7)
        || inputRate != std::floor (inputRate) || outputRate != std::floor (outputRate))
        return false;
    const auto in = (long) inputRate, out = (long) outputRate;
    const long divisor = std::gcd (in, out);
    if (out / divisor > RateConverter::maxPhases)
        return false;
    up = (int) (out / divisor);
    down = (int) (in / divisor);
    return true;
}
} // namespace

bool RateConverter::canConvert (double inputRate, double outputRate) noexcept
{
    int u = 1, d = 1;
    return ratio (inputRate, outputRate, u, d);
}

bool RateConverter::prepare (double inputRate, double outputRate) noexcept
{
    ready = ratio (inputRate, outputRate, up, down);
    if (! ready)
    {
        up = down = 1;
        delay = 0.0;
        reset();
        return false;
    }

    // The prototype runs at up times the input rate; its cut sits mid-way through the transition
    // (0.477 of the input rate), and its gain is up, since only one sample in up carries the input.
    constexpr double pi = 3.14159265358979323846;
    constexpr double beta = 6.8; // about 70 dB of rejection
    constexpr int taps = tapsPerPhase;
    const int length = up * taps;
    const double centre = 0.5 * (length - 1);
    const double cut = 0.477 / up; // cycles per prototype sample
    const double norm = std::cyl_bessel_i (0.0, beta);
    auto prototype = [&] (int n)
    {
        const double offset = n - centre;
        const double r = offset / (centre + 0.5);
        const double window = std::cyl_bessel_i (0.0, beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / norm;
        const double x = 2.0 * pi * cut * offset;
        return 2.0 * cut * (std::abs (x) < 1.0e-12 ? 1.0 : std::sin (x) / x) * window;
    };
    double sum = 0.0;
    for (int n = 0; n < length; ++n)
        sum += prototype (n);
    const double gain = up / sum;
    for (int p = 0; p < up; ++p)
        for (int k = 0; k < taps; ++k)
            // The k-th oldest sample of a window is (taps - 1 - k) inputs before the newest.
            weights[(size_t) (p * taps + k)] = (float) (gain * prototype (p + (taps - 1 - k) * up));
    delay = centre / down;
    reset();
    return true;
}

void RateConverter::reset() noexcept
{
    line.fill (0.0f);
    phase = 0;
}

namespace
{
/** The conversion's loop over inputs whose windows lie in place in memory (window i starts at
    history[i] and ends with input i): every output that falls before the next input. Sixteen running
    sums per output: independent vector registers (four in the baseline copy, two in the AVX2 copy), so
    the adds do not wait on one another. */
SOLMERE_HOT_LOOP int convert (const float* history, int numSamples, float* output, const float* weights, int up, int down,
                              int& phase) noexcept
{
    constexpr int taps = RateConverter::tapsPerPhase;
    int written = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float* window = history + i;
        for (; phase < up; phase += down)
        {
            const float* h = weights + (size_t) phase * (size_t) taps;
            float y[16] {};
            for (int k = 0; k < taps; k += 16)
                for (int j = 0; j < 16; ++j)
                    y[j] += h[k + j] * window[k + j];
            for (int j = 0; j < 8; ++j)
                y[j] += y[j + 8];
            output[written++] = ((y[0] + y[1]) + (y[2] + y[3])) + ((y[4] + y[5]) + (y[6] + y[7]));
        }
        phase -= up;
    }
    return written;
}
} // namespace

int RateConverter::process (const float* input, int numSamples, float* output) noexcept
{
    if (! ready)
        return 0;
    // The last tapsPerPhase - 1 inputs stay at the front of the line and each stretch of input is copied in
    // after them, so every window is read from plain memory written well before (a window read just
    // after a single sample was stored into it stalls the loads).
    int written = 0;
    for (int start = 0; start < numSamples;)
    {
        const int n = std::min (numSamples - start, stretch);
        std::copy (input + start, input + start + n, line.data() + tapsPerPhase - 1);
        written += convert (line.data(), n, output + written, weights.data(), up, down, phase);
        std::copy (line.data() + n, line.data() + n + tapsPerPhase - 1, line.data());
        start += n;
    }
    return written;
}
} // namespace solmere
