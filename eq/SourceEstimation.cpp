#include "eq/SourceEstimation.h"

#include <algorithm>
#include <cmath>

namespace solmere
{
namespace
{
constexpr int numFeatures = numBands + 4;
constexpr int numClasses = 5;

// Feature order: the seven shares in band order, crest, flux, zero-crossing rate, side ratio.
constexpr std::array<float, numFeatures> featureScales { 0.15f, 0.1f, 0.1f, 0.07f, 0.05f, 0.11f, 0.09f, 1.2f, 0.085f, 0.07f, 0.45f };

// Class order, which also breaks ties: Bass, Guitar, Drums, Vocals, Mix.
constexpr std::array<int, numClasses> classContexts { contextBass, contextGuitar, contextDrums, contextVocals, contextMix };
constexpr std::array<std::array<float, numFeatures>, numClasses> classCentres { {
    { 0.5f, 0.11f, 0.04f, 0.008f, 0.002f, 0.31f, 0.03f, 2.1f, 0.105f, 0.008f, 0.05f },
    { 0.07f, 0.22f, 0.23f, 0.13f, 0.03f, 0.12f, 0.2f, 2.8f, 0.12f, 0.052f, 0.08f },
    { 0.24f, 0.11f, 0.11f, 0.13f, 0.1f, 0.2f, 0.11f, 3.0f, 0.145f, 0.16f, 0.6f },
    { 0.03f, 0.2f, 0.26f, 0.13f, 0.03f, 0.06f, 0.29f, 2.9f, 0.05f, 0.055f, 0.35f },
    { 0.36f, 0.18f, 0.12f, 0.05f, 0.025f, 0.165f, 0.1f, 2.7f, 0.09f, 0.05f, 0.65f },
} };

// The confidence floor a strong best class (score at least 0.65) gets.
constexpr std::array<float, numClasses> strongFloor { 0.72f, 0.6f, 0.68f, 0.6f, 0.6f };

std::array<float, numFeatures> asArray (const SourceFeatures& f) noexcept
{
    const auto& s = f.shares;
    return { s[0], s[1], s[2], s[3], s[4], s[5], s[6], f.crestFactor, f.spectralFlux, f.zeroCrossingRate, f.stereoSideRatio };
}

bool isValid (const SourceFeatures& f) noexcept
{
    float sum = 0.0f;
    for (float share : f.shares)
    {
        if (! std::isfinite (share) || share < 0.0f || share > 1.0f)
            return false;
        sum += share;
    }
    if (std::abs (sum - 1.0f) > 0.05f)
        return false;
    for (float v : { f.crestFactor, f.spectralFlux, f.zeroCrossingRate, f.stereoSideRatio })
        if (! std::isfinite (v) || v < 0.0f)
            return false;
    return true;
}

bool isPlausible (int context, const SourceFeatures& f) noexcept
{
    const auto& s = f.shares;
    const float lows = s[weight] + s[punch];
    const float highs = s[presence] + s[air];
    const float mids = s[clarity] + s[definition];
    switch (context)
    {
        case contextBass: return f.zeroCrossingRate <= 0.022f && lows >= 0.62f && highs <= 0.04f;
        case contextGuitar: return s[weight] < 0.2f && mids >= 0.3f && mids <= 0.58f && f.stereoSideRatio < 0.55f && highs >= 0.07f;
        case contextDrums: return f.zeroCrossingRate >= 0.075f || s[air] >= 0.065f;
        case contextVocals: return s[weight] < 0.12f && f.spectralFlux < 0.08f && mids > 0.42f;
        case contextMix:
            return lows >= 0.42f && lows <= 0.62f && mids >= 0.16f && mids <= 0.34f && f.stereoSideRatio > 0.25f
                && f.zeroCrossingRate >= 0.025f && f.spectralFlux < 0.105f;
        default: return false;
    }
}

} // namespace

SourceEstimate estimateSource (const SourceFeatures& features) noexcept
{
    if (! isValid (features))
        return {};

    const auto x = asArray (features);
    double best = -1.0, second = -1.0;
    int bestClass = 0;
    for (int c = 0; c < numClasses; ++c)
    {
        double distance = 0.0;
        for (int k = 0; k < numFeatures; ++k)
        {
            const double z = ((double) x[(size_t) k] - (double) classCentres[(size_t) c][(size_t) k]) / (double) featureScales[(size_t) k];
            distance += z * z;
        }
        const double score = std::exp (-0.5 * distance / 1.5);
        if (score > best)
        {
            second = best;
            best = score;
            bestClass = c;
        }
        else if (score > second)
        {
            second = score;
        }
    }

    SourceEstimate estimate;
    estimate.context = classContexts[(size_t) bestClass];
    if (! isPlausible (estimate.context, features))
        return estimate;

    const double margin = (best - std::max (second, 0.0)) / std::max (best, 0.001);
    const double ramp = std::clamp ((best - 0.3) / 0.65, 0.0, 1.0);
    double confidence = std::clamp (3.2 * margin * ramp, 0.0, 1.0);
    if (best >= 0.65)
        confidence = std::max (confidence, (double) strongFloor[(size_t) bestClass]);
    estimate.confidence = (float) confidence;
    return estimate;
}

//==============================================================================
void SourceEstimation::restart (int selectedContext, int learnGoal, int startingContext) noexcept
{
    const bool automatic = selectedContext == contextAuto;
    const int start = clampSourceContext (startingContext) == contextAuto ? contextGeneral : clampSourceContext (startingContext);
    detectedContext.store (automatic ? start : clampSourceContext (selectedContext));
    detectedConfidence.store (automatic ? 0.0f : 1.0f);
    averages = {};
    analysedSeconds = 0.0;
    candidate = contextGeneral;
    candidateSeconds = 0.0;
    lowConfidenceSeconds = 0.0;
    lastSelectedContext = selectedContext;
    lastLearnGoal = learnGoal;
}

bool SourceEstimation::takeRestartNeed (int selectedContext, int learnGoal) noexcept
{
    const bool requested = restartRequested.exchange (false);
    takenStart = requested ? requestedStart.exchange (contextGeneral) : contextGeneral;
    return requested || selectedContext != lastSelectedContext || learnGoal != lastLearnGoal;
}

bool SourceEstimation::update (int selectedContext, const SourceFeatures& block, bool usable, int numSamples, double sampleRate) noexcept
{
    if (selectedContext != contextAuto)
    {
        detectedContext.store (clampSourceContext (selectedContext));
        detectedConfidence.store (1.0f);
        return false;
    }

    // Quiet or clipping blocks say nothing about the source, and no timer runs through them.
    if (! usable)
        return false;

    const double dt = (double) std::max (numSamples, 1) / std::max (sampleRate, 1.0);
    average (block, dt);

    if (analysedSeconds < decisionStartSeconds)
    {
        detectedConfidence.store (0.0f);
        return false;
    }
    return decide (dt);
}

void SourceEstimation::average (const SourceFeatures& block, double dt) noexcept
{
    if (analysedSeconds <= 0.0)
    {
        // The first block has no previous shares, so its flux says nothing.
        averages = block;
        averages.spectralFlux = 0.0f;
    }
    else
    {
        const auto a = (float) (1.0 - std::exp (-0.25 * dt));
        for (int b = 0; b < numBands; ++b)
            averages.shares[(size_t) b] += (block.shares[(size_t) b] - averages.shares[(size_t) b]) * a;
        averages.crestFactor += (block.crestFactor - averages.crestFactor) * a;
        averages.spectralFlux += (block.spectralFlux - averages.spectralFlux) * a;
        averages.zeroCrossingRate += (block.zeroCrossingRate - averages.zeroCrossingRate) * a;
        averages.stereoSideRatio += (block.stereoSideRatio - averages.stereoSideRatio) * a;
    }
    analysedSeconds += dt;
}

bool SourceEstimation::decide (double dt) noexcept
{
    const auto estimate = estimateSource (averages);
    const double ramp = std::clamp ((analysedSeconds - decisionStartSeconds) / confidenceRampSeconds, 0.0, 1.0);
    const auto confidence = (float) (ramp * (double) estimate.confidence);
    detectedConfidence.store (confidence);

    if (estimate.context == candidate && confidence >= 0.5f)
    {
        candidateSeconds += dt;
    }
    else
    {
        candidate = estimate.context;
        candidateSeconds = confidence >= 0.5f ? dt : 0.0;
    }

    bool changed = false;
    int detected = detectedContext.load();
    if (detected != candidate)
    {
        // Leaving General is easier than leaving a source already adopted.
        const bool fromGeneral = detected == contextGeneral;
        const float neededConfidence = fromGeneral ? 0.62f : 0.74f;
        const double neededSeconds = fromGeneral ? 1.5 : 3.0;
        if (confidence >= neededConfidence && candidateSeconds >= neededSeconds)
        {
            detected = candidate;
            detectedContext.store (detected);
            lowConfidenceSeconds = 0.0;
            changed = true;
        }
    }

    lowConfidenceSeconds = confidence < 0.42f ? lowConfidenceSeconds + dt : 0.0;

    if (detected != contextGeneral && lowConfidenceSeconds >= fallbackSeconds)
    {
        detectedContext.store (contextGeneral);
        candidate = contextGeneral;
        candidateSeconds = 0.0;
        changed = true;
    }
    return changed;
}
} // namespace solmere
