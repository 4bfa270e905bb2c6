#include "eq/BlockAnalysis.h"

#include "core/DimensionState.h"
#include "core/DspMath.h"

#include <array>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace solmere::eq
{
namespace
{
struct BlockSums
{
    SplitSums split;
    float side = 0.0f;
    float allPeak = 0.0f;
    int crossings = 0;
};

float largestMagnitude (const float* data, int numSamples) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
    return std::max (-range.getStart(), range.getEnd());
}

// What four samples do to the side of the dead band the signal is on, for every side it starts on and
// every pattern of the four lying above or below the band: the crossings they make and the side they
// leave it on. Four at a time, the only chain from sample to sample is one table lookup.
struct CrossingStep
{
    unsigned char crossings, positive;
};

constexpr std::array<CrossingStep, 512> makeCrossingSteps() noexcept
{
    std::array<CrossingStep, 512> steps {};
    for (unsigned start = 0; start < 2; ++start)
        for (unsigned above = 0; above < 16; ++above)
            for (unsigned below = 0; below < 16; ++below)
            {
                unsigned positive = start, crossings = 0;
                for (unsigned k = 0; k < 4; ++k)
                {
                    const unsigned next = ((above >> k) & 1u) | (positive & (((below >> k) & 1u) ^ 1u));
                    crossings += positive ^ next;
                    positive = next;
                }
                steps[start << 8 | above << 4 | below] = { (unsigned char) crossings, (unsigned char) positive };
            }
    return steps;
}

constexpr auto crossingSteps = makeCrossingSteps();

/** Counts the signal's passages from one side of the dead band to the other, carrying the side. */
int countCrossings (const float* x, int n, float band, bool& positiveSide) noexcept
{
    unsigned positive = positiveSide ? 1u : 0u;
    int crossings = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128 upper = _mm_set1_ps (band), lower = _mm_set1_ps (-band);
#endif
    for (; i + 4 <= n; i += 4)
    {
#if defined(__SSE2__)
        const __m128 v = _mm_loadu_ps (x + i);
        const auto above = (unsigned) _mm_movemask_ps (_mm_cmpgt_ps (v, upper));
        const auto below = (unsigned) _mm_movemask_ps (_mm_cmplt_ps (v, lower));
#else
        const unsigned above = (x[i] > band ? 1u : 0u) | (x[i + 1] > band ? 2u : 0u) | (x[i + 2] > band ? 4u : 0u) | (x[i + 3] > band ? 8u : 0u);
        const unsigned below = (x[i] < -band ? 1u : 0u) | (x[i + 1] < -band ? 2u : 0u) | (x[i + 2] < -band ? 4u : 0u) | (x[i + 3] < -band ? 8u : 0u);
#endif
        const auto step = crossingSteps[positive << 8 | above << 4 | below];
        crossings += step.crossings;
        positive = step.positive;
    }
    for (; i < n; ++i)
    {
        const unsigned next = (x[i] > band ? 1u : 0u) | (positive & (x[i] < -band ? 0u : 1u));
        crossings += (int) (positive ^ next);
        positive = next;
    }
    positiveSide = positive != 0u;
    return crossings;
}

bool isFinite (const BlockSums& s) noexcept
{
    bool finite = std::isfinite (s.split.mono) && std::isfinite (s.split.sub) && std::isfinite (s.split.ultra)
               && std::isfinite (s.split.peak) && std::isfinite (s.side) && std::isfinite (s.allPeak);
    for (float e : s.split.band)
        finite = finite && std::isfinite (e);
    return finite;
}
} // namespace

void BlockAnalysis::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    coefficients = splitCoefficients (sampleRate);

    constexpr double heardRate = 48000.0;
    detectionStages = 0;
    frameRate = sampleRate;
    double delaySeconds = 0.0;
    while (frameRate > 64000.0 && detectionStages < (int) monoPath.halves.size())
    {
        monoPath.halves[(size_t) detectionStages].prepare();
        sidePath.halves[(size_t) detectionStages].prepare();
        ++detectionStages;
        delaySeconds += 30.0 / frameRate; // a kept sample is centred 30 input samples back
        frameRate /= 2.0;
    }
    converting = frameRate != heardRate && frameRate >= 32000.0 && RateConverter::canConvert (frameRate, heardRate);
    if (converting)
    {
        monoPath.converter.prepare (frameRate, heardRate);
        sidePath.converter.prepare (frameRate, heardRate);
        delaySeconds += monoPath.converter.getDelay() / heardRate;
        frameRate = heardRate;
    }
    streamed = detectionStages > 0 || converting;
    streamDelay = streamed ? (int) std::lround (delaySeconds * frameRate) : 0;
    frameLength = analysisFrameLength (frameRate);
    detectionCoefficients = splitCoefficients (frameRate);
    loudRmsRelease = (float) std::pow (10.0, -6.0 / 20.0 * frameLength / frameRate);

    lowPass.fill (0.0f);
    resetDetectionSignal();
    subShare = topShare = 0.0f;
    features = {};
    resetHistory();
    resetDimensions();
}

