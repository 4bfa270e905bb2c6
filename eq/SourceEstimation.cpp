#include "eq/SourceEstimation.h"

#include <algorithm>
#include <cmath>

namespace solmere::eq
{
namespace
{
constexpr int numFeatures = numBands + 4;
constexpr int numClasses = 5;

// Measured on real recordings (scripts/source_corpus.py, scripts/calibrate_sources.py): each centre is
// the median over the calibration half of a kind's averaged features (its shares rescaled to sum to 1),
// each scale 3.9 times the spread of a recording's features around its kind's mean (pooled over the
// five kinds, widened by 1.3 so distorted and clean guitars both sit within reach of one centre).
// Feature order: the seven shares in band order, crest, flux, zero-crossing rate, side ratio. The share
// of level dips is not part of the distance: it only says which kinds are plausible.
constexpr std::array<float, numFeatures> featureScales { 0.637f, 0.174f, 0.338f, 0.153f, 0.291f, 0.138f, 0.139f, 1.25f, 0.091f, 0.312f, 1.29f };

// Class order, which also breaks ties: Bass, Guitar, Drums, Vocals, Mix.
constexpr std::array<int, numClasses> classContexts { contextBass, contextGuitar, contextDrums, contextVocals, contextMix };
constexpr std::array<std::array<float, numFeatures>, numClasses> classCentres { {
    { 0.553f, 0.149f, 0.0903f, 0.00646f, 0.00172f, 0.188f, 0.0114f, 2.13f, 0.0485f, 0.0131f, 0.0f },
    { 0.161f, 0.193f, 0.316f, 0.0735f, 0.0233f, 0.12f, 0.113f, 2.95f, 0.0507f, 0.0406f, 0.0f },
    { 0.524f, 0.084f, 0.0928f, 0.0647f, 0.099f, 0.104f, 0.0308f, 2.5f, 0.107f, 0.109f, 0.117f },
    { 0.278f, 0.161f, 0.271f, 0.0704f, 0.0411f, 0.103f, 0.0754f, 2.55f, 0.0551f, 0.0449f, 0.0f },
    { 0.392f, 0.173f, 0.225f, 0.0286f, 0.0145f, 0.127f, 0.0385f, 2.44f, 0.0916f, 0.0464f, 0.636f },
} };

// The confidence floor a strong best class (score at least 0.65) gets: enough to be adopted, since
// the plausibility checks below already keep the wrong kinds out.
constexpr std::array<float, numClasses> strongFloor { 0.7f, 0.7f, 0.7f, 0.7f, 0.7f };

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
        // A bass is low, dark and hardly crosses zero; a stereo spread that wide is a mix, and a low part
        // that keeps falling silent is a kit.
        case contextBass:
            return f.zeroCrossingRate <= 0.03f && lows >= 0.45f && highs <= 0.08f && f.stereoSideRatio < 0.3f && f.levelDips < 0.35f;
        // A guitar sustains: a part that keeps falling silent is speech or a kit.
        case contextGuitar:
            return s[weight] < 0.3f && mids >= 0.25f && mids <= 0.65f && f.stereoSideRatio < 0.3f && highs >= 0.02f && f.levelDips < 0.2f;
        // Drums move and fall back between hits, and leave the midrange to others: a steady spectrum, a
        // level that never drops or a full midrange (speech, even under hiss) is not a kit. A kit is
        // bright and changes fast, or (an electronic or hand-drum kit without cymbals) falls silent
        // for much of the time; a voice over room rumble is neither.
        case contextDrums:
            return f.spectralFlux >= 0.06f && f.levelDips >= 0.15f && mids < 0.25f
                && (((f.zeroCrossingRate >= 0.065f || s[air] >= 0.045f) && f.spectralFlux >= 0.095f) || f.levelDips >= 0.35f);
        // A voice pauses between words and phrases and carries consonants (presence and air, and the
        // zero crossings of their hiss, though not the constant wash of cymbals); room rumble may fill
        // its lows, and a room recorded in stereo may spread it, though not as wide as a mix.
        case contextVocals:
            return s[weight] < 0.75f && lows < 0.85f && mids > 0.1f && f.spectralFlux < 0.1f && f.stereoSideRatio < 0.75f
                && f.levelDips >= 0.08f && highs >= 0.05f && f.zeroCrossingRate >= 0.03f && f.zeroCrossingRate <= 0.2f;
        // A mix is spread in stereo; a mono one (old game music, a mono bounce) still sounds its bass
        // and its upper harmonics at once, at a level that never drops away.
        case contextMix:
            return lows >= 0.15f && lows <= 0.95f && mids >= 0.02f && mids <= 0.6f && f.spectralFlux < 0.2f
                && (f.stereoSideRatio > 0.16f
                    || (f.stereoSideRatio < 0.01f && f.levelDips < 0.06f && f.zeroCrossingRate >= 0.04f && lows >= 0.5f && highs >= 0.03f));
        default: return false;
    }
}

} // namespace

SourceEstimate estimateSource (const SourceFeatures& features) noexcept
{
    if (! isValid (features))
        return {};

    const auto x = asArray (features);
    std::array<double, numClasses> scores {};
    int nearest = 0;
    for (int c = 0; c < numClasses; ++c)
    {
        double distance = 0.0;
        for (int k = 0; k < numFeatures; ++k)
        {
            const double z = ((double) x[(size_t) k] - (double) classCentres[(size_t) c][(size_t) k]) / (double) featureScales[(size_t) k];
            distance += z * z;
        }
        scores[(size_t) c] = std::exp (-0.5 * distance / 1.5);
        if (scores[(size_t) c] > scores[(size_t) nearest])
            nearest = c;
    }

    // Only the kinds the source can plausibly be compete: a voice that sits nearer the guitar's centre
    // than its own is still a voice when it pauses like one and a guitar cannot.
    double best = -1.0, second = -1.0;
    int bestClass = -1;
    for (int c = 0; c < numClasses; ++c)
    {
        if (! isPlausible (classContexts[(size_t) c], features))
            continue;
        const double score = scores[(size_t) c];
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
    if (bestClass < 0)
    {
        estimate.context = classContexts[(size_t) nearest];
        return estimate;
    }
    estimate.context = classContexts[(size_t) bestClass];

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
        averages.levelDips += (block.levelDips - averages.levelDips) * a;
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
} // namespace solmere::eq
