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

    {
        const double w = 10568.15738568373 / fs;
        const double A = 1.2589254117941673;
        const double twoSqrtA = 2.244036908603927;
        const double alpha = std::sin (w) / 1.4143505096435547;
        const double c = std::cos (w);
        const double a0 = (A + 1.0) - (A - 1.0) * c + twoSqrtA * alpha;
        shelf.b0 = (float) (A * ((A + 1.0) + (A - 1.0) * c + twoSqrtA * alpha) / a0);
        shelf.b1 = (float) (-2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0);
        shelf.b2 = (float) (A * ((A + 1.0) + (A - 1.0) * c - twoSqrtA * alpha) / a0);
        shelf.a1 = (float) (2.0 * ((A - 1.0) - (A + 1.0) * c) / a0);
        shelf.a2 = (float) (((A + 1.0) - (A - 1.0) * c - twoSqrtA * alpha) / a0);
    }
    {
        const double w = 239.61223323095214 / fs;
        const double alpha = std::sin (w) / 1.0006541013717651;
        const double c = std::cos (w);
        const double a0 = 1.0 + alpha;
        highPass.b0 = (float) ((1.0 + c) / 2.0 / a0);
        highPass.b1 = (float) (-(1.0 + c) / a0);
        highPass.b2 = highPass.b0;
        highPass.a1 = (float) (-2.0 * c / a0);
        highPass.a2 = (float) ((1.0 - alpha) / a0);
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

    const Section s = shelf, h = highPass;
    const bool stereo = numChannels >= 2;
    const float* left = channels[0];
    const float* right = stereo ? channels[1] : nullptr;
    bool completed = false;

    for (int i = 0; i < numSamples;)
    {
        // Run up to the end of the current 100 ms block in one tight loop.
        const int end = std::min (numSamples, i + (blockLength - partialCount));
        double sum = partialSum;

        if (stereo)
        {
            for (; i < end; ++i)
            {
                const float y0 = runSection (runSection (boundedOrZero (left[i]), s.b0, s.b1, s.b2, s.a1, s.a2, z[0][0]),
                                             h.b0, h.b1, h.b2, h.a1, h.a2, z[0][1]);
                const float y1 = runSection (runSection (boundedOrZero (right[i]), s.b0, s.b1, s.b2, s.a1, s.a2, z[1][0]),
                                             h.b0, h.b1, h.b2, h.a1, h.a2, z[1][1]);
                sum += (double) y0 * (double) y0;
                sum += (double) y1 * (double) y1;
                ++partialCount;
            }
        }
        else
        {
            for (; i < end; ++i)
            {
                const float y0 = runSection (runSection (boundedOrZero (left[i]), s.b0, s.b1, s.b2, s.a1, s.a2, z[0][0]),
                                             h.b0, h.b1, h.b2, h.a1, h.a2, z[0][1]);
                sum += (double) y0 * (double) y0;
                ++partialCount;
            }
        }

        partialSum = sum;
        if (partialCount >= blockLength)
        {
            completeBlock();
            completed = true;
        }
    }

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
    partialSum = 0.0;
    partialCount = 0;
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
