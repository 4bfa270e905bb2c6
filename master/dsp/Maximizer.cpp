#include "master/dsp/Maximizer.h"

#include "core/DspMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace solmere::master
{
namespace
{
inline float clipToCeiling (float x, float ceiling) noexcept
{
    return std::min (ceiling, std::max (-ceiling, x));
}

// Smallest of n gains (1 when n is 0), in eight independent lanes so the loop vectorises.
inline float smallestOf (const float* x, int n) noexcept
{
    constexpr int lanes = 8;
    float lane[lanes] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int l = 0; l < lanes; ++l)
            lane[l] = std::min (lane[l], x[i + l]);
    float smallest = 1.0f;
    for (; i < n; ++i)
        smallest = std::min (smallest, x[i]);
    for (float v : lane)
        smallest = std::min (smallest, v);
    return smallest;
}
} // namespace

void Maximizer::prepare (double newSampleRate, int newLookahead, int maxBlockSize)
{
    jassert (newSampleRate > 0.0 && newLookahead >= 1);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    lookahead = std::max (1, newLookahead);
    releaseOf.forget();
    ceilingMargin = std::pow (10.0f, -ceilingMarginDb / 20.0f);

    // The look-ahead L is shared out: the reader sees a stretch D samples after its first sample
    // arrives, the gain then glides over W samples, and the hold window is wide enough that a sample
    // leaving the delay gets a gain at or below what the stretches from two before it to three after
    // it need. That takes D + W + 2 <= L; at 48 kHz D = 12 and W = 34.
    const int delay = std::min (InterSamplePeakReader::defaultTaps / 2, std::max (1, lookahead - 3));
    reader.prepare (2 * delay);
    averageLength = std::max (1, lookahead - delay - 2);
    holdLength = averageLength + 5;

    blockPeaks.assign ((size_t) holdLength, 0.0f);
    previousSuffix.assign ((size_t) holdLength + 1, 0.0f);
    averageHistory.assign ((size_t) (averageLength + chunkSize), 0);
    int bits = 0;
    while ((1 << bits) < averageLength)
        ++bits;
    fixedScale = std::ldexp (1.0f, 62 - bits);
    fixedToAverage = std::ldexp (1.0, bits - 62) / (double) averageLength;
    frameLength = std::max (1, (int) std::lround (512.0 * sampleRate / 48000.0));

    estimateCapacity = reader.getTaps() == InterSamplePeakReader::defaultTaps ? std::max (0, maxBlockSize) : 0;
    peakLag = lookahead - reader.getDelay();
    for (int k = 0; k < 2; ++k)
    {
        segmentPeaks[k].assign (estimateCapacity > 0 ? (size_t) (peakLag + chunkSize) : 0, 0.0f);
        estimates[k].assign (estimateCapacity > 0 ? (size_t) (estimateCapacity + carriedEstimates) : 0, 0.0f);
    }
    reset();
}

void Maximizer::reset() noexcept
{
    // Peaks are never negative, so zeros stand for "nothing in the window".
    std::fill (previousSuffix.begin(), previousSuffix.end(), 0.0f);
    blockOffset = 0;
    prefixMaximum = 0.0f;
    for (auto& channel : driven)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    for (auto& channel : segmentPeaks)
        std::fill (channel.begin(), channel.end(), 0.0f);
    resetGain();
}

void Maximizer::resetGain() noexcept
{
    const auto unity = (std::int64_t) fixedScale;
    std::fill (averageHistory.begin(), averageHistory.begin() + averageLength, unity);
    averageSum = unity * averageLength;
    released = 1.0f;
    gain = 1.0f;
    resetFrames();
    forgetEstimates();
}

void Maximizer::forgetEstimates() noexcept
{
    cleanSamples = 0;
    estimatedChannels = 0;
    lastEstimatedBlock = 0;
}

const float* Maximizer::getOutputPeakEstimates (int channel) const noexcept
{
    return channel >= 0 && channel < estimatedChannels ? estimates[channel].data() : nullptr;
}

