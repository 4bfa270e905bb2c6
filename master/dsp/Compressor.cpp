#include "master/dsp/Compressor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace solmere
{
namespace
{
constexpr int groupLength = 8;
constexpr float floorDb = -96.0f;

// Nothing real is louder than +60 dBFS; capping the detector there lets it come back within about
// a second after an overflow instead of releasing from hundreds of dB.
constexpr float largestLevel = 1000.0f;

float detectorDb (float linear) noexcept
{
    const float x = linear + 1.0e-9f;
    return x > 0.0f ? std::max (floorDb, 20.0f * std::log10 (x)) : floorDb;
}
} // namespace

void Compressor::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = (float) (newSampleRate > 0.0 ? newSampleRate : 44100.0);
    reset();
}

void Compressor::reset() noexcept
{
    smoothedRms = 0.0f;
    envelopeDb = 0.0f;
    samplesCounted = 0;
    subBlockCounter = 0;
    groupPeak = 0.0f;
    groupSumOfSquares = 0.0f;
    appliedGain = 1.0f;
    gainStep = 0.0f;
}

Compressor::BlockCoefficients Compressor::makeCoefficients (const CompressorSettings& s) const noexcept
{
    jassert (std::isfinite (s.glue) && std::isfinite (s.speed) && std::isfinite (s.mix));
    const float glue = std::clamp (s.glue, 0.0f, 1.0f);
    const float speed = std::clamp (s.speed, 0.0f, 1.0f);

    float ratio = std::min (1.15f + 1.85f * glue, 3.0f);
    if (s.punchLock)
        ratio = std::min (ratio, 2.5f);

    const float minimumAttack = s.punchLock ? 0.018f : 0.007f;
    const float crestDb = s.crestAverageDb;
    const float crestWeight = crestDb < 6.0f ? 1.0f : 1.0f - (std::min (crestDb, 18.0f) - 6.0f) / 12.0f;
    const float transientWeight = std::clamp (8.0f * s.transientAverage, 0.0f, 1.0f);
    const float peakWeight = std::clamp (0.48f - 0.16f * crestWeight + 0.1f * transientWeight, 0.2f, 0.58f);
    const float release = std::clamp (0.44f - 0.335f * speed + 0.075f * crestWeight - 0.055f * transientWeight, 0.085f, 0.52f);
    const float attack = std::max (0.06f - 0.053f * speed, minimumAttack);
    const float crest = s.blockCrest;
    const float punchFactor = crest < 2.2f ? 1.0f : 1.0f - 0.42f * (std::min (crest, 5.0f) - 2.2f) / 2.8f;

    BlockCoefficients k {};
    k.ratioFactor = 1.0f - 1.0f / ratio;
    k.thresholdDb = -10.5f - 12.5f * glue;
    k.peakWeight = peakWeight;
    k.punchFactor = punchFactor;
    k.rmsCoefficient = std::exp (-8.0f / (0.055f * sampleRate));
    k.attackCoefficient = std::exp (-8.0f / (sampleRate * attack));
    k.releaseCoefficient = std::exp (-8.0f / (sampleRate * release));
    k.punchLock = s.punchLock;
    return k;
}

void Compressor::runGainComputer (const BlockCoefficients& k, int numChannels) noexcept
{
    // A group holding NaN or infinity says nothing about the level: the detector and the envelope
    // hold, so one corrupt sample cannot poison them. A finite overflow of the sum still counts.
    const bool corrupt = std::isnan (groupSumOfSquares) || ! std::isfinite (groupPeak);

    if (! corrupt)
    {
        const float meanSquare = groupSumOfSquares / (float) std::max (1, samplesCounted * numChannels);
        const float rms = std::min (std::sqrt (meanSquare), largestLevel);
        smoothedRms = rms + (smoothedRms - rms) * k.rmsCoefficient;

        const float peak = std::min (groupPeak, largestLevel);
        const float level = (1.0f - k.peakWeight) * detectorDb (smoothedRms) + k.peakWeight * detectorDb (peak);
        const float over = level - k.thresholdDb;

        float reduction = 0.0f;
        if (over >= 3.0f)
            reduction = over * k.ratioFactor;
        else if (over > -3.0f)
            reduction = (over + 3.0f) * (over + 3.0f) / 12.0f * k.ratioFactor;

        if (k.punchLock)
            reduction = std::min (k.punchFactor * reduction, 3.5f);

        const float coefficient = reduction > envelopeDb ? k.attackCoefficient : k.releaseCoefficient;
        envelopeDb = reduction + (envelopeDb - reduction) * coefficient;
    }

    const float target = envelopeDb >= 100.0f ? 0.0f : std::pow (10.0f, -envelopeDb / 20.0f);
    gainStep = (target - appliedGain) * 0.125f;

    groupPeak = 0.0f;
    groupSumOfSquares = 0.0f;
    samplesCounted = 0;
    subBlockCounter = 0;
}

float Compressor::process (float* const* channels, int numChannels, int numSamples, const CompressorSettings& settings) noexcept
{
    jassert (channels != nullptr || numChannels <= 0);
    float largestEnvelope = envelopeDb;

    if (numChannels <= 0 || numSamples <= 0)
        return largestEnvelope;

    const auto k = makeCoefficients (settings);
    const float mix = std::clamp (settings.mix, 0.0f, 1.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = channels[ch][i];
            groupSumOfSquares += x * x;
            groupPeak = std::max (groupPeak, std::abs (x)); // a NaN sample leaves the peak alone
        }
        ++samplesCounted;

        if (subBlockCounter < groupLength - 1)
        {
            ++subBlockCounter;
        }
        else
        {
            runGainComputer (k, numChannels);
            largestEnvelope = std::max (largestEnvelope, envelopeDb);
        }

        appliedGain = std::clamp (appliedGain + gainStep, 0.0f, 1.0f);
        const float gain = appliedGain;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& x = channels[ch][i];
            x = x + mix * (gain * x - x);
        }
    }

    return largestEnvelope;
}
} // namespace solmere
