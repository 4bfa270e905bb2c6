#include "master/dsp/InterSamplePeaks.h"

#include "core/HotLoop.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace solmere::master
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

// The phases' |values| over n outputs, folded into peaks by maximum: sixteen outputs at a time in two
// vectors of eight, the taps in the inner loop, each tap a broadcast coefficient per phase.
#if defined(__GNUC__)
typedef float Lanes __attribute__ ((vector_size (32)));

// Vectors travel by reference: passing them by value would depend on the clone's instruction set.
#define SOLMERE_LOAD_LANES(v, p) __builtin_memcpy (&(v), (p), sizeof (Lanes))
// Lane-wise |v| and maximum, as macros for the same reason.
#define SOLMERE_ABS_LANES(v) ((v) > -(v) ? (v) : -(v))
#define SOLMERE_MAX_LANES(a, b) ((a) > (b) ? (a) : (b))

inline void foldPeaks (float* p, const Lanes& magnitude) noexcept
{
    Lanes old;
    SOLMERE_LOAD_LANES (old, p);
    const Lanes larger = SOLMERE_MAX_LANES (old, magnitude);
    __builtin_memcpy (p, &larger, sizeof (larger));
}


// All P phases of sixteen outputs at once: each tap's two loads feed 2 P independent multiply-add
// chains, enough to keep the units busy (a single phase's two chains wait on their own latency).
// Every lane sums its taps in the same order whatever the grouping, so the last few outputs, run on a
// zero-padded copy, read exactly what they would inside a longer block.
template <int P>
__attribute__ ((always_inline)) inline void readGroup (const float* x, int taps, const float* const* rows, Lanes& low, Lanes& high) noexcept
{
    Lanes a[P] {}, b[P] {}, u, v;
    for (int i = 0; i < taps; ++i)
    {
        SOLMERE_LOAD_LANES (u, x + i);
        SOLMERE_LOAD_LANES (v, x + i + 8);
        for (int p = 0; p < P; ++p)
        {
            const float c = rows[p][i];
            a[p] += c * u;
            b[p] += c * v;
        }
    }
    low = SOLMERE_ABS_LANES (a[0]);
    high = SOLMERE_ABS_LANES (b[0]);
    for (int p = 1; p < P; ++p)
    {
        low = SOLMERE_MAX_LANES (low, SOLMERE_ABS_LANES (a[p]));
        high = SOLMERE_MAX_LANES (high, SOLMERE_ABS_LANES (b[p]));
    }
}

template <int P>
__attribute__ ((always_inline)) inline void readAllPhases (const float* x, int n, int taps, const float* const* rows, float* peaks) noexcept
{
    Lanes low, high;
    int j = 0;
    for (; j + 16 <= n; j += 16)
    {
        readGroup<P> (x + j, taps, rows, low, high);
        foldPeaks (peaks + j, low);
        foldPeaks (peaks + j + 8, high);
    }
    if (j < n)
    {
        const int rest = n - j;
        float padded[16 + 64] {}, values[16];
        std::copy (x + j, x + j + rest + taps - 1, padded);
        readGroup<P> (padded, taps, rows, low, high);
        __builtin_memcpy (values, &low, sizeof (low));
        __builtin_memcpy (values + 8, &high, sizeof (high));
        for (int l = 0; l < rest; ++l)
            peaks[j + l] = std::max (peaks[j + l], values[l]);
    }
}

SOLMERE_HOT_LOOP void readOnePhase (const float* x, int n, int taps, const float* const* rows, float* peaks) noexcept { readAllPhases<1> (x, n, taps, rows, peaks); }
SOLMERE_HOT_LOOP void readThreePhases (const float* x, int n, int taps, const float* const* rows, float* peaks) noexcept { readAllPhases<3> (x, n, taps, rows, peaks); }
SOLMERE_HOT_LOOP void readSevenPhases (const float* x, int n, int taps, const float* const* rows, float* peaks) noexcept { readAllPhases<7> (x, n, taps, rows, peaks); }

