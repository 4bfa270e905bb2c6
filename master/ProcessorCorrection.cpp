// Learn, Follow and Hold: the passage capture, the learned profile, the editor's correction
// commands and the once-per-block engine that moves every automatic value towards its target.
#include "master/PluginProcessor.h"

using namespace solmere;

//============================================================================== shared readers
const MasterProfile& PellixAudioProcessor::selectedProfile() const noexcept
{
    // The profile index is clamped, so an out-of-range source context still selects a valid
    // profile.
    return masterProfiles[(size_t) clampMasterProfile (getSourceContext())];
}

// The last completed analysis frame is usable (inside the frame walk: the frame being handled).
bool PellixAudioProcessor::isBlockUsable() const noexcept
{
    // For example a mono RMS of 0.004 (too quiet) or a peak of 0.98 (too close to clipping) makes
    // the frame unusable; both limits must pass.
    return monoRms.load() >= 0.006f && monoPeak.load() <= 0.96f;
}

float PellixAudioProcessor::currentBandAmount (int band) const noexcept
{
    const auto b = (size_t) band;
    // A held override wins over the EQ's smoothed amount, so this reports what correction is
    // actually driving.
    return eqOverrides.held[b].load() ? eqOverrides.heldAmount[b].load() : smoothedBandAmounts[b].load();
}

bool PellixAudioProcessor::isCorrectionHeld() const
{
    return readParameter (params.correctionHold, false);
}

//============================================================================== editor commands
void PellixAudioProcessor::setCorrectEnabledFromEditor (bool on)
{
    // Turning correction off also clears hold and invalidates the snapshot, so the next hold takes
    // a fresh one.
    if (params.correct != nullptr)
        params.correct->setValueNotifyingHost (on ? 1.0f : 0.0f);
    if (! on)
    {
        if (params.correctionHold != nullptr)
            params.correctionHold->setValueNotifyingHost (0.0f);
        snapshotTaken.store (false);
    }
}

void PellixAudioProcessor::setCorrectionHoldFromEditor (bool on)
{
    if (params.correctionHold != nullptr)
        params.correctionHold->setValueNotifyingHost (on ? 1.0f : 0.0f);
    if (! on)
        snapshotTaken.store (false);
}

void PellixAudioProcessor::setCorrectionModeFromEditor (int mode)
{
    // Any positive mode is stored as 1. Returning to mode 0 also drops hold. Entering mode 1
    // without hold invalidates the snapshot.
    if (params.correctionMode != nullptr)
        params.correctionMode->setValueNotifyingHost (mode > 0 ? 1.0f : 0.0f);
    if (mode <= 0)
    {
        if (params.correctionHold != nullptr)
            params.correctionHold->setValueNotifyingHost (0.0f);
        snapshotTaken.store (false);
    }
    else if (! isCorrectionHeld())
    {
        snapshotTaken.store (false);
    }
}

void PellixAudioProcessor::setSourceContextFromEditor (int index)
{
    if (params.sourceContext != nullptr)
        params.sourceContext->setValueNotifyingHost ((float) clampMasterProfile (index) / (float) (numMasterProfiles - 1));
    // The learned profile is discarded and a change is requested, so the audio thread resets
    // analysis and dimensions on its next block.
    discardLearnedProfile();
    requestProfileChange();
}

void PellixAudioProcessor::discardLearnedProfile() noexcept
{
    // Capture state 0 means no capture has been started and no learned result kept;
    // updateLearningCapture uses 1 while capturing and 3 after a passage is finished.
    learned.present.store (false);
    captureState.store (0);
    passageCount.store (0);
    captureProgress.store (0.0f);
}

void PellixAudioProcessor::beginLearnPassageFromEditor()
{
    // A stale auto-hold request is cleared before the new passage starts, so it cannot be consumed
    // for the wrong passage.
    autoHoldRequest.store (0);
    learnRequest.store (1);
}

bool PellixAudioProcessor::consumeLearnAutoHoldRequestFromEditor()
{
    // The exchange consumes the request, so the editor sees each finished passage only once.
    return autoHoldRequest.exchange (0) != 0;
}

//============================================================================== targets
void PellixAudioProcessor::computeOptimizedTargets (float* amounts, float* frequencies) const
{
    float live[numBands], dimensions[numBands];
    for (int b = 0; b < numBands; ++b)
        live[b] = dimensionValues[(size_t) b].load();
    // Follow mode applies only when the mode parameter exists and reads 1; otherwise the learned
    // dimensions are used without the follow blend.
    const bool follow = params.correctionMode != nullptr && getCorrectionMode() == 1;
    correctionDimensions (live, learned.load(), follow, selectedProfile().followBlend, dimensions);
    computeOptimizedTargetsForDimensions (dimensions, amounts, frequencies);
}

void PellixAudioProcessor::computeOptimizedTargetsForDimensions (const float* dimensions, float* amounts, float* frequencies) const
{
    solmere::computeOptimizedTargetsForDimensions (dimensions, selectedProfile(), amounts, frequencies);
}

