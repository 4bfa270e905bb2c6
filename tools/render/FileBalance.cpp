/*
 * Measures a whole file's tonal balance by accumulating per-band power in 100 ms chunks. Six
 * one-pole low-passes run side by side on each sample, and the differences between neighbouring
 * outputs give the seven bands. process updates the filters for each channel sample and calls
 * finishChunk whenever a chunk fills. finishChunk adds the chunk's mean band powers, weighted by
 * its duration, only if the chunk is finite and not silent. read scores the totals. A final chunk
 * shorter than 100 ms never reaches finishChunk, so it is not counted.
 */
#include "tools/render/FileBalance.h"

#include "core/BandModel.h"

#include <algorithm>
#include <cmath>

namespace solmere::render
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr std::array<double, MasterBalanceMeter::numSplits> splitFrequencies { 100.0, 220.0, 500.0, 1500.0, 3000.0, 7000.0 };
    constexpr double silenceThreshold = 0.001; // RMS below this is silence, as for the meter
} // namespace

// A non-positive rate falls back to 44100 Hz, and the channel count is clamped to 1 or 2. A chunk
// is 100 ms: 4800 frames at 48000 Hz.
FileBalance::FileBalance (double rate, int numChannels)
    : sampleRate (rate > 0.0 ? rate : 44100.0),
      channels (std::clamp (numChannels, 1, 2)),
      chunkLength (std::max (1, (int) std::lround (0.1 * sampleRate)))
{
    // One-pole coefficient 1 - exp(-2π f / fs). For 100 Hz at 48000 Hz this is about 0.0130.
    for (size_t k = 0; k < coefficients.size(); ++k)
        coefficients[k] = 1.0 - std::exp (-twoPi * splitFrequencies[k] / sampleRate);
}

void FileBalance::process (const float* const* input, int numChannels, int numSamples)
{
    // At most two channels are read, and never more than either the caller or the constructor
    // allows.
    const int used = std::min ({ numChannels, channels, 2 });
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < used; ++ch)
        {
            const double x = (double) input[ch][i];
            if (! std::isfinite (x))
            {
                // The bad sample stays out of the filters, but the whole chunk is discarded.
                corrupt = true;
                continue;
            }
            auto& l = lowPass[(size_t) ch];
            for (size_t k = 0; k < (size_t) numSplits; ++k)
                l[k] += coefficients[k] * (x - l[k]);

            chunkBands[weight] += l[0] * l[0];
            chunkBands[punch] += (l[1] - l[0]) * (l[1] - l[0]);
            chunkBands[body] += (l[2] - l[1]) * (l[2] - l[1]);
            chunkBands[clarity] += (l[3] - l[2]) * (l[3] - l[2]);
            chunkBands[definition] += (l[4] - l[3]) * (l[4] - l[3]);
            chunkBands[presence] += (l[5] - l[4]) * (l[5] - l[4]);
            chunkBands[air] += (x - l[5]) * (x - l[5]);
            chunkTotal += x * x;
        }
        // chunkFill counts frames, not channel samples.
        if (++chunkFill == chunkLength)
            finishChunk();
    }
}

void FileBalance::finishChunk()
{
    // The chunk's powers are averaged over every channel sample.
    const double count = (double) channels * (double) chunkFill;
    // Silent stretches (and a stretch with a non-finite sample) say nothing about the balance.
    if (! corrupt && std::sqrt (chunkTotal / count) >= silenceThreshold)
    {
        for (size_t b = 0; b < totalBands.size(); ++b)
            totalBands[b] += chunkBands[b] / count * ((double) chunkFill / sampleRate);
        analysedSeconds += (double) chunkFill / sampleRate;
    }
    // After a corrupt chunk the filter states restart from zero.
    if (corrupt)
        for (auto& l : lowPass)
            l.fill (0.0);
    chunkBands.fill (0.0);
    chunkTotal = 0.0;
    chunkFill = 0;
    corrupt = false;
}

BalanceResult FileBalance::read (const std::array<double, 7>& expectedShares) const
{
    // The shares are scale-free, so the seconds-weighted sums serve as mean powers.
    auto result = MasterBalanceMeter::analyseShares (totalBands, expectedShares);
    result.evidenceProgress = (float) std::min (analysedSeconds / MasterBalanceMeter::evidenceSeconds, 1.0);
    // The 1e-9 tolerance lets repeated sums of 0.1 s reach the threshold, since floating-point
    // totals can land just under the intended value.
    result.available = analysedSeconds + 1.0e-9 >= MasterBalanceMeter::evidenceSeconds;
    return result;
}
} // namespace solmere::render
