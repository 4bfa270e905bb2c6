/*
 * Measures the programme over fixed-length frames regardless of host block size. Each host block
 * is walked in stretches that fill the frame in progress. The channel average runs through a
 * one-pole band split whose state carries across stretches and blocks, and energy, peak and stereo
 * sums accumulate in `frame`. When a frame fills, finishFrame turns those sums into features and
 * moves the stereo and sub/ultra smoothing, and addMark records where the frame ended in the
 * block. beginBlock must come before nextFrame, and the averages and dimensions move only when the
 * caller runs updateAverages and trackDimensions after each completed frame.
 */
#include "master/dsp/BlockAnalysis.h"

#include "core/BandSplit.h"
#include "core/DimensionState.h"
#include "core/DspMath.h"

#include <cmath>

namespace solmere::master
{
namespace
{
// isUsableFrame thresholds: frames quieter than this RMS, or whose mono peak exceeds 0.96, never
// move the dimension values.
constexpr float usableRms = 0.006f;
constexpr float usablePeak = 0.96f;

// The channel average goes through a small buffer so the split runs on a plain array.
template <typename MonoAt>
SplitSums runSplit (MonoAt monoAt, int numSamples, const std::array<float, BlockAnalysis::numSplitFilters>& a,
                    std::array<float, BlockAnalysis::numSplitFilters>& state) noexcept
{
    SplitSums sums;
    // A stack buffer of 256 samples, so a 470-sample stretch runs as 256 + 214 while the low-pass
    // state carries from chunk to chunk.
    constexpr int chunk = 256;
    float mono[chunk];
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        for (int i = 0; i < n; ++i)
            mono[i] = monoAt (start + i);
        splitMono (mono, n, a.data(), state.data(), sums);
    }
    return sums;
}

float largestMagnitude (const float* data, int numSamples) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
    // Largest magnitude from the extremes: min -0.8 and max 0.5 give 0.8; for an all-positive
    // stretch the negated minimum is negative and the maximum wins.
    return std::max (-range.getStart(), range.getEnd());
}
} // namespace

int BlockAnalysis::frameLengthFor (double rate) noexcept
{
    return analysisFrameLength (rate);
}

void BlockAnalysis::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    // With assertions off, a non-positive rate falls back to 44100 Hz so the frame length and
    // coefficients stay defined.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    frameLength = frameLengthFor (sampleRate);

    coefficients = splitCoefficients (sampleRate);

    lowPass.fill (0.0f);
    previousShares.fill (0.0f);
    features = {};
    frame = {};
    frameFill = 0;
    blockChannels = nullptr;
    blockNumChannels = blockLength = blockPosition = 0;
    numMarks = 0;
    correlation = 1.0f;
    sideToMid = 0.0f;
    subShare = 0.0f;
    ultraShare = 0.0f;
    resetDynamicsAverages();
    resetDimensions();
}

void BlockAnalysis::resetDynamicsAverages() noexcept
{
    crestDbAverage = 10.0f;
    rmsDbAverage = -18.0f;
    transientAverage = 0.08f;
}

void BlockAnalysis::beginBlock (const float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels > 0 && numSamples > 0 && channels != nullptr);
    // An invalid block gets length 0, so the first nextFrame returns false without reading the
    // pointers.
    const bool valid = channels != nullptr && numChannels > 0 && numSamples > 0;
    blockChannels = channels;
    blockNumChannels = valid ? numChannels : 0;
    blockLength = valid ? numSamples : 0;
    blockPosition = 0;
    numMarks = 0;
}

bool BlockAnalysis::nextFrame() noexcept
{
    if (blockPosition >= blockLength)
        return false;

    // One stretch: the rest of the block, or the rest of the frame in progress when that is shorter.
    const int count = std::min (blockLength - blockPosition, frameLength - frameFill);
    // Example: frame length 512, 400 already filled, block of 1000: stretches of 112 (frame done),
    // 512 (frame done) and 376 (left in progress for the next block), so nextFrame returns true,
    // true, then false.
    accumulate (blockPosition, count);
    blockPosition += count;
    frameFill += count;
    if (frameFill < frameLength)
        return false;

    finishFrame();
    addMark();
    return true;
}