void readPhases (const float* x, int n, int taps, const float* coefficients, int step, float* peaks) noexcept
{
    const float* rows[InterSamplePeakReader::maxPhases - 1] {};
    int count = 0;
    for (int k = step; k < InterSamplePeakReader::maxPhases; k += step)
        rows[count++] = coefficients + (size_t) (k - 1) * (size_t) taps;

    if (count == 1)
        readOnePhase (x, n, taps, rows, peaks);
    else if (count == 3)
        readThreePhases (x, n, taps, rows, peaks);
    else
        readSevenPhases (x, n, taps, rows, peaks);
}
#else
void readPhases (const float* x, int n, int taps, const float* coefficients, int step, float* peaks) noexcept
{
    for (int k = step; k < InterSamplePeakReader::maxPhases; k += step)
    {
        const float* c = coefficients + (size_t) (k - 1) * (size_t) taps;
        for (int j = 0; j < n; ++j)
        {
            float sum = 0.0f;
            for (int i = 0; i < taps; ++i)
                sum += c[i] * x[j + i];
            peaks[j] = std::max (peaks[j], std::abs (sum));
        }
    }
}
#endif

constexpr float overload = 1.0e5f;

// NaN reads as silence and infinity as an overload the interpolation can still add up. Written as a
// comparison, a minimum and a maximum so a loop of it vectorises.
inline float readable (float x) noexcept
{
    const float bounded = std::min (std::max (x, -overload), overload);
    return x == x ? bounded : 0.0f;
}

// A segment whose estimate is this fraction of the largest peak read can still hold the block's peak.
constexpr float guidedMargin = 0.9f;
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
        readPhases (x, n, taps, coefficients.data(), step, peaks);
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
        const float* in = samples + start;
        float* out = b + history;
        for (int j = 0; j < n; ++j)
            out[j] = readable (in[j]);
        reader.read (b, n, oversampling, peaks);
        for (int j = 0; j < n; ++j)
            peak = std::max (peak, peaks[j]);
        std::copy (b + n, b + n + history, b);
    }
    return peak;
}

float StreamingPeakReader::readGroup (const float* samples, int numSamples, int first, int oversampling) noexcept
{
    // Segment j reads history-and-block samples j .. j + taps - 1; the history is the buffer's front.
    const int history = reader.getTaps() - 1;
    const int n = std::min (group, numSamples - first);
    float window[group + 64];
    for (int i = 0; i < n + history; ++i)
    {
        const int at = first + i - history;
        window[i] = at < 0 ? buffer[(size_t) (history + at)] : readable (samples[at]);
    }
    reader.read (window, n, oversampling, peaks);
    float peak = 0.0f;
    for (int j = 0; j < n; ++j)
        peak = std::max (peak, peaks[j]);
    return peak;
}

void StreamingPeakReader::keepHistory (const float* samples, int numSamples) noexcept
{
    const int history = reader.getTaps() - 1;
    float* b = buffer.data();
    const int kept = std::max (0, history - numSamples);
    std::copy (b + history - kept, b + history, b);
    for (int i = kept; i < history; ++i)
        b[i] = readable (samples[numSamples - history + i]);
}

float StreamingPeakReader::processGuided (const float* samples, int numSamples, int oversampling, const float* estimates) noexcept
{
    // Span by span of sixteen groups: the group with the largest estimate first, for a peak to
    // compare the others with, then every group that could still exceed it.
    constexpr int span = chunk;
    float peak = 0.0f;
    for (int start = 0; start < numSamples; start += span)
    {
        const int n = std::min (span, numSamples - start);
        const int groups = (n + group - 1) / group;
        float largest[span / group];
        int best = 0;
        for (int g = 0; g < groups; ++g)
        {
            const int first = g * group, count = std::min (group, n - first);
            float e = 0.0f;
            for (int j = 0; j < count; ++j)
                e = std::max (e, estimates[start + first + j]);
            largest[g] = e;
            best = e > largest[best] ? g : best;
        }

        peak = std::max (peak, readGroup (samples, numSamples, start + best * group, oversampling));
        for (int g = 0; g < groups; ++g)
            if (g != best && largest[g] > guidedMargin * peak)
                peak = std::max (peak, readGroup (samples, numSamples, start + g * group, oversampling));
    }
    keepHistory (samples, numSamples);
    return peak;
}
} // namespace solmere::master