void Maximizer::resetFrames() noexcept
{
    framePosition = 0;
    frameSmallest = 1.0f;
    frameReductionDb = 0.0f;
}

float Maximizer::processOff (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                             float* const* dryChannels) noexcept
{
    reset();
    if (numChannels > 0 && numSamples > 0)
        delay.delayBlock (channels, dryChannels, std::min (numChannels, 2), numSamples);
    return 0.0f;
}

float Maximizer::process (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                          float* const* dryChannels, const MaximizerSettings& settings) noexcept
{
    jassert (channels != nullptr || numChannels <= 0);
    jassert (std::isfinite (settings.liftDb) && std::isfinite (settings.ceilingDb) && std::isfinite (settings.speed));

    estimatedChannels = 0;
    if (numChannels <= 0 || numSamples <= 0)
        return 0.0f;

    // Unusable settings fall back to no lift and the highest ceiling rather than to NaN.
    const float liftDb = std::isfinite (settings.liftDb) ? settings.liftDb : 0.0f;
    const float ceilingDb = std::isfinite (settings.ceilingDb) ? settings.ceilingDb : -0.1f;
    const float speed = std::isfinite (settings.speed) ? std::clamp (settings.speed, 0.0f, 1.0f) : 0.0f;
    BlockValues block {};
    block.drive = driveOf.of (liftDb, [] (float dB) { return std::pow (10.0f, dB / 20.0f); });
    block.ceiling = ceilingOf.of (ceilingDb, [] (float dB) { return std::pow (10.0f, dB / 20.0f); });
    block.release = releaseOf.of (speed, [this] (float s) { return std::exp (-1.0f / ((float) sampleRate * (0.14f - 0.085f * s))); });
    block.oversampling = settings.oversampling;

    // The gain's timing is fitted to the delay's L samples.
    const bool matches = delay.isReady() && delay.getLookahead() == lookahead && holdLength > 0;
    jassert (matches);
    if (! matches || ! (block.drive < corruptSampleLimit))
    {
        forgetEstimates();
        return clipWithoutDelay (channels, numChannels, numSamples, block);
    }

    const float smallestGain = run (channels, numChannels, numSamples, delay, dryChannels, block);

    // A gain a rounding step above unity must not read as negative reduction.
    return std::clamp (-20.0f * std::log10 (std::max (smallestGain, 1.0e-6f)), 0.0f, 100.0f) + 0.0f; // never -0
}

void Maximizer::detect (float* const* channels, int detected, int start, int n, const BlockValues& block) noexcept
{
    const bool estimating = estimateCapacity > 0;
    const int history = reader.getTaps() - 1;
    for (int k = 0; k < detected; ++k)
    {
        float* d = driven[k];
        const float* in = channels[k] + start;
        for (int j = 0; j < n; ++j)
            d[history + j] = boundedOrZero (in[j] * block.drive);

        // With estimates, each channel's peaks also wait out the lag to the output they belong to.
        float* own = k == 0 ? peaks : channelPeaks;
        reader.read (d, n, block.oversampling, own);
        if (estimating)
            std::copy (own, own + n, segmentPeaks[k].data() + peakLag);
        if (k > 0)
            for (int j = 0; j < n; ++j)
                peaks[j] = std::max (peaks[j], channelPeaks[j]);
    }
}

void Maximizer::estimateOutputPeaks (int detected, int start, int n) noexcept
{
    // After holdAndSmooth, peaks[j] is the gain of output sample start + j, which carries the driven
    // sample whose segment's peak is segmentPeaks[k][j]. The segment from output sample i - 1 to i is
    // the meter's entry i - 1 + getDelay() of the block.
    const float* gains = peaks;
    for (int k = 0; k < detected; ++k)
    {
        float* lagging = segmentPeaks[k].data();
        float* out = estimates[k].data() + start + carriedEstimates;
        out[0] = std::max (previousGain, gains[0]) * previousPeak[k];
        for (int j = 1; j < n; ++j)
            out[j] = std::max (gains[j - 1], gains[j]) * lagging[j - 1];
        previousPeak[k] = lagging[n - 1];
        std::copy (lagging + n, lagging + n + peakLag, lagging);
    }
    previousGain = gains[n - 1];
}

