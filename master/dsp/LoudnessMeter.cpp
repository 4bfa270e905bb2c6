#include "master/dsp/LoudnessMeter.h"

#include "core/DspMath.h"
#include "core/HotLoop.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace solmere::master
{
namespace
{
inline double loudnessOf (double meanSquare) noexcept
{
    return 10.0 * std::log10 (std::max (1.0e-12, meanSquare)) - 0.691;
}

using Pair = float __attribute__ ((vector_size (16))); // lanes: left, right, unused, unused
using PairMask = int __attribute__ ((vector_size (16)));
using DoublePair = double __attribute__ ((vector_size (16)));

struct Histories
{
    Pair x1, x2, y1, y2, u1, u2;
};

// Runs both K-weighting sections over one span of left and right (silence when right is null) and adds the squared
// outputs of each channel to its own sum, in sample order. Direct form I: each section's
// feed-forward part depends on inputs only, so the recursion itself is one multiply-subtract per
// output (one fused operation where FMA is available).
SOLMERE_HOT_LOOP
void weighSpan (const float* left, const float* right, int begin, int end, const float (&s)[5], const float (&h)[5],
                Histories& z, DoublePair& sum) noexcept
{
    const Pair sb0 = Pair {} + s[0], sb1 = Pair {} + s[1], sb2 = Pair {} + s[2], sa1 = Pair {} + s[3], sa2 = Pair {} + s[4];
    const Pair ha1 = Pair {} + h[3], ha2 = Pair {} + h[4];
    const Pair limit = Pair {} + corruptSampleLimit;
    Pair x1 = z.x1, x2 = z.x2, y1 = z.y1, y2 = z.y2, u1 = z.u1, u2 = z.u2;
    DoublePair total = sum;
    const PairMask used { -1, right != nullptr ? -1 : 0, 0, 0 };
    const float* second = right != nullptr ? right : left;

    for (int i = begin; i < end; ++i)
    {
        const Pair raw { left[i], second[i], 0.0f, 0.0f };
        // As boundedOrZero, two lanes at once: NaN, infinity and absurd values are measured as silence.
        const PairMask bounded = (raw <= limit) & (raw >= -limit) & used;
        const Pair x = (Pair) ((PairMask) raw & bounded);

        const Pair y = (sb0 * x + sb1 * x1 + sb2 * x2 - sa2 * y2) - sa1 * y1;
        const Pair u = ((y + y2) - 2.0f * y1 - ha2 * u2) - ha1 * u1; // the high-pass numerator is 1, -2, 1
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        u2 = u1;
        u1 = u;

        const DoublePair ud = __builtin_convertvector (__builtin_shufflevector (u, u, 0, 1), DoublePair);
        total += ud * ud;
    }

    z = { x1, x2, y1, y2, u1, u2 };
    sum = total;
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
    for (auto* history : { x1, x2, y1, y2, u1, u2 })
        history[0] = history[1] = 0.0f;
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
    partialSum[0] = partialSum[1] = 0.0;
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

    // Filter state and sums live in locals while the block runs, so the recursions stay in registers.
    const float shelfCoefficients[5] { shelf.b0, shelf.b1, shelf.b2, shelf.a1, shelf.a2 };
    const float highPassCoefficients[5] { highPass.b0, highPass.b1, highPass.b2, highPass.a1, highPass.a2 };
    const float* left = channels[0];
    const float* right = numChannels >= 2 ? channels[1] : nullptr;
    Histories z { Pair { x1[0], x1[1] }, Pair { x2[0], x2[1] }, Pair { y1[0], y1[1] },
                  Pair { y2[0], y2[1] }, Pair { u1[0], u1[1] }, Pair { u2[0], u2[1] } };
    bool completed = false;

    for (int i = 0; i < numSamples;)
    {
        // Run up to the end of the current 100 ms block in one tight loop.
        const int end = std::min (numSamples, i + (blockLength - partialCount));
        DoublePair sum { partialSum[0], partialSum[1] };
        weighSpan (left, right, i, end, shelfCoefficients, highPassCoefficients, z, sum);
        partialSum[0] = sum[0];
        partialSum[1] = sum[1];
        partialCount += std::max (0, end - i);
        i = std::max (i, end);
        if (partialCount >= blockLength)
        {
            completeBlock();
            completed = true;
        }
    }

    const Pair* histories[] { &z.x1, &z.x2, &z.y1, &z.y2, &z.u1, &z.u2 };
    float* stored[] { x1, x2, y1, y2, u1, u2 };
    for (size_t k = 0; k < 6; ++k)
    {
        stored[k][0] = (*histories[k])[0];
        stored[k][1] = (*histories[k])[1];
    }

    if (completed)
        publish();
}

void LoudnessMeter::completeBlock() noexcept
{
    const double meanSquare = (partialSum[0] + partialSum[1]) / (double) blockLength;
    blockEnergy[(size_t) writeIndex] = meanSquare;
    blockLoudness[(size_t) writeIndex] = loudnessOf (meanSquare);
    writeIndex = writeIndex + 1 == ringSize ? 0 : writeIndex + 1;
    validBlocks = std::min (validBlocks + 1, ringSize);
    ++completedBlocks;
    partialSum[0] = partialSum[1] = 0.0;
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
} // namespace solmere::master