void PellixAudioProcessor::computeDynamicsTargets (const std::array<float, 3>& dynamics, float* target) const
{
    DynamicsContext context;
    context.loudnessTargetIndex = readParameter (params.loudnessTarget, 0);
    // The lift is measured against the master's loudness without the lift itself: the published
    // short-term loudness is taken after the maximizer, and comparing it with the target directly
    // would stop the lift halfway to the target.
    const float outputLufs = shortTermLufs.load();
    // For example a short-term reading of -10 LUFS with a 4 dB limiter drive gives -14 LUFS.
    // Readings at or below -70 LUFS are passed on unchanged as silence.
    context.shortTermLufs = outputLufs > -70.0f ? outputLufs - getLimiterDriveDb() : outputLufs;
    context.maximizerReductionDb = limiterFrameReductionDb.load();
    context.truePeakOn = isTruePeakEnabled();
    context.profile = &selectedProfile();
    solmere::computeDynamicsTargets (dynamics, context, target);
}

bool PellixAudioProcessor::correctionTargetsForBand (int band, float& amount, float& frequency) const
{
    // Invalid bands and unusable frames return the neutral 0.5 pair, and the result is false.
    amount = frequency = 0.5f;
    if (! isValidBand (band) || ! isBlockUsable())
        return false;
    float amounts[numBands], frequencies[numBands];
    computeOptimizedTargets (amounts, frequencies);
    amount = amounts[band];
    frequency = frequencies[band];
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
    if (! correctionTargetsForBand (band, amount, frequency))
        return 0.0f;
    // need ignores deviations within 0.02 of neutral and saturates at 0.22; for example a
    // dimension of 0.62 gives (0.12 - 0.02) / 0.2 = 0.5.
    const float need = clamp01 ((std::abs (dimensionValues[(size_t) band].load() - 0.5f) - 0.02f) / 0.2f);
    // The pending movement is scaled so that a 0.18 amount gap or a 0.32 frequency gap counts as
    // full strength; the larger of need and move wins.
    const float move = std::max (std::abs (amount - currentBandAmount (band)) / 0.18f,
                                 std::abs (frequency - getDimensionFrequencyNorm (band)) / 0.32f);
    return clamp01 (std::max (need, move));
}

//============================================================================== Learn capture (audio thread)
void PellixAudioProcessor::resetCorrectionState() noexcept
{
    // Every correction state returns to neutral, but a learned profile that is present survives,
    // together with its capture state and passage count.
    learnStateAmount.fill (0.5f);
    learnStateFrequency.fill (0.5f);
    for (int b = 0; b < numBands; ++b)
    {
        snapshotAmount[(size_t) b].store (0.5f);
        snapshotFrequency[(size_t) b].store (0.5f);
    }
    snapshotTaken.store (false);
    previousCorrect = false;
    previousHold = false;
    previousMode = getCorrectionMode();
    learnRequest.store (0);
    captureProgress.store (0.0f);
    learnCapture.reset();
    if (! learned.present.load())
    {
        captureState.store (0);
        passageCount.store (0);
    }
}

void PellixAudioProcessor::updateLearningCapture (const float* bandShares, float crestDb, float levelDb, float transient,
                                                  float sideToMid, float correlation, int numSamples) noexcept
{
    // The request is consumed once per frame. During a capture it closes the passage if the
    // capture can close; in any other state it starts a new capture.
    if (learnRequest.exchange (0) != 0)
    {
        const int state = captureState.load();
        if (state == 1)
        {
            if (learnCapture.canClose())
                finishLearnPassage();
        }
        else
        {
            // Starting from state 0 or 3 drops the previous learned profile and passage means, so
            // the new passage is learned from scratch.
            if (state == 0 || state == 3)
            {
                passageCount.store (0);
                learned.present.store (false);
                autoHoldRequest.store (0);
                learnCapture.clearPassageMeans();
            }
            learnCapture.begin();
            captureProgress.store (0.0f);
            captureState.store (1);
        }
    }

    // Only usable frames during an active capture feed the passage.
    if (! isBlockUsable() || captureState.load() != 1)
        return;

    PassageValues block;
    std::copy (bandShares, bandShares + numBands, block.shares.begin());
    block.crestDb = crestDb;
    block.rmsDb = levelDb;
    block.transient = transient;
    block.sideToMid = sideToMid;
    block.correlation = correlation;
    // addBlock reports completion once the profile's passage length has been captured, and then
    // the passage finishes right away.
    const bool complete = learnCapture.addBlock (block, monoRms.load(), numSamples, currentSampleRate,
                                                 LearnCapture::passageSeconds (selectedProfile()));
    captureProgress.store (learnCapture.getProgress());
    if (complete)
        finishLearnPassage();
}

void PellixAudioProcessor::finishLearnPassage() noexcept
{
    // If finishing fails, the capture state and any previous results stay as they were.
    if (! learnCapture.finish())
        return;

    passageCount.store (1);
    learned.store (makeLearnedProfile (learnCapture.getPassageMeans(), expectedShares()));
    captureProgress.store (1.0f);
    captureState.store (3);

    // Seed Hold with what is playing now, so engaging it freezes the sound the user just heard.
    for (int b = 0; b < numBands; ++b)
    {
        snapshotAmount[(size_t) b].store (currentBandAmount (b));
        snapshotFrequency[(size_t) b].store (getDimensionFrequencyNorm (b));
    }
    // Controls ordered before the low cut are copied from their current automatic values; the two
    // cuts take their present normalized settings.
    for (int c = 0; c < autoLowCut; ++c)
        autoSnapshot[(size_t) c].store (autoValue[(size_t) c].load());
    autoSnapshot[autoLowCut].store (getLowCutNormalized());
    autoSnapshot[autoHighCut].store (getHighCutNormalized());
    snapshotTaken.store (true);
    // Tells the editor that a passage has finished, so it can engage Hold automatically.
    autoHoldRequest.store (1);
}