int BlockAnalysis::analyse (const float* const* channels, int numChannels, int numSamples) noexcept
{
    beginBlock (channels, numChannels, numSamples);
    int frames = 0;
    while (nextFrame())
        ++frames;
    return frames;
}

void BlockAnalysis::accumulate (int start, int count) noexcept
{
    const int numChannels = blockNumChannels;
    const float* const* channels = blockChannels;

    SplitSums sums;
    // The mono mix depends on the channel count: one channel is used as is, two are averaged, more
    // are averaged in a loop. All three share `lowPass`, so the split continues across stretches.
    if (numChannels == 1)
        sums = runSplit ([c = channels[0] + start] (int i) { return c[i]; }, count, coefficients, lowPass);
    else if (numChannels == 2)
        sums = runSplit ([l = channels[0] + start, r = channels[1] + start] (int i) { return (l[i] + r[i]) / 2.0f; },
                         count, coefficients, lowPass);
    else
        sums = runSplit ([channels, numChannels, start] (int i)
                         {
                             float sum = 0.0f;
                             for (int ch = 0; ch < numChannels; ++ch)
                                 sum += channels[ch][start + i];
                             return sum / (float) numChannels;
                         },
                         count, coefficients, lowPass);

    for (int b = 0; b < numBands; ++b)
        frame.band[b] += sums.band[b];
    frame.mono += sums.mono;
    frame.sub += sums.sub;
    frame.ultra += sums.ultra;
    frame.peak = std::max (frame.peak, sums.peak);

    // allPeak scans every channel, while peak comes from the average, where opposite-polarity
    // channels can cancel.
    for (int ch = 0; ch < numChannels; ++ch)
        frame.allPeak = std::max (frame.allPeak, largestMagnitude (channels[ch] + start, count));

    if (numChannels >= 2)
    {
        const float* left = channels[0] + start;
        const float* right = channels[1] + start;
        float sideEnergy = 0.0f;
        // The correlation sums are kept in double, while the side energy is summed in float.
        double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const float side = (left[i] - right[i]) * 0.5f;
            sideEnergy += side * side;
            sumLL += (double) left[i] * (double) left[i];
            sumRR += (double) right[i] * (double) right[i];
            sumLR += (double) left[i] * (double) right[i];
        }
        frame.side += sideEnergy;
        frame.sumLL += sumLL;
        frame.sumRR += sumRR;
        frame.sumLR += sumLR;
    }
}