void Maximizer::holdAndSmooth (int n, float ceiling, float release) noexcept
{
    // One pass, so the release's dependent chain and the sliding maximum's overlap in the processor.
    // Hold: peaks[j] becomes the maximum of the newest holdLength peaks up to and including it.
    // Target: ceiling / held peak when that is above the ceiling, else 1. Written as a minimum it is
    // the same value (W + 1e-9 rounds to W near the ceiling).
    // Instant attack and exponential release of the held target, then the moving average: each
    // averaged value lies between the released ones, so it glides, and since every released value
    // in the average is at or below the targets the hold covers, so is the average. Only the release
    // depends on the previous sample; the sum's step is one integer addition.
    float* current = blockPeaks.data();
    float* suffix = previousSuffix.data();
    int offset = blockOffset;
    float prefix = prefixMaximum;

    const int length = averageLength;
    std::int64_t* fixed = averageHistory.data() + length;
    std::int64_t sum = averageSum;
    const float pull = 1.0f - release;
    const float scale = fixedScale;
    const double toAverage = fixedToAverage;
    float r = released;

    for (int j = 0; j < n;)
    {
        // Up to the end of the hold block, whose suffix maxima the next block reads.
        const int stretch = std::min (n - j, holdLength - offset);
        auto targetAt = [&] (int i)
        {
            const float peak = peaks[j + i];
            current[offset + i] = peak;
            prefix = std::max (prefix, peak);
            const float held = std::max (suffix[offset + i + 1], prefix);
            return std::min (1.0f, ceiling / (held + 1.0e-9f));
        };
        auto average = [&] (int i, float releasedValue)
        {
            fixed[j + i] = (std::int64_t) (releasedValue * scale);
            sum += fixed[j + i] - fixed[j + i - length];
            peaks[j + i] = (float) ((double) sum * toAverage);
        };

        // The release step f(x) = x release + target pull (rounded as written) never decreases as x
        // grows, so f(min(a, b)) = min(f(a), f(b)) and four steps of r' = min(target, f(r)) are
        // min(cap, f4(f3(f2(f1(r))))), the caps worked out from the targets alone. The chain through r
        // is then four multiply-adds and one minimum instead of four of each, with the same values.
        int i = 0;
        for (; i + 4 <= stretch; i += 4)
        {
            const float t0 = targetAt (i), t1 = targetAt (i + 1), t2 = targetAt (i + 2), t3 = targetAt (i + 3);
            const float p0 = t0 * pull, p1 = t1 * pull, p2 = t2 * pull, p3 = t3 * pull;
            const float c2 = std::min (t1, t0 * release + p1);
            const float c3 = std::min (t2, c2 * release + p2);
            const float c4 = std::min (t3, c3 * release + p3);
            const float g1 = r * release + p0;
            const float g2 = g1 * release + p1;
            const float g3 = g2 * release + p2;
            const float g4 = g3 * release + p3;
            average (i, std::min (t0, g1));
            average (i + 1, std::min (c2, g2));
            average (i + 2, std::min (c3, g3));
            r = std::min (c4, g4);
            average (i + 3, r);
        }
        for (; i < stretch; ++i)
        {
            const float target = targetAt (i);
            r = std::min (target, r * release + target * pull);
            average (i, r);
        }
        j += stretch;

        offset += stretch;
        if (offset == holdLength)
        {
            float running = 0.0f;
            for (int k = holdLength - 1; k >= 0; --k)
                suffix[k] = running = std::max (running, current[k]);
            offset = 0;
            prefix = 0.0f;
        }
    }

    blockOffset = offset;
    prefixMaximum = prefix;
    std::copy (averageHistory.begin() + n, averageHistory.begin() + n + length, averageHistory.begin());
    averageSum = sum;
    released = r;
    if (n > 0)
        gain = peaks[n - 1];
}

