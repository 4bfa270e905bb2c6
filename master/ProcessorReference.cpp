// Reference capture, suggested moves, the tonal balance meter and the master report.
#include "master/PluginProcessor.h"

#include "master/correction/MasterReport.h"

using namespace solmere;

//============================================================================== lifecycle
void PellixAudioProcessor::prepareReferenceAndBalance (double sampleRate) noexcept
{
    // The meter's score, progress, availability and hint all start from zero or false.
    balanceMeter.prepare (sampleRate);
    balanceScore.store (0.0f);
    balanceProgress.store (0.0f);
    balanceAvailable.store (false);
    balanceFocusHint.store (0);

    // A reference that is present stays present; a capture in progress does not survive.
    referenceCommand.store (0);
    referenceCaptureActive.store (false);
    referenceCaptureProgress.store (0.0f);
    // Only the capture in progress is reset; referencePresent and referenceShares stay as they
    // were.
    referenceCapture.reset();
}

//============================================================================== reference capture (audio thread)
void PellixAudioProcessor::updateReferenceCapture (const float* bandShares, int numSamples) noexcept
{
    // exchange(0) takes each command once: 1 starts a capture, 2 clears it and restores the
    // selected profile's shares as the expected ones.
    const int command = referenceCommand.exchange (0);
    if (command == 1)
    {
        referenceCapture.start();
    }
    else if (command == 2)
    {
        referenceCapture.clear();
        referencePresent.store (false);
        const auto& shares = selectedProfile().shares;
        for (int b = 0; b < numBands; ++b)
            referenceShares[(size_t) b].store (shares[(size_t) b]);
    }

    // Only usable blocks feed the capture; bandShares must hold at least numBands values.
    if (referenceCapture.isActive() && isBlockUsable())
    {
        BandValues shares {};
        std::copy (bandShares, bandShares + numBands, shares.begin());
        // Once addBlock returns true, the learned shares replace the expected ones and the
        // reference counts as present.
        if (referenceCapture.addBlock (shares, monoRms.load(), numSamples, currentSampleRate))
        {
            for (int b = 0; b < numBands; ++b)
                referenceShares[(size_t) b].store (referenceCapture.getShares()[(size_t) b]);
            referencePresent.store (true);
            // The learned profile was measured against the old expected shares; the dimensions restart.
            discardLearnedProfile();
            analysis.resetDimensions();
            for (auto& v : dimensionValues)
                v.store (0.5f);
        }
    }

    // Activity and progress are published on every call, whatever the command.
    referenceCaptureActive.store (referenceCapture.isActive());
    referenceCaptureProgress.store (referenceCapture.getProgress());
}

//============================================================================== suggested moves
void PellixAudioProcessor::computeSuggestedMoveFromDimensions()
{
    // The atomics are copied into a plain array so the suggestion works from one snapshot.
    float dimensions[numBands];
    for (int b = 0; b < numBands; ++b)
        dimensions[b] = dimensionValues[(size_t) b].load();
    const auto move = computeSuggestedMove (dimensions, selectedProfile(), isBlockUsable());
    suggestedMoveBand.store (move.band);
    suggestedMoveGainDb.store (move.gainDb);
    suggestedMoveFrequency.store (move.frequency);
}