void BlockAnalysis::resetDetectionSignal() noexcept
{
    monoPath.reset();
    sidePath.reset();
    detectionLowPass.fill (0.0f);
    detectionCrossingPositive = true;
}

void BlockAnalysis::DetectionPath::reset() noexcept
{
    for (auto& half : halves)
        half.reset();
    converter.reset();
}

int BlockAnalysis::DetectionPath::process (const float* input, int numSamples, float* output, int stages, bool convert) noexcept
{
    // Only a path that halves or converts is run. Without a conversion the halves write straight into
    // output (a half-band stage may run in place).
    jassert (stages > 0 || convert);
    float halved[256];
    float* target = convert ? halved : output;
    const float* source = input;
    int n = numSamples;
    for (int stage = 0; stage < stages; ++stage)
    {
        n = halves[(size_t) stage].process (source, n, target);
        source = target;
    }
    return convert ? converter.process (source, n, output) : n;
}

void BlockAnalysis::resetHistory() noexcept
{
    crossingPositive = true;
    previousShares.fill (0.0f);
    previousFrameShares.fill (0.0f);
    recentLoudRms = 0.0f;
    frame = {};
    frameFill = 0;
    numSourceFrames = 0;
    // The next frame starts with what is heard from now on, as at 48 kHz: what the paths still hold
    // from before is dropped.
    streamSkip = streamDelay;
}

const BlockFeatures& BlockAnalysis::analyse (const float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels > 0 && numSamples > 0);
    BlockSums sums;

    numSourceFrames = 0;

    // The channel average goes through a small buffer so the split and the crossing count run on a plain
    // array. A stretch ends at 256 samples or where the source frame in progress is full, whichever
    // comes first.
    constexpr int chunk = 256;
    float mono[chunk];
    for (int start = 0; start < numSamples;)
    {
        const int n = std::min ({ chunk, numSamples - start, streamed ? chunk : frameLength - frameFill });
        if (numChannels == 2)
        {
            const float* left = channels[0] + start;
            const float* right = channels[1] + start;
            for (int i = 0; i < n; ++i)
                mono[i] = (left[i] + right[i]) / 2.0f;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                float sum = 0.0f;
                for (int ch = 0; ch < numChannels; ++ch)
                    sum += channels[ch][start + i];
                mono[i] = sum / (float) numChannels;
            }
        }

        // The frame takes what this stretch added to the block's sums, unless detection hears the
        // signal at another rate.
        float bandBefore[numBands];
        std::copy (std::begin (sums.split.band), std::end (sums.split.band), bandBefore);
        const float monoBefore = sums.split.mono;
        splitMono (mono, n, coefficients.data(), lowPass.data(), sums.split);
        if (! streamed)
        {
            for (int b = 0; b < numBands; ++b)
                frame.band[b] += sums.split.band[b] - bandBefore[b];
            frame.mono += sums.split.mono - monoBefore;
            frame.peak = std::max (frame.peak, largestMagnitude (mono, n));
        }

        // A crossing counts when the signal passes from one side of a dead band of about one 16-bit step
        // to the other, across blocks too: ripple under a step around zero (a resampler's residue,
        // dither) would otherwise count, and more of it the higher the sample rate.
        const int crossings = countCrossings (mono, n, crossingDeadBand, crossingPositive);
        sums.crossings += crossings;

        // Side energy once per stretch, for the block and for the frame.
        float sideSignal[chunk];
        float stretchSide = 0.0f;
        if (numChannels != 1)
        {
            for (int i = 0; i < n; ++i)
            {
                const float side = (channels[0][start + i] - channels[1][start + i]) * 0.5f;
                sideSignal[i] = side;
                stretchSide += side * side;
            }
            sums.side += stretchSide;
        }

        if (streamed)
        {
            float heardMono[400], heardSide[400];
            const int heard = monoPath.process (mono, n, heardMono, detectionStages, converting);
            if (numChannels != 1)
                sidePath.process (sideSignal, n, heardSide, detectionStages, converting);
            hearDetectionSignal (heardMono, numChannels != 1 ? heardSide : nullptr, heard);
            start += n;
            continue;
        }

        frame.crossings += crossings;
        frame.side += stretchSide;
        start += n;
        frameFill += n;
        if (frameFill >= frameLength)
            finishSourceFrame();
    }

    for (int ch = 0; ch < numChannels; ++ch)
        sums.allPeak = std::max (sums.allPeak, largestMagnitude (channels[ch], numSamples));


    bool finite = isFinite (sums);
    for (float y : lowPass)
        finite = finite && std::isfinite (y);
    for (float y : detectionLowPass)
        finite = finite && std::isfinite (y);
    if (! finite)
    {
        // Bad samples read as a silent block: nothing usable, no history, no smoothed share moved.
        lowPass.fill (0.0f);
        resetDetectionSignal();
        const int frames = numSourceFrames;
        resetHistory();
        // The frames this block completed read as silence too.
        numSourceFrames = frames;
        for (int i = 0; i < std::min (frames, maxSourceFrames); ++i)
            sourceFrames[(size_t) i] = {};
        features = {};
        return features;
    }

    const auto n = (float) numSamples;
    const float total = sums.split.mono;
    features.signalRms = std::sqrt (total / n);
    features.signalPeak = sums.split.peak;
    features.allChannelPeak = sums.allPeak;

    auto& source = features.source;
    float bandTotal = 0.0f;
    for (float e : sums.split.band)
        bandTotal += e;
    float flux = 0.0f;
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        source.shares[b] = sums.split.band[b] / (1.0e-9f + bandTotal);
        flux += std::max (0.0f, source.shares[b] - previousShares[b]);
    }
    previousShares = source.shares;
    source.spectralFlux = flux;
    source.crestFactor = features.signalPeak / std::max (features.signalRms, 1.0e-6f);
    source.zeroCrossingRate = (float) ((double) sums.crossings / (double) numSamples * sampleRate / 44100.0);
    source.stereoSideRatio = numChannels != 1 ? std::min (2.0f, std::sqrt (sums.side / (total + 1.0e-9f))) : 0.0f;

    const float a = 1.0f - std::exp (-n / (4.0f * (float) std::max (sampleRate, 1.0)));
    const float rawSub = clamp01 (sums.split.sub / std::max (total, 1.0e-9f));
    const float rawTop = clamp01 (sums.split.ultra / std::max (total, 1.0e-9f));
    subShare += (rawSub - subShare) * a;
    topShare += (rawTop - topShare) * a;
    return features;
}