void Maximizer::trackFrames (int n) noexcept
{
    // Stretch by stretch up to each frame's end; the smallest gain of a stretch in eight lanes.
    for (int j = 0; j < n;)
    {
        const int length = std::min (n - j, frameLength - framePosition);
        frameSmallest = std::min (frameSmallest, smallestOf (peaks + j, length));
        framePosition += length;
        j += length;
        if (framePosition == frameLength)
        {
            blockFrameSum += -20.0 * std::log10 (std::max ((double) frameSmallest, 1.0e-6));
            ++blockFrames;
            framePosition = 0;
            frameSmallest = 1.0f;
        }
    }
}

float Maximizer::run (float* const* channels, int numChannels, int numSamples, LookaheadDelay& delay,
                      float* const* dryChannels, const BlockValues& block) noexcept
{
    const int detected = std::min (numChannels, 2);
    const int history = reader.getTaps() - 1;
    const float ceiling = block.ceiling;
    const float detectCeiling = ceiling * ceilingMargin;
    float smallest = 1.0f;
    // A longer block than prepared for is not estimated, and its carried estimates are lost with it.
    const bool estimating = estimateCapacity > 0 && numSamples <= estimateCapacity;
    if (estimating)
        for (int k = 0; k < detected; ++k)
            std::copy (estimates[k].begin() + lastEstimatedBlock, estimates[k].begin() + lastEstimatedBlock + carriedEstimates,
                       estimates[k].begin());
    blockFrameSum = 0.0;
    blockFrames = 0;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);
        detect (channels, detected, start, n, block);
        holdAndSmooth (n, detectCeiling, block.release);
        if (estimating)
            estimateOutputPeaks (detected, start, n);
        trackFrames (n);
        smallest = std::min (smallest, smallestOf (peaks, n));

        // Driven samples through the look-ahead lines (and the dry copy through its lines), then the
        // gain. Stale content from the bypass or off paths was never checked: bound it on the way out.
        float* audio[2] {};
        float* dry[2] {};
        for (int k = 0; k < detected; ++k)
        {
            audio[k] = channels[k] + start;
            std::copy (driven[k] + history, driven[k] + history + n, audio[k]);
            std::copy (driven[k] + n, driven[k] + n + history, driven[k]);
            if (dryChannels != nullptr)
                dry[k] = dryChannels[k] + start;
        }
        delay.delayBlock (audio, dryChannels != nullptr ? dry : nullptr, detected, n);
        for (int k = 0; k < detected; ++k)
            for (int j = 0; j < n; ++j)
                audio[k][j] = clipToCeiling (boundedOrZero (audio[k][j]) * peaks[j], ceiling);

        for (int k = 2; k < numChannels; ++k)
        {
            float* x = channels[k] + start;
            for (int j = 0; j < n; ++j)
                x[j] = clipToCeiling (boundedOrZero (x[j] * block.drive) * peaks[j], ceiling);
        }
    }

    if (blockFrames > 0)
        frameReductionDb = (float) std::clamp (blockFrameSum / blockFrames, 0.0, 100.0);

    if (estimating)
    {
        // The meter's segments of this block start getDelay() samples before it: they need every
        // output sample of their span, and the span's driven peaks, to have come through this path.
        const bool clean = cleanSamples >= lookahead + reader.getTaps();
        cleanSamples = std::min (cleanSamples + numSamples, 1 << 30);
        estimatedChannels = clean ? detected : 0;
        lastEstimatedBlock = numSamples;
    }
    else
    {
        forgetEstimates();
    }
    return smallest;
}

float Maximizer::clipWithoutDelay (float* const* channels, int numChannels, int numSamples, const BlockValues& block) noexcept
{
    // Unprepared or mismatched delay: no look-ahead is possible, but the ceiling still holds.
    for (int k = 0; k < numChannels; ++k)
        for (int i = 0; i < numSamples; ++i)
            channels[k][i] = clipToCeiling (boundedOrZero (channels[k][i] * block.drive), block.ceiling);
    return 0.0f;
}
} // namespace solmere::master