void PellixAudioProcessor::requestApplySuggestedMove()
{
    computeSuggestedMoveFromDimensions();
    if (isBlockUsable())
    {
        float dimensions[numBands];
        for (int b = 0; b < numBands; ++b)
            dimensions[b] = dimensionValues[(size_t) b].load();

        for (int b = 0; b < numBands; ++b)
        {
            const auto bi = (size_t) b;
            const auto move = computeSuggestedMoveForBand (dimensions, selectedProfile(), b);
            // Gain maps onto the amount as 0.5 plus gain over 18 dB: +4.5 dB gives 0.75, and -12
            // dB gives about -0.17, clamped to 0.
            const float amount = clamp01 (0.5f + move.gainDb / 18.0f);
            eqOverrides.heldAmount[bi].store (amount);
            eqOverrides.heldFrequency[bi].store (move.frequency);
            eqOverrides.held[bi].store (true);
            pendingSmoothedAmount[bi].store (amount);
            // The bridge hears these as outside changes: every band ends up manual.
            if (auto* p = params.bandAmount[bi])
                p->setValueNotifyingHost (amount);
            if (auto* p = params.bandFrequency[bi])
                p->setValueNotifyingHost (move.frequency);
        }
    }
    // Any pending single-band move is dropped whether or not a usable block let the bands be set.
    pendingMoveBand.store (-1);
    pendingMoveGainDb.store (0.0f);
    pendingMoveRequested.store (false);
}

void PellixAudioProcessor::applyPendingMoveIfAny()
{
    // exchange(false) consumes the request, so one request applies at most once.
    if (! pendingMoveRequested.exchange (false))
        return;
    const int band = pendingMoveBand.exchange (-1);
    const float gainDb = pendingMoveGainDb.exchange (0.0f);
    // A bad band or a zero gain leaves everything unchanged, but the request is still consumed.
    if (! isValidBand (band) || gainDb == 0.0f)
        return;

    const auto b = (size_t) band;
    // The gain is added to the band's current amount: 0.5 plus 3 dB gives about 0.667.
    const float amount = clamp01 (gainDb / 18.0f + currentBandAmount (band));
    eqOverrides.heldAmount[b].store (amount);
    eqOverrides.held[b].store (true);
    // The EQ's smoothed amount is set directly, so the move takes effect without a glide and
    // without a host parameter change.
    eq.setSmoothedAmount (band, amount);
    smoothedBandAmounts[b].store (amount);
}

//============================================================================== tonal balance meter (audio thread)
void PellixAudioProcessor::updateBalanceMeter (const juce::AudioBuffer<float>& buffer) noexcept
{
    // The expected shares follow the reference when one is present, otherwise the selected
    // profile.
    std::array<double, numBands> expected {};
    for (int b = 0; b < numBands; ++b)
        expected[(size_t) b] = (double) expectedShareForBand (b);

    // Only the first two channels are measured, and never more than the input bus has; an absent
    // channel gets a null pointer.
    const int channels = std::min (buffer.getNumChannels(), getTotalNumInputChannels());
    const float* pointers[2] { channels > 0 ? buffer.getReadPointer (0) : nullptr, channels > 1 ? buffer.getReadPointer (1) : nullptr };
    const auto result = balanceMeter.process (pointers, channels, buffer.getNumSamples(), expected);

    balanceScore.store (result.score);
    balanceProgress.store (result.evidenceProgress);
    balanceFocusHint.store (MasterBalanceMeter::focusHint (result));
    balanceAvailable.store (result.available);
}

//============================================================================== report
juce::String PellixAudioProcessor::getMasterReport() const
{
    MasterReportValues v;
    v.passageCount = passageCount.load();
    v.learnedPresent = learned.present.load();
    v.referencePresent = referencePresent.load();
    v.profileIndex = clampMasterProfile (getSourceContext());
    for (int b = 0; b < numBands; ++b)
        v.amounts[(size_t) b] = currentBandAmount (b);
    v.integratedLufs = integratedLufs.load();
    v.shortTermLufs = shortTermLufs.load();
    v.outputTruePeakDb = { outputTruePeakDb[0].load(), outputTruePeakDb[1].load() };
    v.dynamicsClass = learned.dynamicsClass.load();
    v.compressorReductionDb = compressorReductionDb.load();
    v.maximizerReductionDb = limiterReductionDb.load();
    v.punchLock = isPunchLockEnabled();
    // The translation mode is clamped to 0..3 before reporting.
    v.translationMode = juce::jlimit (0, 3, getTranslationMode());
    return formatMasterReport (v);
}
