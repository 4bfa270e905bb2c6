#pragma once

#include "core/BandModel.h"
#include "master/correction/AutomaticTargets.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace solmere::master
{
/** Everything the audio thread publishes for the editor and the automatic correction: meters,
    analysis figures, dimension values, the EQ's smoothed band amounts, the suggested move and the
    tonal balance. Each value is one atomic and this class its only writer. The message thread posts
    one thing back: a jump of a band's smoothed amount after a user edit, which the audio thread takes. */
class PublishedMeters
{
public:
    PublishedMeters() noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            inputPeak[(size_t) ch].store (-100.0f);
            outputTruePeak[(size_t) ch].store (-100.0f);
        }
        resetDimensions();
        for (int b = 0; b < numBands; ++b)
        {
            smoothedAmount[(size_t) b].store (0.5f);
            pendingJump[(size_t) b].store (-1.0f);
        }
    }

    //============================================================================== levels
    float getInputPeakDb (int channel) const noexcept { return inputPeak[channel < 1 ? 0 : 1].load(); }
    float getOutputTruePeakDb (int channel) const noexcept { return outputTruePeak[channel < 1 ? 0 : 1].load(); }
    float getMomentaryLufs() const noexcept { return momentary.load(); }
    float getShortTermLufs() const noexcept { return shortTerm.load(); }
    float getIntegratedLufs() const noexcept { return integrated.load(); }
    float getCompressorReductionDb() const noexcept { return compressorReduction.load(); }
    float getLimiterReductionDb() const noexcept { return limiterReduction.load(); }
    /** The limiter's reduction per fixed frame, as the automatic lift reads it: unlike the block's
        largest reduction it does not depend on the host's block length. */
    float getLimiterFrameReductionDb() const noexcept { return limiterFrameReduction.load(); }

    void publishInputPeaks (float left, float right) noexcept { inputPeak[0].store (left); inputPeak[1].store (right); }
    void publishOutputTruePeaks (float left, float right) noexcept { outputTruePeak[0].store (left); outputTruePeak[1].store (right); }
    void publishLoudness (float momentaryLufs, float shortTermLufs, float integratedLufs) noexcept
    {
        momentary.store (momentaryLufs);
        shortTerm.store (shortTermLufs);
        integrated.store (integratedLufs);
    }
    void publishGainReductions (float compressorDb, float limiterDb, float limiterFrameDb) noexcept
    {
        compressorReduction.store (compressorDb);
        limiterReduction.store (limiterDb);
        limiterFrameReduction.store (limiterFrameDb);
    }

    //============================================================================== analysis of the latest frame
    struct Frame
    {
        float monoRms = 0.0f, monoPeak = 0.0f, activity = 0.0f;
        float correlation = 1.0f, sideToMid = 0.0f, subShare = 0.0f, ultraShare = 0.0f;
    };

    float getMonoRms() const noexcept { return monoRms.load(); }
    float getMonoPeak() const noexcept { return monoPeak.load(); }
    float getActivity() const noexcept { return activity.load(); }
    float getCorrelation() const noexcept { return correlation.load(); }
    float getSideToMidRatio() const noexcept { return sideToMid.load(); }
    float getSubShare() const noexcept { return subShare.load(); }
    float getUltraShare() const noexcept { return ultraShare.load(); }

    /** Mono RMS at least 0.006 and mono peak at most 0.96: learning, capture and correction act on it. */
    bool isFrameUsable() const noexcept { return monoRms.load() >= 0.006f && monoPeak.load() <= 0.96f; }

    void publishFrame (const Frame& f) noexcept
    {
        monoRms.store (f.monoRms);
        monoPeak.store (f.monoPeak);
        activity.store (f.activity);
        correlation.store (f.correlation);
        sideToMid.store (f.sideToMid);
        subShare.store (f.subShare);
        ultraShare.store (f.ultraShare);
    }
    /** prepareToPlay: a fully correlated image with no side content until measured. */
    void resetStereoImage() noexcept
    {
        correlation.store (1.0f);
        sideToMid.store (0.0f);
    }

    //============================================================================== dimensions and bands
    float getDimension (int band) const noexcept { return dimensions[(size_t) band].load(); }
    void publishDimension (int band, float value) noexcept { dimensions[(size_t) band].store (value); }
    /** Every dimension back to 0.5 (they restart against new expected shares). */
    void resetDimensions() noexcept
    {
        for (auto& v : dimensions)
            v.store (0.5f);
    }
    int getDimensionState() const noexcept { return dimensionState.load(); }
    void publishDimensionState (int code) noexcept { dimensionState.store (code); }

    float getSmoothedAmount (int band) const noexcept { return smoothedAmount[(size_t) band].load(); }
    void publishSmoothedAmount (int band, float value) noexcept { smoothedAmount[(size_t) band].store (value); }
    /** A user edit or restore moves a band's smoothed amount at once: published now, applied by the audio thread. */
    void postSmoothedAmountJump (int band, float value) noexcept
    {
        pendingJump[(size_t) band].store (value);
        smoothedAmount[(size_t) band].store (value);
    }
    /** The posted jump of a band, or a negative value. */
    float takeSmoothedAmountJump (int band) noexcept { return pendingJump[(size_t) band].exchange (-1.0f); }

    //============================================================================== suggested move
    int getSuggestedMoveBand() const noexcept { return suggestedBand.load(); }
    float getSuggestedMoveGainDb() const noexcept { return suggestedGainDb.load(); }
    float getSuggestedMoveFrequency() const noexcept { return suggestedFrequency.load(); }
    void publishSuggestedMove (const SuggestedMove& move) noexcept
    {
        suggestedBand.store (move.band);
        suggestedGainDb.store (move.gainDb);
        suggestedFrequency.store (move.frequency);
    }

    //============================================================================== tonal balance
    float getBalanceScore() const noexcept { return balanceScore.load(); }
    float getBalanceProgress() const noexcept { return balanceProgress.load(); }
    bool isBalanceAvailable() const noexcept { return balanceAvailable.load(); }
    int getBalanceFocusHint() const noexcept { return balanceFocusHint.load(); }
    void publishBalance (float score, float progress, int focusHint, bool available) noexcept
    {
        balanceScore.store (score);
        balanceProgress.store (progress);
        balanceFocusHint.store (focusHint);
        balanceAvailable.store (available);
    }
    /** The meter restarts: availability, progress and hint clear; the score keeps its last value unless asked. */
    void resetBalance (bool clearScore) noexcept
    {
        if (clearScore)
            balanceScore.store (0.0f);
        balanceProgress.store (0.0f);
        balanceAvailable.store (false);
        balanceFocusHint.store (0);
    }

private:
    std::array<std::atomic<float>, 2> inputPeak, outputTruePeak;
    std::atomic<float> momentary { -100.0f }, shortTerm { -100.0f }, integrated { -100.0f };
    std::atomic<float> compressorReduction { 0.0f }, limiterReduction { 0.0f }, limiterFrameReduction { 0.0f };
    std::atomic<float> monoRms { 0.0f }, monoPeak { 0.0f }, activity { 0.0f };
    std::atomic<float> correlation { 1.0f }, sideToMid { 0.0f }, subShare { 0.0f }, ultraShare { 0.0f };
    std::array<std::atomic<float>, numBands> dimensions, smoothedAmount, pendingJump;
    std::atomic<int> dimensionState { 0 };
    std::atomic<int> suggestedBand { -1 };
    std::atomic<float> suggestedGainDb { 0.0f }, suggestedFrequency { 0.5f };
    std::atomic<float> balanceScore { 0.0f }, balanceProgress { 0.0f };
    std::atomic<bool> balanceAvailable { false };
    std::atomic<int> balanceFocusHint { 0 };
};
} // namespace solmere::master
