/*
 * Measures a file's tonal balance by feeding every sample through the meter's band split and
 * summing band powers in 100 ms chunks that may span several process calls. Each full chunk is
 * kept only if it is finite and its RMS reaches the silence threshold; kept chunks add their mean
 * band powers, weighted by their length in seconds, to running totals. A last chunk that never
 * fills is never counted. read hands those totals to the meter's own share analysis.
 */
#include "tools/render/master/FileBalance.h"

#include <algorithm>
#include <cmath>

namespace solmere::render
{
using namespace solmere::master;

namespace
{
    constexpr double silenceThreshold = 0.001; // RMS below this is silence, as for the meter
} // namespace

FileBalance::FileBalance (double rate, int numChannels)
    : sampleRate (rate > 0.0 ? rate : 44100.0),
      channels (std::clamp (numChannels, 1, 2)),
      chunkLength (std::max (1, (int) std::lround (0.1 * sampleRate)))
{
    split.prepare (sampleRate);
}

void FileBalance::process (const float* const* input, int numChannels, int numSamples)
{
    // A source with more channels than configured only contributes its first one or two.
    const int used = std::min ({ numChannels, channels, 2 });
    for (int done = 0; done < numSamples;)
    {
        // Stops at the chunk boundary: with 4800 per chunk, 4000 filled and a 1024-sample block,
        // 800 go in, the chunk finishes, then the other 224 start the next one.
        const int n = std::min (numSamples - done, chunkLength - chunkFill);
        const float* stretch[2] { input[0] + done, used > 1 ? input[1] + done : nullptr };
        std::array<double, 7> sums {};
        double total = 0.0;
        split.process (stretch, used, n, sums, total);
        // One non-finite sample spoils the whole chunk; its sums are dropped and the chunk is
        // later discarded.
        if (std::isfinite (total))
        {
            for (size_t b = 0; b < sums.size(); ++b)
                chunkBands[b] += sums[b];
            chunkTotal += total;
        }
        else
        {
            corrupt = true;
        }

        done += n;
        chunkFill += n;
        if (chunkFill == chunkLength)
            finishChunk();
    }
}

void FileBalance::finishChunk()
{
    // Sums over channels and samples, so chunkTotal / count is the mean square and its root the
    // chunk's RMS.
    const double count = (double) channels * (double) chunkFill;
    // Silent stretches (and a stretch with a non-finite sample) say nothing about the balance.
    if (! corrupt && std::sqrt (chunkTotal / count) >= silenceThreshold)
    {
        for (size_t b = 0; b < totalBands.size(); ++b)
            totalBands[b] += chunkBands[b] / count * ((double) chunkFill / sampleRate);
        analysedSeconds += (double) chunkFill / sampleRate;
    }
    // Clears the split's state after a non-finite chunk so the next chunk starts fresh.
    if (corrupt)
        split.reset();
    chunkBands.fill (0.0);
    chunkTotal = 0.0;
    chunkFill = 0;
    corrupt = false;
}

BalanceResult FileBalance::read (const std::array<double, 7>& expectedShares) const
{
    // The shares are scale-free, so the seconds-weighted sums serve as mean powers.
    auto result = BalanceMeter::analyseShares (totalBands, expectedShares);
    result.evidenceProgress = (float) std::min (analysedSeconds / BalanceMeter::evidenceSeconds, 1.0);
    // The tolerance lets thirty 0.1 s additions that sum just below 3.0 still count as enough.
    result.available = analysedSeconds + 1.0e-9 >= BalanceMeter::evidenceSeconds;
    return result;
}
} // namespace solmere::render
