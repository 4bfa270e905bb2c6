#include "master/dsp/LoudnessMeter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace solmere
{
namespace
{
inline double loudnessOf (double meanSquare) noexcept
{
    return 10.0 * std::log10 (std::max (1.0e-12, meanSquare)) - 0.691;
}

// NaN, infinity and absurd values (beyond +600 dBFS) would stay in the filter state for good;
// they are measured as silence instead.
inline float boundedOrZero (float x) noexcept
{
    return std::abs (x) <= 1.0e30f ? x : 0.0f;
}

inline float runSection (float x, float b0, float b1, float b2, float a1, float a2, float* state) noexcept
{
    const float y = b0 * x + state[0];
    state[0] = b1 * x - a1 * y + state[1];
    state[1] = b2 * x - a2 * y;
    return y;
}
} // namespace

void LoudnessMeter::configure (double sampleRate)
{
    jassert (sampleRate > 0.0);
    const double fs = sampleRate > 0.0 ? sampleRate : 44100.0;

    // The loudness standard's K-weighting: its pre-filter shelf and its high-pass, designed from their
    // analog prototypes so that the published 48 kHz coefficients come out exactly and other rates
    // follow. (A cookbook shelf with the same corner, Q and gain reads 0.26 dB low at 1 kHz.)
    {
        const double K = std::tan (juce::MathConstants<double>::pi * 1681.974450955533 / fs);
        const double Q = 0.7071752369554196;
        const double Vh = std::pow (10.0, 3.999843853973347 / 20.0);
        const double Vb = std::pow (Vh, 0.4996667741545416);
        const double a0 = 1.0 + K / Q + K * K;
        shelf.b0 = (float) ((Vh + Vb * K / Q + K * K) / a0);
        shelf.b1 = (float) (2.0 * (K * K - Vh) / a0);
        shelf.b2 = (float) ((Vh - Vb * K / Q + K * K) / a0);
        shelf.a1 = (float) (2.0 * (K * K - 1.0) / a0);
        shelf.a2 = (float) ((1.0 - K / Q + K * K) / a0);
    }
    {
        const double K = std::tan (juce::MathConstants<double>::pi * 38.13547087602444 / fs);
        const double Q = 0.5003270373238773;
        const double a0 = 1.0 + K / Q + K * K;
        highPass.b0 = 1.0f;
        highPass.b1 = -2.0f;
        highPass.b2 = 1.0f;
        highPass.a1 = (float) (2.0 * (K * K - 1.0) / a0);
        highPass.a2 = (float) ((1.0 - K / Q + K * K) / a0);
    }

    blockLength = std::max (1, (int) std::lrint (0.1f * (float) fs));
    std::fill (&z[0][0][0], &z[0][0][0] + 8, 0.0f);
}

void LoudnessMeter::prepare (double sampleRate)
{
    resetRequested.store (false);
    clearMeasurement();
    configure (sampleRate);
}

void LoudnessMeter::clearMeasurement() noexcept
{
    blockEnergy.fill (0.0);
    blockLoudness.fill (-100.0);
    writeIndex = 0;
    validBlocks = 0;
    completedBlocks = 0;
    partialSum = 0.0;
    partialCount = 0;
    momentary.store (-100.0f, std::memory_order_relaxed);
    shortTerm.store (-100.0f, std::memory_order_relaxed);
    integrated.store (-100.0f, std::memory_order_relaxed);
}

void LoudnessMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (resetRequested.exchange (false))
        clearMeasurement();

    if (numChannels <= 0 || numSamples <= 0)
        return;
    jassert (channels != nullptr);

    // Filter state and counts live in locals while the block runs, so the recursions stay in registers.
    const Section s = shelf, h = highPass;
    const bool stereo = numChannels >= 2;
    const float* left = channels[0];
    const float* right = stereo ? channels[1] : nullptr;
    float l1[2] = { z[0][0][0], z[0][0][1] }, l2[2] = { z[0][1][0], z[0][1][1] };
    float r1[2] = { z[1][0][0], z[1][0][1] }, r2[2] = { z[1][1][0], z[1][1][1] };
    bool completed = false;

    for (int i = 0; i < numSamples;)
    {
        // Run up to the end of the current 100 ms block in one tight loop.
        const int end = std::min (numSamples, i + (blockLength - partialCount));
        const int start = i;
        double sum = partialSum;

        if (stereo)
        {
            for (; i < end; ++i)
            {
                const float y0 = runSection (runSection (boundedOrZero (left[i]), s.b0, s.b1, s.b2, s.a1, s.a2, l1),
                                             h.b0, h.b1, h.b2, h.a1, h.a2, l2);
                const float y1 = runSection (runSection (boundedOrZero (right[i]), s.b0, s.b1, s.b2, s.a1, s.a2, r1),
                                             h.b0, h.b1, h.b2, h.a1, h.a2, r2);
                sum += (double) y0 * (double) y0;
                sum += (double) y1 * (double) y1;
            }
        }
        else
        {
            for (; i < end; ++i)
            {
                const float y0 = runSection (runSection (boundedOrZero (left[i]), s.b0, s.b1, s.b2, s.a1, s.a2, l1),
                                             h.b0, h.b1, h.b2, h.a1, h.a2, l2);
                sum += (double) y0 * (double) y0;
            }
        }

        partialSum = sum;
        partialCount += std::max (0, end - start);
        if (partialCount >= blockLength)
        {
            completeBlock();
            completed = true;
        }
    }

    z[0][0][0] = l1[0]; z[0][0][1] = l1[1]; z[0][1][0] = l2[0]; z[0][1][1] = l2[1];
    z[1][0][0] = r1[0]; z[1][0][1] = r1[1]; z[1][1][0] = r2[0]; z[1][1][1] = r2[1];

    if (completed)
        publish();
}

