/*
 * Builds programme-level loudness figures from the block energies a loudness meter stores.
 * FileLoudness feeds samples to the meter in chunks and calls ProgrammeLoudness::collect after
 * each chunk. collect copies the blocks completed since its previous call onto a growing list.
 * Integrated loudness, loudness range and the maximum momentary and short-term loudness are then
 * computed from sliding windows over that list.
 */
#include "tools/render/ProgrammeLoudness.h"

#include <algorithm>
#include <cmath>

namespace solmere::render
{
namespace
{
    constexpr size_t momentaryBlocks = 4;  // 400 ms
    constexpr size_t shortTermBlocks = 30; // 3 s
    constexpr double absoluteGate = -70.0;

    // Mean square to loudness; the floor avoids the logarithm of zero.
    double loudness (double meanSquare) { return 10.0 * std::log10 (std::max (1.0e-12, meanSquare)) - 0.691; }

    /** Loudness of the mean energy of the windows above the absolute gate, -100 when there are none. */
    double gatedMean (const std::vector<double>& windows, double gate)
    {
        double sum = 0.0;
        int count = 0;
        for (double w : windows)
            if (loudness (w) > absoluteGate && loudness (w) > gate)
                sum += w, ++count;
        return count == 0 ? -100.0 : loudness (sum / count);
    }

    double loudest (const std::vector<double>& windows)
    {
        double best = -100.0;
        for (double w : windows)
            best = std::max (best, loudness (w));
        return best;
    }
} // namespace

void ProgrammeLoudness::collect (const master::LoudnessMeter& meter)
{
    const auto count = meter.getCompletedBlockCount();
    // A count below the one remembered means the meter started over.
    if (count < lastCount)
        lastCount = 0; // the meter restarted its measurement
    // Only as many blocks as the ring holds can be read back; the loop copies from the oldest age
    // to the newest.
    const auto fresh = (int) std::min<std::int64_t> (count - lastCount, master::LoudnessMeter::ringSize);
    for (int age = fresh - 1; age >= 0; --age)
        blocks.push_back (meter.getStoredBlockEnergy (age));
    lastCount = count;
}

std::vector<double> ProgrammeLoudness::windowEnergies (size_t length) const
{
    std::vector<double> windows;
    // Fewer blocks than one window give no windows, so the figures fall back to -100 or 0.
    if (blocks.size() < length)
        return windows;
    windows.reserve (blocks.size() - length + 1);
    double sum = 0.0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        sum += blocks[i];
        if (i >= length)
            sum -= blocks[i - length];
        if (i + 1 >= length)
        {
            // A fresh sum now and then keeps the running one from drifting over hours of audio.
            if (i % 1024 == 0)
            {
                sum = 0.0;
                for (size_t k = i + 1 - length; k <= i; ++k)
                    sum += blocks[k];
            }
            // Clamped at zero in case rounding leaves the running sum slightly negative.
            windows.push_back (std::max (0.0, sum) / (double) length);
        }
    }
    return windows;
}

double ProgrammeLoudness::integratedLufs() const
{
    const auto windows = windowEnergies (momentaryBlocks);
    const double ungated = gatedMean (windows, absoluteGate);
    if (ungated <= -100.0)
        return -100.0;
    // The relative gate is 10 LU below the loudness of the windows above the absolute gate.
    return gatedMean (windows, ungated - 10.0);
}

double ProgrammeLoudness::loudnessRangeLu() const
{
    const auto windows = windowEnergies (shortTermBlocks);
    const double ungated = gatedMean (windows, absoluteGate);
    if (ungated <= -100.0)
        return 0.0;

    const double relativeGate = ungated - 20.0;
    std::vector<double> kept;
    for (double w : windows)
        if (loudness (w) > absoluteGate && loudness (w) > relativeGate)
            kept.push_back (loudness (w));
    if (kept.empty())
        return 0.0;

    // The percentiles as Tech 3342's reference code takes them from the sorted values.
    std::sort (kept.begin(), kept.end());
    // Example: with 21 kept values, at (0.10) takes index 2 and at (0.95) takes index 19.
    const auto at = [&kept] (double fraction) { return kept[(size_t) std::lround ((double) (kept.size() - 1) * fraction)]; };
    return at (0.95) - at (0.10);
}

double ProgrammeLoudness::maxMomentaryLufs() const
{
    return loudest (windowEnergies (momentaryBlocks));
}

double ProgrammeLoudness::maxShortTermLufs() const
{
    return loudest (windowEnergies (shortTermBlocks));
}

//==============================================================================
FileLoudness::FileLoudness (double sampleRate)
{
    meter.prepare (sampleRate);
    // Well inside the meter's 60 s ring, so collecting after every chunk loses no block.
    chunkLength = meter.getBlockLength() * 100;
}

void FileLoudness::process (const float* const* channels, int numChannels, int numSamples)
{
    // The meter takes at most two channels; any others are ignored.
    const int used = std::min (numChannels, 2);
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const float* chunk[2] {};
        for (int ch = 0; ch < used; ++ch)
            chunk[ch] = channels[ch] + start;
        meter.process (chunk, used, std::min (chunkLength, numSamples - start));
        programme.collect (meter);
    }
}
} // namespace solmere::render
