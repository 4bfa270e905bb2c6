#pragma once

#include "master/dsp/BlockAnalysis.h"

#include <cmath>
#include <complex>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace block_analysis_test
{
inline constexpr double pi = 3.14159265358979323846;

// Sample i of a stereo signal, as (left, right).
using Signal = std::function<std::pair<float, float> (long long i)>;

inline Signal sine (double hz, double fs, double leftAmp, double rightAmp, double rightPhase = 0.0)
{
    return [=] (long long i)
    {
        const double w = 2.0 * pi * hz * (double) i / fs;
        return std::make_pair ((float) (leftAmp * std::sin (w)), (float) (rightAmp * std::sin (w + rightPhase)));
    };
}

// A frequency with exactly k periods in one analysis frame, so every frame measures whole periods.
inline double wholePeriodsPerFrame (int k, double fs)
{
    return k * fs / solmere::master::BlockAnalysis::frameLengthFor (fs);
}

// Feeds consecutive blocks of a signal the way the chain does; a bad value can replace one left sample.
struct Feeder
{
    solmere::master::BlockAnalysis& analysis;
    int numChannels = 2;
    long long position = 0;

    // One host block; without per-frame steps (the split, the frame features and the stereo and
    // sub/ultra smoothing only). Returns the number of frames completed.
    int block (const Signal& signal, int n, float badValue = 0.0f, int badAt = -1)
    {
        return walk (signal, n, nullptr, badValue, badAt);
    }

    // One host block walked frame by frame as the chain does it: after each completed frame the
    // 1.2 s averages and the dimension tracking move by one frame. Returns the number of frames completed.
    int walk (const Signal& signal, int n, const solmere::BandValues* expectedShares, float badValue = 0.0f, int badAt = -1)
    {
        std::vector<float> left ((size_t) n), right ((size_t) n), third ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            std::tie (left[(size_t) i], right[(size_t) i]) = signal (position + i);
            third[(size_t) i] = left[(size_t) i];
        }
        if (badAt >= 0)
            left[(size_t) badAt] = badValue;
        const float* channels[] { left.data(), right.data(), third.data() };
        int frames = 0;
        analysis.beginBlock (channels, numChannels, n);
        while (analysis.nextFrame())
        {
            ++frames;
            if (expectedShares != nullptr)
            {
                analysis.updateAverages (analysis.getFrameLength());
                analysis.trackDimensions (*expectedShares, analysis.getFrameLength());
            }
        }
        position += n;
        return frames;
    }
};

// The one-pole low-pass of the split, y += (m - y) * a, as a transfer function.
inline std::complex<double> onePole (double cornerHz, double hz, double fs)
{
    const double a = 1.0 - std::exp (-2.0 * pi * cornerHz / fs);
    return a / (1.0 - (1.0 - a) * std::polar (1.0, -2.0 * pi * hz / fs));
}

// Steady-state shares of a sine: each band is a difference of neighbouring one-poles.
inline solmere::BandValues analyticShares (double hz, double fs)
{
    const double corners[] { 100, 220, 500, 1500, 3000, 7000 };
    std::complex<double> h[6];
    for (int k = 0; k < 6; ++k)
        h[k] = onePole (corners[k], hz, fs);
    using namespace solmere;
    double energy[numBands];
    energy[weight] = std::norm (h[0]);
    energy[punch] = std::norm (h[1] - h[0]);
    energy[body] = std::norm (h[2] - h[1]);
    energy[clarity] = std::norm (h[3] - h[2]);
    energy[definition] = std::norm (h[4] - h[3]);
    energy[presence] = std::norm (h[5] - h[4]);
    energy[air] = std::norm (1.0 - h[5]);
    double total = 0.0;
    for (double e : energy)
        total += e;
    BandValues shares;
    for (int b = 0; b < numBands; ++b)
        shares[(size_t) b] = (float) (energy[b] / total);
    return shares;
}

inline float sumOf (const solmere::BandValues& v)
{
    float s = 0.0f;
    for (float x : v)
        s += x;
    return s;
}
} // namespace block_analysis_test
