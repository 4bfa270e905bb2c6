/*
 * Captures about 8 s of usable audio and turns it into seven band shares that sum to 1. start
 * clears the accumulators and activates the capture. Each addBlock adds energy-weighted shares,
 * and the block that completes the capture normalises the means into shares and deactivates it.
 * The last completed shares stay in place until another capture completes.
 */
#include "master/correction/ReferenceCapture.h"

#include <algorithm>

namespace solmere::master
{
void ReferenceCapture::clearAccumulators() noexcept
{
    sums.fill (0.0);
    weight = 0.0;
    seconds = 0.0;
}

void ReferenceCapture::start() noexcept
{
    clearAccumulators();
    progress = 0.0f;
    active = true;
}

// The sums are left as they are; a later start clears them before use.
void ReferenceCapture::clear() noexcept
{
    active = false;
    progress = 0.0f;
}

void ReferenceCapture::reset() noexcept
{
    clearAccumulators();
    clear();
}

bool ReferenceCapture::addBlock (const BandValues& blockShares, float monoRms, int numSamples, double sampleRate) noexcept
{
    if (! active)
        return false;

    // A rate of 1 or below counts as 1, and an empty block counts as one sample.
    const double rate = sampleRate > 1.0 ? sampleRate : 1.0;
    const double blockSeconds = (double) std::max (numSamples, 1) / rate;
    // Louder passages count more, as in Learn.
    const double blockWeight = std::max ((double) monoRms * (double) monoRms, 1.0e-7) * blockSeconds;

    for (size_t b = 0; b < sums.size(); ++b)
        sums[b] += blockWeight * (double) blockShares[b];

    weight += blockWeight;
    seconds += blockSeconds;
    // 0.125 is 1/8, so 4 s of usable audio shows 0.5.
    progress = (float) std::clamp (seconds * 0.125, 0.0, 1.0);

    // Summed block lengths may fall a rounding error short of 8 s.
    if (seconds + 1.0e-9 < captureSeconds || ! (weight > 0.0))
        return false;

    std::array<double, numBands> means {};
    double sumOfMeans = 0.0;
    for (size_t b = 0; b < means.size(); ++b)
    {
        means[b] = sums[b] / weight;
        sumOfMeans += means[b];
    }

    // Dividing by the sum of the means makes the shares sum to 1; the 1e-6 floor keeps that
    // division away from zero.
    const double norm = std::max (sumOfMeans, 1.0e-6);
    for (size_t b = 0; b < means.size(); ++b)
        shares[b] = (float) (means[b] / norm);

    // Once inactive, addBlock returns false until start runs again.
    active = false;
    progress = 1.0f;
    return true;
}
} // namespace solmere::master