void BlockAnalysis::hearDetectionSignal (const float* mono, const float* side, int numSamples) noexcept
{
    int i = 0;
    if (streamSkip > 0)
    {
        i = std::min (streamSkip, numSamples);
        streamSkip -= i;
    }
    while (i < numSamples)
    {
        const int n = std::min (numSamples - i, frameLength - frameFill);
        SplitSums heard;
        splitMono (mono + i, n, detectionCoefficients.data(), detectionLowPass.data(), heard);
        for (int b = 0; b < numBands; ++b)
            frame.band[b] += heard.band[b];
        frame.mono += heard.mono;
        frame.peak = std::max (frame.peak, heard.peak);
        frame.crossings += countCrossings (mono + i, n, crossingDeadBand, detectionCrossingPositive);
        if (side != nullptr)
        {
            float energy = 0.0f;
            for (int k = i; k < i + n; ++k)
                energy += side[k] * side[k];
            frame.side += energy;
        }
        i += n;
        frameFill += n;
        if (frameFill >= frameLength)
            finishSourceFrame();
    }
}

void BlockAnalysis::finishSourceFrame() noexcept
{
    const FrameSums sums = frame;
    frame = {};
    frameFill = 0;

    SourceFrame result;
    bool finite = std::isfinite (sums.mono) && std::isfinite (sums.peak) && std::isfinite (sums.side);
    for (float e : sums.band)
        finite = finite && std::isfinite (e);
    if (finite)
    {
        const auto n = (float) frameLength;
        const float rms = std::sqrt (std::max (sums.mono, 0.0f) / n);
        auto& source = result.source;
        float bandTotal = 0.0f;
        for (float e : sums.band)
            bandTotal += std::max (e, 0.0f);
        float flux = 0.0f;
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            source.shares[b] = std::max (sums.band[b], 0.0f) / (1.0e-9f + bandTotal);
            flux += std::max (0.0f, source.shares[b] - previousFrameShares[b]);
        }
        previousFrameShares = source.shares;
        source.spectralFlux = flux;
        source.crestFactor = sums.peak / std::max (rms, 1.0e-6f);
        source.zeroCrossingRate = (float) ((double) sums.crossings / (double) frameLength * frameRate / 44100.0);
        source.stereoSideRatio = std::min (2.0f, std::sqrt (sums.side / (std::max (sums.mono, 0.0f) + 1.0e-9f)));
        result.usable = rms >= 0.006f && sums.peak <= 0.96f;
        recentLoudRms = std::max (rms, recentLoudRms * loudRmsRelease);
        // 0.178: 15 dB under the recent loud level
        source.levelDips = rms < 0.178f * recentLoudRms ? 1.0f : 0.0f;
    }
    else
    {
        previousFrameShares.fill (0.0f);
    }

    if (numSourceFrames < maxSourceFrames)
        sourceFrames[(size_t) numSourceFrames] = result;
    ++numSourceFrames;
}

void BlockAnalysis::trackDimensions (const BandValues& expectedShares, int numSamples) noexcept
{
    if (features.isUsable())
        trackDimensionValues (dimensions, features.source.shares, expectedShares, numSamples, sampleRate);
}

int BlockAnalysis::statusCode() const noexcept
{
    return dimensionStateCode (dimensions, features.signalRms, features.signalPeak);
}
} // namespace solmere::eq