void BlockAnalysis::finishFrame() noexcept
{
    // The sums are taken and cleared first, so the next frame starts empty even when this one is
    // rejected.
    const FrameSums sums = frame;
    frame = {};
    frameFill = 0;

    bool finite = std::isfinite (sums.mono) && std::isfinite (sums.sub) && std::isfinite (sums.ultra)
               && std::isfinite (sums.peak) && std::isfinite (sums.allPeak) && std::isfinite (sums.side)
               && std::isfinite (sums.sumLL) && std::isfinite (sums.sumRR) && std::isfinite (sums.sumLR);
    for (auto e : sums.band)
        finite = finite && std::isfinite (e);
    // The filter state is checked too, because a bad sample can leave it non-finite even after the
    // frame's sums.
    for (auto y : lowPass)
        finite = finite && std::isfinite (y);

    if (! finite)
    {
        // Bad samples read as silence and leave no trace in the split or the smoothed values.
        lowPass.fill (0.0f);
        features = {};
        features.finite = false;
        return;
    }

    // A finished frame always holds exactly frameLength samples, so the RMS divides by it.
    const auto n = (float) frameLength;
    features.finite = true;
    features.monoRms = std::sqrt (sums.mono / n);
    features.monoPeak = sums.peak;
    features.allChannelPeak = sums.allPeak;
    // Activity reaches 1 at a mono RMS of about 0.167.
    features.activity = clamp01 (6.0f * features.monoRms);

    // The floor keeps a silent frame from dividing by zero; its sub and ultra shares come out as
    // 0.
    const float energyFloor = std::max (sums.mono, 1.0e-9f);
    features.subShare = std::clamp (sums.sub / energyFloor, 0.0f, 1.0f);
    features.ultraShare = std::clamp (sums.ultra / energyFloor, 0.0f, 1.0f);
    const float slow = blockSmoothing (4.0f, frameLength, sampleRate);
    subShare = subShare + (features.subShare - subShare) * slow;
    ultraShare = ultraShare + (features.ultraShare - ultraShare) * slow;

    // Starting at 1e-9 keeps the shares summing to just under 1, and a silent frame gives all-zero
    // shares.
    float total = 1.0e-9f;
    for (auto e : sums.band)
        total += e;

    float flux = 0.0f;
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        features.shares[b] = sums.band[b] / total;
        // Only rising shares count: a band going from 0.2 to 0.35 adds 0.15, while falling bands
        // add nothing.
        flux += std::max (0.0f, features.shares[b] - previousShares[b]);
    }
    features.transientMeasure = flux;
    previousShares = features.shares;

    if (blockNumChannels == 1)
    {
        features.correlation = 1.0f;
        features.sideToMidRatio = 0.0f;
    }
    else
    {
        // For more than two channels, the side energy comes from channels 0 and 1 only, while mono
        // is the average of all channels; the ratio is capped at 2.
        features.sideToMidRatio = std::min (2.0f, std::sqrt (sums.side / (sums.mono + 1.0e-9f)));
        // The 1e-18 term stops a division by zero: silent stereo gives 0 / 1e-9 = 0, and the clamp
        // keeps rounding within -1..1.
        features.correlation = (float) std::clamp (sums.sumLR / std::sqrt (sums.sumLL * sums.sumRR + 1.0e-18), -1.0, 1.0);
    }
    const float stereo = blockSmoothing (1.0f, frameLength, sampleRate);
    correlation = correlation + (features.correlation - correlation) * stereo;
    sideToMid = sideToMid + (features.sideToMidRatio - sideToMid) * stereo;

    // Example: mono peak 0.5 and RMS 0.125 give a crest of 4, which is about 12.04 dB; crests
    // below 1 count as 0 dB.
    features.crest = features.monoPeak / std::max (features.monoRms, 1.0e-6f);
    features.crestDb = std::max (0.0f, 20.0f * std::log10 (std::max (1.0f, features.crest)));
    features.rmsDb = gainToDb (features.monoRms);
}

void BlockAnalysis::addMark() noexcept
{
    // A block longer than maxFrameMarks frames: its last frames share the last mark, which keeps the newest values.
    const int index = std::min (numMarks, maxFrameMarks - 1);
    marks[(size_t) index] = { blockPosition, features.crest, features.allChannelPeak };
    numMarks = index + 1;
}

void BlockAnalysis::updateAverages (int numSamples) noexcept
{
    // A rejected frame leaves all three averages where they were.
    if (! features.finite)
        return;

    const float a = blockSmoothing (1.2f, numSamples, sampleRate);
    crestDbAverage = crestDbAverage + (features.crestDb - crestDbAverage) * a;
    rmsDbAverage = rmsDbAverage + (features.rmsDb - rmsDbAverage) * a;
    transientAverage = transientAverage + (features.transientMeasure - transientAverage) * a;
}

bool BlockAnalysis::isUsableFrame() const noexcept
{
    return features.monoRms >= usableRms && features.monoPeak <= usablePeak;
}

void BlockAnalysis::trackDimensions (const BandValues& expectedShares, int numSamples) noexcept
{
    if (isUsableFrame())
        trackDimensionValues (dimensions, features.shares, expectedShares, numSamples, sampleRate);
}

int BlockAnalysis::computeStateCode() const noexcept
{
    return dimensionStateCode (dimensions, features.monoRms, features.monoPeak);
}

void BlockAnalysis::onProfileChange() noexcept
{
    previousShares.fill (0.0f);
    resetDimensions();
}

void BlockAnalysis::resetDimensions() noexcept
{
    dimensions.fill (0.5f);
}

float BlockAnalysis::getDimension (int band) const noexcept
{
    // An out-of-range band reads as 0.5, the on-share value, instead of indexing past the array.
    return isValidBand (band) ? dimensions[(size_t) band] : 0.5f;
}
} // namespace solmere::master
