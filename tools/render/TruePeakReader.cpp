#include "tools/render/TruePeakReader.h"

#include "core/HotLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace solmere::render
{
// The coefficients as the standard prints them. The prototype is symmetric, so the last two phases
// are the first two reversed; which phase is "first" does not matter for a peak.
const std::array<std::array<float, TruePeakReader::tapsPerPhase>, TruePeakReader::numPhases> TruePeakReader::phases {{
    { 0.0017089843750f, 0.0109863281250f, -0.0196533203125f, 0.0332031250000f, -0.0594482421875f, 0.1373291015625f,
      0.9721679687500f, -0.1022949218750f, 0.0476074218750f, -0.0266113281250f, 0.0148925781250f, -0.0083007812500f },
    { -0.0291748046875f, 0.0292968750000f, -0.0517578125000f, 0.0891113281250f, -0.1665039062500f, 0.4650878906250f,
      0.7797851562500f, -0.2003173828125f, 0.1015625000000f, -0.0582275390625f, 0.0330810546875f, -0.0189208984375f },
    { -0.0189208984375f, 0.0330810546875f, -0.0582275390625f, 0.1015625000000f, -0.2003173828125f, 0.7797851562500f,
      0.4650878906250f, -0.1665039062500f, 0.0891113281250f, -0.0517578125000f, 0.0292968750000f, -0.0291748046875f },
    { -0.0083007812500f, 0.0148925781250f, -0.0266113281250f, 0.0476074218750f, -0.1022949218750f, 0.9721679687500f,
      0.1373291015625f, -0.0594482421875f, 0.0332031250000f, -0.0196533203125f, 0.0109863281250f, 0.0017089843750f },
}};

namespace
{
    // Eight lanes of floats: two SSE registers in the baseline copy, one AVX register in the other.
    typedef float Lanes __attribute__ ((vector_size (32)));
    typedef std::int32_t LaneBits __attribute__ ((vector_size (32)));

    /** Largest magnitude of the samples and of the four interpolated phases over count windows of
        12 samples starting at x[0], x[1], ...; each window's newest sample is x[i + 11]. Eight
        windows at a time, all four phases summed in registers from one load of each tap's samples;
        each point is summed tap by tap in the same order as the leftover windows at the end, so the
        reading does not depend on where the file was cut into pieces. */
    SOLMERE_HOT_LOOP float chunkPeak (const float* x, int count, const std::array<std::array<float, 12>, 4>& taps) noexcept
    {
        Lanes t[4][12];
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 12; ++k)
                t[p][k] = Lanes {} + taps[(size_t) p][(size_t) k];
        const LaneBits magnitude = LaneBits {} + 0x7fffffff;
        Lanes best {};
        const auto keepLargest = [&best, magnitude] (Lanes v)
        {
            const Lanes a = (Lanes) ((LaneBits) v & magnitude);
            best = best < a ? a : best;
        };

        int i0 = 0;
        for (; i0 + 8 <= count; i0 += 8)
        {
            Lanes a0 {}, a1 {}, a2 {}, a3 {};
            for (int k = 0; k < 12; ++k)
            {
                Lanes v;
                std::memcpy (&v, x + i0 + k, sizeof v);
                a0 += t[0][k] * v;
                a1 += t[1][k] * v;
                a2 += t[2][k] * v;
                a3 += t[3][k] * v;
            }
            Lanes samples;
            std::memcpy (&samples, x + i0 + 11, sizeof samples); // each sample once: the newest of each window
            keepLargest (samples);
            keepLargest (a0);
            keepLargest (a1);
            keepLargest (a2);
            keepLargest (a3);
        }

        float largest = 0.0f;
        for (int j = 0; j < 8; ++j)
            largest = std::max (largest, best[j]);
        for (int i = i0; i < count; ++i)
        {
            largest = std::max (largest, std::abs (x[i + 11]));
            for (const auto& phase : taps)
            {
                float sum = 0.0f;
                for (int k = 0; k < 12; ++k)
                    sum += phase[(size_t) k] * x[i + k];
                largest = std::max (largest, std::abs (sum));
            }
        }
        return largest;
    }
} // namespace

TruePeakReader::TruePeakReader (int numChannels)
    : history ((size_t) std::max (1, numChannels))
{
    for (auto& window : history)
        window.fill (0.0f);
}

void TruePeakReader::process (int channel, const float* samples, int numSamples)
{
    auto& window = history[(size_t) channel];
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (chunk, numSamples - done);
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[done + i];
            window[(size_t) (carried + i)] = std::isfinite (x) ? x : 0.0f;
        }
        peak = std::max (peak, chunkPeak (window.data(), n, phases));
        std::copy (window.begin() + n, window.begin() + n + carried, window.begin());
        done += n;
    }
}

float TruePeakReader::worstUnderReadDb (double sampleRate) noexcept
{
    constexpr double pi = 3.141592653589793;
    const double fs = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double highest = std::min (20000.0, 0.5 * fs);
    return (float) (-20.0 * std::log10 (std::cos (pi * highest / (4.0 * fs))));
}

void TruePeakReader::finish()
{
    const std::array<float, tapsPerPhase> silence {};
    for (size_t ch = 0; ch < history.size(); ++ch)
        process ((int) ch, silence.data(), (int) silence.size());
}
} // namespace solmere::render
