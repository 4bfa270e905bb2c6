#include "master/dsp/InterSamplePeaks.h"

#include "core/HotLoop.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace solmere
{
namespace
{
// Zeroth-order modified Bessel function of the first kind, for the Kaiser window.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1.0e-17 * sum)
            break;
    }
    return sum;
}

// A Kaiser window of beta 7 over 24 taps a phase: flat within 0.01 dB to 0.4 fs. Content closer to
// Nyquist, which full-band noise and hard limiting put there, is still read well enough that the
// limited output stays under the ceiling on standard true-peak meters (16 taps were 0.3 dB short).
constexpr double kaiserBeta = 7.0;
constexpr double pi = 3.14159265358979323846;

// One phase's |value| over n outputs, folded into peaks by maximum. Sixteen outputs at a time in
// two vectors of eight, the taps in the inner loop: each tap is one broadcast coefficient, two
// unaligned loads and two multiply-adds, and x is read from cache once per tap.
#if defined(__GNUC__)
typedef float Lanes __attribute__ ((vector_size (32)));

// Vectors travel by reference: passing them by value would depend on the clone's instruction set.
#define SOLMERE_LOAD_LANES(v, p) __builtin_memcpy (&(v), (p), sizeof (Lanes))

inline void foldPeaks (float* p, const Lanes& sum) noexcept
{
    const Lanes negative = -sum;
    const Lanes magnitude = sum > negative ? sum : negative;
    Lanes old;
    SOLMERE_LOAD_LANES (old, p);
    const Lanes larger = old > magnitude ? old : magnitude;
    __builtin_memcpy (p, &larger, sizeof (larger));
}

SOLMERE_HOT_LOOP
int readPhaseVectors (const float* x, int n, int taps, const float* c, float* peaks) noexcept
{
    int j = 0;
    for (; j + 16 <= n; j += 16)
    {
        Lanes a {}, b {}, u, v;
        for (int i = 0; i < taps; ++i)
        {
            const float ci = c[i];
            SOLMERE_LOAD_LANES (u, x + j + i);
            SOLMERE_LOAD_LANES (v, x + j + i + 8);
            a += ci * u;
            b += ci * v;
        }
        foldPeaks (peaks + j, a);
        foldPeaks (peaks + j + 8, b);
    }
    for (; j + 8 <= n; j += 8)
    {
        Lanes a {}, u;
        for (int i = 0; i < taps; ++i)
        {
            SOLMERE_LOAD_LANES (u, x + j + i);
            a += c[i] * u;
        }
        foldPeaks (peaks + j, a);
    }
    if (j < n)
    {
        // The last few outputs go through the same vector arithmetic on a zero-padded copy, so an
        // output's value never depends on where a block happened to end.
        const int rest = n - j;
        float padded[8 + 64] {}, values[8];
        std::copy (x + j, x + j + rest + taps - 1, padded);
        Lanes a {}, u;
        for (int i = 0; i < taps; ++i)
        {
            SOLMERE_LOAD_LANES (u, padded + i);
            a += c[i] * u;
        }
        __builtin_memcpy (values, &a, sizeof (values));
        for (int l = 0; l < rest; ++l)
            peaks[j + l] = std::max (peaks[j + l], std::abs (values[l]));
    }
    return n;
}
#else
int readPhaseVectors (const float*, int, int, const float*, float*) noexcept { return 0; }
#endif

void readPhases (const float* x, int n, int taps, const float* coefficients, int firstPhase, int phaseStep,
                 float* peaks) noexcept
{
    for (int k = firstPhase; k < InterSamplePeakReader::maxPhases; k += phaseStep)
    {
        const float* c = coefficients + (size_t) (k - 1) * (size_t) taps;
        for (int j = readPhaseVectors (x, n, taps, c, peaks); j < n; ++j)
        {
            float sum = 0.0f;
            for (int i = 0; i < taps; ++i)
                sum += c[i] * x[j + i];
            peaks[j] = std::max (peaks[j], std::abs (sum));
        }
    }
}

constexpr float overload = 1.0e5f;
} // namespace

void InterSamplePeakReader::prepare (int newTaps)
{
    assert (newTaps >= 2 && newTaps <= 64 && newTaps % 2 == 0);
    taps = std::clamp (newTaps - newTaps % 2, 2, 64);
    coefficients.assign ((size_t) (maxPhases - 1) * (size_t) taps, 0.0f);

    const int delay = taps / 2;
    const double halfSpan = (double) delay;
    const double windowNorm = besselI0 (kaiserBeta);
    for (int k = 1; k < maxPhases; ++k)
    {
        // Tap i sits at i - (delay - 1) samples from the segment's start; the phase reads t = k / 8.
        const double t = (double) k / (double) maxPhases;
        double row[64] {};
        double sum = 0.0;
        for (int i = 0; i < taps; ++i)
        {
            const double u = t - (double) (i - (delay - 1));
            const double sinc = std::sin (pi * u) / (pi * u);
            const double w = u / halfSpan;
            const double window = std::abs (w) < 1.0 ? besselI0 (kaiserBeta * std::sqrt (1.0 - w * w)) / windowNorm : 0.0;
            row[i] = sinc * window;
            sum += row[i];
        }
        // Unity gain at DC, so a constant signal reads its own level between samples.
        for (int i = 0; i < taps; ++i)
            coefficients[(size_t) (k - 1) * (size_t) taps + (size_t) i] = (float) (row[i] / sum);
    }
}

void InterSamplePeakReader::read (const float* x, int n, int oversampling, float* peaks) const noexcept
{
    assert (taps > 0);
    const int delay = taps / 2;
    for (int j = 0; j < n; ++j)
        peaks[j] = std::abs (x[j + delay - 1]);

    const int step = oversampling >= 8 ? 1 : oversampling >= 4 ? 2 : oversampling >= 2 ? 4 : 0;
    if (step > 0 && n > 0)
        readPhases (x, n, taps, coefficients.data(), step, step, peaks);
}

void StreamingPeakReader::prepare (int taps)
{
    reader.prepare (taps);
    buffer.assign ((size_t) (reader.getTaps() - 1 + chunk), 0.0f);
}

void StreamingPeakReader::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

float StreamingPeakReader::process (const float* samples, int numSamples, int oversampling) noexcept
{
    const int history = reader.getTaps() - 1;
    float* b = buffer.data();
    float peak = 0.0f;
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        for (int j = 0; j < n; ++j)
        {
            // NaN reads as silence and infinity as an overload the interpolation can still add up.
            const float x = samples[start + j];
            b[history + j] = std::isnan (x) ? 0.0f : std::clamp (x, -overload, overload);
        }
        reader.read (b, n, oversampling, peaks);
        for (int j = 0; j < n; ++j)
            peak = std::max (peak, peaks[j]);
        std::copy (b + n, b + n + history, b);
    }
    return peak;
}
} // namespace solmere
