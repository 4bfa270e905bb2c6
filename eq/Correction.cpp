// Learn, Follow and Hold: the engine step, the Learn commands, the targets and what the editor reads
// of them, and the suggested move.
#include "eq/PluginProcessor.h"

#include "core/ParameterReads.h"

using namespace solmere;
using namespace solmere::eq;

//============================================================================== the engine step
void PellixAudioProcessor::updateAutomaticCorrection (int numSamples)
{
    // Gathers every input of one engine step in a single pass, so the step sees one consistent
    // view of the parameters; hold is set only under Follow (mode 1), and the engine ignores it in
    // Learn as well.
    CorrectionInputs in;
    in.correct = isCorrectEnabled();
    in.follow = getCorrectionMode() == 1;
    in.hold = in.follow && isCorrectionHeld();
    in.usable = meters.isSignalUsable();
    in.numSamples = numSamples;
    in.sampleRate = currentSampleRate;
    in.smoothedAmounts = eq.getSmoothedAmounts();
    // The band targets come from the meters' published dimensions, the same values the editor's
    // read-outs below use, so what the engine moves towards and what the editor shows agree.
    computeOptimizedTargets (in.amountTargets.data(), in.frequencyTargets.data());
    const auto limits = eqEdgeLimits (getLearnProfileIndex(), getEffectiveSourceContext());
    // The cut targets follow the four-second sub and top shares, bounded by limits chosen from the
    // Learn profile and the effective source context.
    in.lowCutTarget = eqLowCutTarget (analysis.getSubShare(), limits);
    in.highCutTarget = eqHighCutTarget (analysis.getTopShare(), limits);
    correction.step (in, eqOverrides);
}

//============================================================================== Learn commands
void PellixAudioProcessor::beginLearnPassageFromEditor() { correction.passage().request(); }
bool PellixAudioProcessor::consumeLearnAutoHoldRequestFromEditor() { return correction.passage().takeAutoHoldRequest(); }

void PellixAudioProcessor::completeLearnPassageAsHoldFromEditor()
{
    correction.passage().reset (1.0f);
    // The cuts as they play now, before "correct" is switched on below.
    const float lowCut = getLowCutNormalized(), highCut = getHighCutNormalized();

    // Each parameter pointer may be null, so each switch is guarded; going through the host makes
    // the change visible to automation and to the next engine step.
    if (params.correct != nullptr)
        params.correct->setValueNotifyingHost (1.0f);
    // Mode index 1 is Follow, as updateAutomaticCorrection reads it; convertTo0to1 maps that index
    // into the parameter's normalized range.
    if (params.correctionMode != nullptr)
        params.correctionMode->setValueNotifyingHost (params.correctionMode->convertTo0to1 (1.0f));
    if (params.correctionHold != nullptr)
        params.correctionHold->setValueNotifyingHost (1.0f);

    // After the switches: a block that ran in between may have started a Hold of its own, and this
    // snapshot, of the same values, is the one that stays.
    correction.holdLearnedState (eqOverrides, lowCut, highCut);
}

//============================================================================== targets and read-outs
BandValues PellixAudioProcessor::publishedDimensions() const noexcept
{
    BandValues dimensions {};
    for (int b = 0; b < numBands; ++b)
        dimensions[(size_t) b] = meters.getDimension (b);
    return dimensions;
}

void PellixAudioProcessor::computeOptimizedTargets (float* amountTargets, float* frequencyTargets) const
{
    const auto dimensions = publishedDimensions();
    computeEqTargets (dimensions.data(), getLearningSourceProfile(), learnGoalRow (getLearnProfileIndex()), amountTargets,
                      frequencyTargets);
}

bool PellixAudioProcessor::correctionTargetsForBand (int band, float& amount, float& frequency) const
{
    // Both outputs start at 0.5, so callers that ignore the return value, like the two getters
    // below, still read a centred value for an invalid band or an unusable signal.
    amount = frequency = 0.5f;
    if (! isValidBand (band) || ! meters.isSignalUsable())
        return false;
    BandValues amounts {}, frequencies {};
    // Every band's targets are recomputed on each call and only the asked band is kept.
    computeOptimizedTargets (amounts.data(), frequencies.data());
    amount = amounts[(size_t) band];
    frequency = frequencies[(size_t) band];
    return true;
}

float PellixAudioProcessor::getCorrectionTargetAmountForBand (int band) const
{
    float amount, frequency;
    correctionTargetsForBand (band, amount, frequency);
    return amount;
}

float PellixAudioProcessor::getCorrectionTargetFrequencyNormForBand (int band) const
{
    float amount, frequency;
    correctionTargetsForBand (band, amount, frequency);
    return frequency;
}

float PellixAudioProcessor::getCorrectionStrengthForBand (int band) const
{
    float amount, frequency;
    // An invalid band or an unusable signal reads as zero strength.
    if (! correctionTargetsForBand (band, amount, frequency))
        return 0.0f;
    return correctionStrength (meters.getDimension (band), amount, frequency, currentBandAmount (band), getDimensionFrequencyNorm (band));
}

float PellixAudioProcessor::getBalanceScore() const
{
    // An unusable signal scores 0 without computing any targets.
    if (! meters.isSignalUsable())
        return 0.0f;
    BandValues amounts {}, frequencies {};
    computeOptimizedTargets (amounts.data(), frequencies.data());
    std::array<BandBalance, numBands> balance {};
    for (int b = 0; b < numBands; ++b)
    {
        const auto bi = (size_t) b;
        // Each band contributes its dimension, its two targets and what it plays now; the signal
        // RMS is passed alongside all bands.
        balance[bi] = { meters.getDimension (b), amounts[bi], frequencies[bi], currentBandAmount (b), getDimensionFrequencyNorm (b) };
    }
    return eqBalanceScore (balance.data(), meters.getSignalRms());
}

//============================================================================== suggested move
void PellixAudioProcessor::computeSuggestedMoveFromDimensions()
{
    const auto dimensions = publishedDimensions();
    // -1 publishes that no band is suggested while the signal is unusable.
    meters.publishSuggestedBand (meters.isSignalUsable() ? eqSuggestedBand (dimensions.data()) : -1);
}

void PellixAudioProcessor::requestApplySuggestedMove()
{
    // Refreshes the published suggestion first, then applies nothing unless the signal is usable.
    computeSuggestedMoveFromDimensions();
    if (! meters.isSignalUsable())
        return;

    const auto dimensions = publishedDimensions();
    const auto& profile = getLearningSourceProfile();
    const auto& goal = learnGoalRow (getLearnProfileIndex());
    for (int b = 0; b < numBands; ++b)
    {
        const auto bi = (size_t) b;
        // Without the automatic limits: the user asked for the whole move.
        const float amount = clamp01 (0.5f + eqCorrectionDb (dimensions[bi], profile, b) / 18.0f);
        const float frequency = eqFrequencyTarget (dimensions[bi], goal, b, 0.0f, 0.22f);
        // Holds the new values in the overrides, then posts a jump of the meters' smoothed amount
        // to the same value.
        eqOverrides.hold (b, amount, frequency);
        meters.postSmoothedAmountJump (b, amount);
        // The bridge hears these as outside changes: the moved bands become the user's.
        if (auto* p = params.bandAmount[bi])
            p->setValueNotifyingHost (amount);
        if (auto* p = params.bandFrequency[bi])
            p->setValueNotifyingHost (frequency);
    }
}
