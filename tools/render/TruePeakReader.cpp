#include "tools/render/TruePeakReader.h"

#include "core/HotLoop.h"

#include <algorithm>
#include <cmath>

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
    constexpr int lanes = 16; // independent running maxima, so the largest-magnitude search vectorises

    /** Largest magnitude of the samples and of the four interpolated phases over count windows of
        12 samples starting at x[0], x[1], ...; each window's newest sample is x[i + 11]. The loops
        run across the windows, so they vectorise; the sums are the same in every copy of the
        function except for fused multiply-adds. */
    SOLMERE_HOT_LOOP float chunkPeak (const float* x, int count, const std::array<std::array<float, 12>, 4>& taps) noexcept
    {
        alignas (64) float sums[512];
        alignas (64) float best[lanes] {};
        const int whole = count - count % lanes;

        // Source 0 is the samples themselves, each once (the newest of each window); sources 1 to 4
        // are the filter's four phases.
        for (int source = 0; source < 5; ++source)
        {
            const float* values = x + 11;
            if (source > 0)
            {
                const auto& phase = taps[(size_t) source - 1];
                for (int i = 0; i < count; ++i)
                    sums[i] = phase[0] * x[i];
                for (int k = 1; k < 12; ++k)
                {
                    const float t = phase[(size_t) k];
                    const float* from = x + k;
                    for (int i = 0; i < count; ++i)
                        sums[i] += t * from[i];
                }
                values = sums;
            }
            for (int i = 0; i < whole; i += lanes)
                for (int j = 0; j < lanes; ++j)
                {
                    const float a = std::abs (values[i + j]);
                    best[j] = best[j] < a ? a : best[j];
                }
            for (int i = whole; i < count; ++i)
                best[0] = std::max (best[0], std::abs (values[i]));
        }
        float largest = 0.0f;
        for (float b : best)
            largest = std::max (largest, b);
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
    static_assert (chunk <= 512, "chunkPeak's scratch holds 512 sums");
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