void LoudnessMeter::completeBlock() noexcept
{
    const double meanSquare = partialSum / (double) blockLength;
    blockEnergy[(size_t) writeIndex] = meanSquare;
    blockLoudness[(size_t) writeIndex] = loudnessOf (meanSquare);
    writeIndex = writeIndex + 1 == ringSize ? 0 : writeIndex + 1;
    validBlocks = std::min (validBlocks + 1, ringSize);
    ++completedBlocks;
    partialSum = 0.0;
    partialCount = 0;
}

double LoudnessMeter::getStoredBlockEnergy (int age) const noexcept
{
    if (age < 0 || age >= validBlocks)
        return 0.0;
    const int index = (writeIndex - 1 - age + ringSize) % ringSize;
    return blockEnergy[(size_t) index];
}

void LoudnessMeter::publish() noexcept
{
    auto meanOfNewest = [this] (int blocks)
    {
        double sum = 0.0;
        for (int k = 1; k <= blocks; ++k)
            sum += blockEnergy[(size_t) ((writeIndex - k + ringSize) % ringSize)];
        return sum / (double) blocks;
    };

    const int count = validBlocks;
    const double momentaryLufs = count > 0 ? loudnessOf (meanOfNewest (std::min (count, 4))) : -100.0;
    const double shortTermLufs = count > 0 ? loudnessOf (meanOfNewest (std::min (count, 30))) : -100.0;

    // The stored blocks are exactly the newest `count` entries; their order does not matter here.
    double gatedSum = 0.0;
    int gatedBlocks = 0;
    for (int k = 0; k < count; ++k)
    {
        if (blockLoudness[(size_t) k] > -70.0)
        {
            gatedSum += blockEnergy[(size_t) k];
            ++gatedBlocks;
        }
    }

    double integratedLufs = -100.0;
    if (gatedBlocks > 0)
    {
        const double threshold = 10.0 * std::log10 (gatedSum / gatedBlocks) - 0.691 - 10.0;
        double sum = 0.0;
        int blocks = 0;
        for (int k = 0; k < count; ++k)
        {
            if (blockLoudness[(size_t) k] >= threshold && blockLoudness[(size_t) k] > -70.0)
            {
                sum += blockEnergy[(size_t) k];
                ++blocks;
            }
        }
        if (blocks > 0)
            integratedLufs = 10.0 * std::log10 (sum / blocks) - 0.691;
    }

    momentary.store ((float) momentaryLufs, std::memory_order_relaxed);
    shortTerm.store ((float) shortTermLufs, std::memory_order_relaxed);
    integrated.store ((float) integratedLufs, std::memory_order_relaxed);
}
} // namespace solmere
