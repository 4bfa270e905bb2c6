#include "master/dsp/Maximizer.h"

#include "master/dsp/TruePeak.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace solmere
{
namespace
{
// Beyond this (about +600 dBFS) a sample is as meaningless as NaN or infinity, and the cubic of
// the detector could overflow: such samples are muted.
constexpr float corruptAbove = 1.0e30f;

inline float boundedOrZero (float x) noexcept
{
    return std::abs (x) <= corruptAbove ? x : 0.0f;
}

inline float clipToCeiling (float x, float ceiling) noexcept
{
    return std::min (ceiling, std::max (-ceiling, x));
}
} // namespace

void Maximizer::prepare (double newSampleRate, int lookahead)
{
    jassert (newSampleRate > 0.0 && lookahead >= 1);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    windowLength = std::max (1, lookahead + 1);
    blockPeaks.assign ((size_t) windowLength, 0.0f);
    previousSuffix.assign ((size_t) windowLength + 1, 0.0f);
    reset();
}

void Maximizer::reset() noexcept
{
    // Peaks are never negative, so zeros stand for "nothing in the window".
    std::fill (previousSuffix.begin(), previousSuffix.end(), 0.0f);
    blockOffset = 0;
    prefixMaximum = 0.0f;
    for (auto& channel : history)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    gain = 1.0f;
}

float Maximizer::processOff (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                             float* const* dryChannels) noexcept
{
    reset();
    if (numChannels > 0 && numSamples > 0)
        delay.delayBlock (channels, dryChannels, std::min (numChannels, 2), numSamples);
    return 0.0f;
}

float Maximizer::process (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                          float* const* dryChannels, const MaximizerSettings& settings) noexcept
{
    jassert (channels != nullptr || numChannels <= 0);
    jassert (std::isfinite (settings.liftDb) && std::isfinite (settings.ceilingDb) && std::isfinite (settings.speed));

    if (numChannels <= 0 || numSamples <= 0)
        return 0.0f;

    // Unusable settings fall back to no lift and the highest ceiling rather than to NaN.
    const float liftDb = std::isfinite (settings.liftDb) ? settings.liftDb : 0.0f;
    const float ceilingDb = std::isfinite (settings.ceilingDb) ? settings.ceilingDb : -0.1f;
    const float speed = std::isfinite (settings.speed) ? std::clamp (settings.speed, 0.0f, 1.0f) : 0.0f;
    BlockValues block {};
    block.drive = std::pow (10.0f, liftDb / 20.0f);
    block.ceiling = std::pow (10.0f, ceilingDb / 20.0f);
    block.release = std::exp (-1.0f / ((float) sampleRate * (0.14f - 0.085f * speed)));

    // The window must span exactly the delay's L samples plus the newest one.
    const bool matches = delay.isReady() && delay.getLookahead() + 1 == windowLength;
    jassert (matches);
    if (! matches || ! (block.drive < corruptAbove))
        return clipWithoutDelay (channels, numChannels, numSamples, block);

    float smallestGain;
    if (settings.oversampling >= 8)
        smallestGain = run<8> (channels, numChannels, numSamples, delay, dryChannels, block);
    else if (settings.oversampling >= 4)
        smallestGain = run<4> (channels, numChannels, numSamples, delay, dryChannels, block);
    else if (settings.oversampling >= 2)
        smallestGain = run<2> (channels, numChannels, numSamples, delay, dryChannels, block);
    else
        smallestGain = run<1> (channels, numChannels, numSamples, delay, dryChannels, block);

    // A gain a rounding step above unity must not read as negative reduction.
    return std::clamp (-20.0f * std::log10 (std::max (smallestGain, 1.0e-6f)), 0.0f, 100.0f) + 0.0f; // never -0
}

template <int F>
void Maximizer::detect (float* const* channels, int detected, int start, int n, float drive) noexcept
{
    // Independent per sample: the compiler vectorises both loops.
    for (int k = 0; k < detected; ++k)
    {
        float* d = driven[k];
        const float* in = channels[k] + start;
        std::copy (std::begin (history[k]), std::end (history[k]), d);
        for (int j = 0; j < n; ++j)
            d[j + 3] = boundedOrZero (in[j] * drive);

        if (k == 0)
            for (int j = 0; j < n; ++j)
                peaks[j] = estimateTruePeakFixed<F> (d[j], d[j + 1], d[j + 2], d[j + 3]);
        else
            for (int j = 0; j < n; ++j)
                peaks[j] = std::max (peaks[j], estimateTruePeakFixed<F> (d[j], d[j + 1], d[j + 2], d[j + 3]));

        std::copy (d + n, d + n + 3, history[k]);
    }
}

void Maximizer::slideWindow (int n) noexcept
{
    // Replaces peaks[j] by the maximum of the newest windowLength peaks up to and including it.
    float* current = blockPeaks.data();
    float* suffix = previousSuffix.data();
    int offset = blockOffset;
    float prefix = prefixMaximum;

    for (int j = 0; j < n; ++j)
    {
        const float peak = peaks[j];
        current[offset] = peak;
        prefix = std::max (prefix, peak);
        peaks[j] = std::max (suffix[offset + 1], prefix);

        if (++offset == windowLength)
        {
            float running = 0.0f;
            for (int i = windowLength - 1; i >= 0; --i)
                suffix[i] = running = std::max (running, current[i]);
            offset = 0;
            prefix = 0.0f;
        }
    }

    blockOffset = offset;
    prefixMaximum = prefix;
}

template <int F>
float Maximizer::run (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                      float* const* dryChannels, const BlockValues& block) noexcept
{
    const int detected = std::min (numChannels, 2);
    const float drive = block.drive;
    const float ceiling = block.ceiling;
    const float release = block.release;
    float g = gain;
    float smallest = 1.0f;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);
        detect<F> (channels, detected, start, n, drive);
        slideWindow (n);

        // Target: ceiling / window maximum when that is above the ceiling, else 1. Written as a
        // minimum it is the same value (W + 1e-9 rounds to W near the ceiling) and vectorises.
        for (int j = 0; j < n; ++j)
            peaks[j] = std::min (1.0f, ceiling / (peaks[j] + 1.0e-9f));

        // Instant attack, exponential release: min(target, target + (g - target) r) picks the
        // target when it is below the gain and the release step otherwise.
        for (int j = 0; j < n; ++j)
        {
            const float target = peaks[j];
            g = std::min (target, target + (g - target) * release);
            peaks[j] = g;
            smallest = std::min (smallest, g);
        }

        // Driven samples through the look-ahead lines (and the dry copy through its lines), then the
        // gain. Stale content from the bypass or off paths was never checked: bound it on the way out.
        float* audio[2] {};
        float* dry[2] {};
        for (int k = 0; k < detected; ++k)
        {
            audio[k] = channels[k] + start;
            std::copy (driven[k] + 3, driven[k] + 3 + n, audio[k]);
            if (dryChannels != nullptr)
                dry[k] = dryChannels[k] + start;
        }
        delay.delayBlock (audio, dryChannels != nullptr ? dry : nullptr, detected, n);
        for (int k = 0; k < detected; ++k)
            for (int j = 0; j < n; ++j)
                audio[k][j] = clipToCeiling (boundedOrZero (audio[k][j]) * peaks[j], ceiling);

        for (int k = 2; k < numChannels; ++k)
        {
            float* x = channels[k] + start;
            for (int j = 0; j < n; ++j)
                x[j] = clipToCeiling (boundedOrZero (x[j] * drive) * peaks[j], ceiling);
        }
    }

    gain = g;
    return smallest;
}

float Maximizer::clipWithoutDelay (float* const* channels, int numChannels, int numSamples, const BlockValues& block) noexcept
{
    // Unprepared or mismatched delay: no look-ahead is possible, but the ceiling still holds.
    for (int k = 0; k < numChannels; ++k)
        for (int i = 0; i < numSamples; ++i)
            channels[k][i] = clipToCeiling (boundedOrZero (channels[k][i] * block.drive), block.ceiling);
    return 0.0f;
}
} // namespace solmere
