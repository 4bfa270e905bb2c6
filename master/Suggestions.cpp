// Suggested moves and the master report.
#include "master/PluginProcessor.h"

#include "master/correction/MasterReport.h"

using namespace solmere;
using namespace solmere::master;

//============================================================================== suggested moves
void PellixAudioProcessor::computeSuggestedMoveFromDimensions()
{
    float dimensions[numBands];
    for (int b = 0; b < numBands; ++b)
        dimensions[b] = meters.getDimension (b);
    // Published even on an unusable frame, where computeSuggestedMove yields band -1.
    meters.publishSuggestedMove (computeSuggestedMove (dimensions, selectedProfile(), meters.isFrameUsable()));
}

void PellixAudioProcessor::requestApplySuggestedMove()
{
    computeSuggestedMoveFromDimensions();
    // A frame that is not usable applies nothing, but the pending single-band move is still
    // dropped below.
    if (meters.isFrameUsable())
    {
        float dimensions[numBands];
        for (int b = 0; b < numBands; ++b)
            dimensions[b] = meters.getDimension (b);

        for (int b = 0; b < numBands; ++b)
        {
            const auto bi = (size_t) b;
            const auto move = computeSuggestedMoveForBand (dimensions, selectedProfile(), b);
            // Amount 0.5 is 0 dB and each 18 dB is a full unit, so a +3 dB move gives 0.5 + 3/18 ≈
            // 0.667; the clamp keeps the result in 0..1.
            const float amount = clamp01 (0.5f + move.gainDb / 18.0f);
            eqOverrides.restoreHeldValues (b, amount, move.frequency, true);
            meters.postSmoothedAmountJump (b, amount);
            // The bridge hears these as outside changes: every band ends up manual.
            if (auto* p = params.bandAmount[bi])
                p->setValueNotifyingHost (amount);
            if (auto* p = params.bandFrequency[bi])
                p->setValueNotifyingHost (move.frequency);
        }
    }
    // Any queued single-band move is discarded so it cannot land on top of the bands just set.
    pendingMoveBand.store (-1);
    pendingMoveGainDb.store (0.0f);
    pendingMoveRequested.store (false);
}

void PellixAudioProcessor::applyPendingMoveIfAny()
{
    // Exchanging the flag consumes the request, so each posted move is applied at most once.
    if (! pendingMoveRequested.exchange (false))
        return;
    const int band = pendingMoveBand.exchange (-1);
    const float gainDb = pendingMoveGainDb.exchange (0.0f);
    // The band and gain were already reset by the exchanges, so a rejected move is dropped rather
    // than retried.
    if (! isValidBand (band) || gainDb == 0.0f)
        return;

    // Relative to the band's current amount: at 0.5, a -4.5 dB move gives 0.5 - 0.25 = 0.25.
    const float amount = clamp01 (gainDb / 18.0f + currentBandAmount (band));
    // The held override, the EQ and the meters get the same amount, so the sound and the display
    // agree.
    eqOverrides.holdAmount (band, amount);
    eq.setSmoothedAmount (band, amount);
    meters.publishSmoothedAmount (band, amount);
}

//============================================================================== report
juce::String PellixAudioProcessor::getMasterReport() const
{
    MasterReportValues v;
    v.passageCount = learn.getPassageCount();
    v.learnedPresent = learn.hasProfile();
    v.referencePresent = reference.isPresent();
    v.profileIndex = clampMasterProfile (getSourceContext());
    for (int b = 0; b < numBands; ++b)
        v.amounts[(size_t) b] = currentBandAmount (b);
    v.integratedLufs = meters.getIntegratedLufs();
    v.shortTermLufs = meters.getShortTermLufs();
    v.outputTruePeakDb = { meters.getOutputTruePeakDb (0), meters.getOutputTruePeakDb (1) };
    v.dynamicsClass = learn.getDynamicsClass();
    v.compressorReductionDb = meters.getCompressorReductionDb();
    v.maximizerReductionDb = meters.getLimiterReductionDb();
    v.punchLock = isPunchLockEnabled();
    v.translationMode = juce::jlimit (0, 3, getTranslationMode());
    return formatMasterReport (v);
}
