#pragma once

#include "core/BandModel.h"

#include <array>

namespace solmere
{
/** The band split both programs analyse with: eight one-pole low-passes (30, 100, 220, 500, 1500,
    3000, 7000 and 16000 Hz) on a mono signal, whose neighbour differences are the seven band signals. */
inline constexpr int numSplitFilters = 8;

/** Samples in one fixed analysis frame at a sample rate: 512 at 48 kHz, the same duration (10.7 ms) at
    every other rate (470 at 44.1 kHz, 1024 at 96 kHz), at least 1. Both programs measure what must
    not depend on the host's block size over frames of this length. */
inline int analysisFrameLength (double sampleRate) noexcept
{
    const double samples = 512.0 * sampleRate / 48000.0;
    return samples >= 1.5 ? (int) (samples + 0.5) : 1;
}

/** Per filter the one-pole factor 1 - exp(-2 pi f / fs). */
using SplitCoefficients = std::array<float, numSplitFilters>;

/** Energies and peak the split adds up over a stretch of samples (band order for the bands). */
struct SplitSums
{
    float band[numBands] {};
    float mono = 0.0f;  // sum of x^2
    float sub = 0.0f;   // sum of LP30^2
    float ultra = 0.0f; // sum of (x - LP16000)^2
    float peak = 0.0f;  // largest |x|
};

/** The split's factors for a sample rate (positive). */
SplitCoefficients splitCoefficients (double sampleRate) noexcept;

/** Runs the split over a mono stretch, carrying the eight filter states, and adds to the sums. */
void splitMono (const float* mono, int numSamples, const float* a, float* state, SplitSums& sums) noexcept;
} // namespace solmere
