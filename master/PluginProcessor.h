#pragma once

#include "core/DspMath.h"
#include "core/EqParameterBridge.h"
#include "core/EqOverrides.h"
#include "core/Profiles.h"
#include "master/AutoControls.h"
#include "master/MasterParameters.h"
#include "master/correction/AutomaticTargets.h"
#include "master/correction/ReferenceCapture.h"
#include "master/dsp/BalanceMeter.h"
#include "master/correction/SharedLearnedProfile.h"
#include "core/TonalEq.h"
#include "master/dsp/BlockAnalysis.h"
#include "master/dsp/Compressor.h"
#include "master/dsp/LookaheadDelay.h"
#include "master/dsp/LoudnessMeter.h"
#include "master/dsp/Maximizer.h"
#include "master/dsp/PeakMeters.h"
#include "master/dsp/StereoWidth.h"
#include "master/dsp/TranslationCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Solmere Master's audio processor: the mastering chain, its meters and its automatic correction.
    The class conducts; each stage lives in master/dsp and the tonal core. */
class PellixAudioProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorParameter::Listener
{
public:
    /** The controls that have an automatic value and a manual flag besides their parameter. */
    enum AutoControl
    {
        autoCompressorGlue,
        autoCompressorSpeed,
        autoCompressorMix,
        autoStereoWidth,
        autoLimiterDrive,
        autoLimiterCeiling,
        autoLowCut,
        autoHighCut,
        numAutoControls
    };

    PellixAudioProcessor();
    ~PellixAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    const juce::String getName() const override { return "Mastering Processor"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    juce::AudioProcessorParameter* getBypassParameter() const override { return params.bypass; }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //============================================================================== band model lookups
    juce::String bandNameForIndex (int index) const;
    juce::String bandRangeForIndex (int index) const;
    juce::String getSourceContextName (int index) const;
    float expectedShareForBand (int band) const;
    juce::String getCurrentDimensionText() const;
    juce::String getCurrentDescriptorText() const;
    juce::String getCurrentSuggestionText() const;
    juce::String getSuggestedMoveBandName() const;
    juce::String getSuggestedMoveRangeLabel() const;

    //============================================================================== getters
    bool isEqSectionEnabled() const;
    bool isCompressorSectionEnabled() const;
    bool isStereoSectionEnabled() const;
    bool isMaximizerSectionEnabled() const;
    bool isEqSectionLocked() const;
    bool isCompressorSectionLocked() const;
    bool isStereoSectionLocked() const;
    bool isMaximizerSectionLocked() const;
    bool isCorrectEnabled() const;
    int getCorrectionMode() const;
    int getSourceContext() const;
    int getEffectiveSourceContext() const { return getSourceContext(); }
    float getSourceContextConfidence() const { return 1.0f; }
    float getOverallGainDb() const;
    float getCompressorGlue() const;
    float getCompressorSpeed() const;
    float getCompressorMix() const;
    float getStereoWidth() const;
    float getLimiterDriveDb() const;
    float getLimiterCeilingDb() const;
    float getLowCutNormalized() const;
    float getHighCutNormalized() const;
    float getLowCutHz() const;
    float getHighCutHz() const;
    bool isGainMatchEnabled() const;
    bool isTruePeakEnabled() const;
    bool isDeltaEnabled() const;
    bool isPunchLockEnabled() const;
    int getOversamplingChoice() const;
    int getLoudnessTargetChoice() const;
    int getTranslationMode() const;
    float getInputPeakDb (int channel) const;
    float getOutputTruePeakDb (int channel) const;
    float getMomentaryLufs() const { return momentaryLufs.load(); }
    float getShortTermLufs() const { return shortTermLufs.load(); }
    float getIntegratedLufs() const { return integratedLufs.load(); }
    float getCompressorGainReductionDb() const { return compressorReductionDb.load(); }
    float getLimiterGainReductionDb() const { return limiterReductionDb.load(); }
    float getStereoCorrelation() const { return stereoCorrelation.load(); }
    float getAnalysisDimensionValue (int index) const;
    float getSmoothedBandAmount (int index) const;
    int getCurrentDimensionState() const { return currentDimensionState.load(); }
    float getMonoRms() const { return monoRms.load(); }
    float getMonoPeak() const { return monoPeak.load(); }
    float getActivity() const { return activity.load(); }
    float getSideToMidRatio() const { return sideToMidRatio.load(); }
    float getSubShare() const { return subShare.load(); }
    float getUltraShare() const { return ultraShare.load(); }

    /** Asks the audio thread to restart the loudness measurement at its next block. */
    void resetLoudnessMeasurement() { loudnessMeter.requestReset(); }

    /** The loudness meter, for offline tools that collect its 100 ms blocks (audio thread only). */
    const solmere::LoudnessMeter& getLoudnessMeter() const noexcept { return loudnessMeter; }

    /** Designs the K-weighting filters for the current sample rate and clears their state. */
    void configureLoudnessFilters() { loudnessMeter.configure (currentSampleRate); }

    /** Designs the seven band sections from their current gain, frequency and Q. */
    void updateEqCoefficients() { eq.updateBandCoefficients(); }

    /** Designs the low-cut and high-cut sections. */
    void updateEdgeFilterCoefficients (float lowCutNormalized, float highCutNormalized) { eq.updateEdgeCoefficients (lowCutNormalized, highCutNormalized); }
    bool isAutoControlManual (AutoControl control) const { return autoManual[(size_t) control].load(); }
    float getAutoControlValue (AutoControl control) const { return autoValue[(size_t) control].load(); }

    //============================================================================== editor setters
    void setOverallGainDbFromEditor (float dB);
    void setCompressorGlueFromEditor (float value);
    void setCompressorSpeedFromEditor (float value);
    void setCompressorMixFromEditor (float value);
    void setStereoWidthFromEditor (float width);
    void setLimiterDriveDbFromEditor (float dB);
    void setLimiterCeilingDbFromEditor (float dB);
    void setLowCutNormalizedFromEditor (float value);
    void setHighCutNormalizedFromEditor (float value);
    void setEqSectionEnabledFromEditor (bool enabled);
    void setCompressorSectionEnabledFromEditor (bool enabled);
    void setStereoSectionEnabledFromEditor (bool enabled);
    void setMaximizerSectionEnabledFromEditor (bool enabled);
    void setEqSectionLockedFromEditor (bool locked);
    void setCompressorSectionLockedFromEditor (bool locked);
    void setStereoSectionLockedFromEditor (bool locked);
    void setMaximizerSectionLockedFromEditor (bool locked);
    void setGainMatchEnabledFromEditor (bool enabled);
    void setTruePeakEnabledFromEditor (bool enabled);
    void setDeltaEnabledFromEditor (bool enabled);
    void setPunchLockEnabledFromEditor (bool enabled);
    void setOversamplingFromEditor (int choice);
    void setLoudnessTargetFromEditor (int choice);
    void setTranslationModeFromEditor (int mode);

    //============================================================================== EQ overrides
    void setDimensionAmountFromEditor (int band, float value);
    void setDimensionFrequencyFromEditor (int band, float value);
    void allowEqAutomaticAdjustmentFromEditor (int index);
    void clearManualOverrides();
    void clearManualOverridesForEnabledSections();
    float getDimensionFrequencyNorm (int band) const;
    bool isBandHeld (int band) const { return solmere::isValidBand (band) && eqOverrides.held[(size_t) band].load(); }
    bool isBandManual (int band) const { return solmere::isValidBand (band) && eqOverrides.manual[(size_t) band].load(); }
    float getHeldAmount (int band) const { return solmere::isValidBand (band) ? eqOverrides.heldAmount[(size_t) band].load() : 0.5f; }
    float getHeldFrequency (int band) const { return solmere::isValidBand (band) ? eqOverrides.heldFrequency[(size_t) band].load() : 0.5f; }

    float getCorrectionTargetAmountForBand (int band) const;
    float getCorrectionTargetFrequencyNormForBand (int band) const;
    float getCorrectionStrengthForBand (int band) const;

    //============================================================================== Learn, Follow and Hold
    void setCorrectEnabledFromEditor (bool on);
    void setCorrectionHoldFromEditor (bool on);
    void setCorrectionModeFromEditor (int mode);
    bool isCorrectionHeld() const;
    void setSourceContextFromEditor (int index);
    void beginLearnPassageFromEditor();
    bool consumeLearnAutoHoldRequestFromEditor();
    int getLearnCaptureState() const { return captureState.load(); }
    int getLearnPassageCount() const { return passageCount.load(); }
    float getLearnCaptureProgress() const { return captureProgress.load(); }
    bool hasLearnedProfile() const { return learned.present.load(); }
    int getLearnedDynamicsProfile() const { return learned.dynamicsClass.load(); }

    /** Fills seven amount and seven frequency targets from the dimensions the correction follows now. */
    void computeOptimizedTargets (float* amounts, float* frequencies) const;
    /** Fills seven amount and seven frequency targets for the given dimension values. */
    void computeOptimizedTargetsForDimensions (const float* dimensions, float* amounts, float* frequencies) const;

    int chooseDynamicsProfile (const std::array<float, 3>& dynamics) const { return solmere::chooseDynamicsProfile (dynamics); }
    juce::String dynamicsProfileName (int index) const { return solmere::dynamicsProfileName (index); }
    void computeDynamicsTargets (const std::array<float, 3>& dynamics, float* target) const;
    float computeStereoTarget (float sideToMid, float correlation) const { return solmere::computeStereoTarget (sideToMid, correlation); }

    //============================================================================== reference, suggestions, report
    void startReferenceCaptureFromEditor() { referenceCommand.store (1); }
    void clearReferenceProfileFromEditor() { referenceCommand.store (2); }
    bool isReferenceCaptureActive() const { return referenceCaptureActive.load(); }
    float getReferenceCaptureProgress() const { return referenceCaptureProgress.load(); }
    bool hasReferenceProfile() const { return referencePresent.load(); }
    float getReferenceShare (int band) const { return referenceShares[(size_t) solmere::clampBand (band)].load(); }
    void computeSuggestedMoveFromDimensions();
    void requestApplySuggestedMove();
    void applyPendingMoveIfAny();
    float getSuggestedMoveGainDb() const { return suggestedMoveGainDb.load(); }
    float getSuggestedMoveFrequency() const { return suggestedMoveFrequency.load(); }
    juce::String getMasterReport() const;

    //============================================================================== tonal balance meter
    float getBalanceScore() const { return balanceScore.load(); }
    bool isBalanceScoreAvailable() const { return balanceAvailable.load(); }
    float getBalanceEvidenceProgress() const { return balanceProgress.load(); }
    int getBalanceFocusHint() const { return balanceFocusHint.load(); }

    /** Runs one publication pass of the EQ parameter bridge now (its timer does this every 50 ms). */
    void publishEqAutomation() { if (eqBridge != nullptr) eqBridge->timerCallback(); }

    /** Asks the audio thread to treat the next block as a change of dynamic profile. */
    void requestProfileChange() { profileChangeRequest.store (true); }

    /** The parameters, for hosts, tools and tests that address them directly. */
    const solmere::MasterParameters& getParameterSet() const noexcept { return params; }

private:
    /** Everything the chain reads from parameters, read once at the start of a block. */
    struct BlockSettings
    {
        bool bypassed = false;
        bool eqOn = true, compressorOn = true, stereoOn = true, maximizerOn = true;
        bool correctOn = false;
        float overallGainDb = 0.0f;
        bool gainMatchOn = false, deltaOn = false, punchLockOn = true;
        int translationMode = 0;
        int oversampling = 4; // the maximizer's and the output meter's detection factor
    };

    static_assert (numAutoControls == solmere::numAutoControlRows, "one table row per automatic control");

    /** The row of an automatic control in the control table. */
    static const solmere::AutoControlRow& autoRow (AutoControl control) noexcept { return solmere::autoControlRows[control]; }

    /** The host parameter behind an automatic control. */
    const juce::AudioParameterFloat* autoControlParameter (AutoControl control) const noexcept { return params.*(autoRow (control).parameter); }

    /** True when the section's switch is on and its lock off: its automatic values may move. */
    bool isSectionFree (solmere::ControlSection section) const;

    /** The optimised amount and frequency targets of a band; false (targets 0.5) when the block is unusable. */
    bool correctionTargetsForBand (int band, float& amount, float& frequency) const;

    /** A band's effective amount and frequency: the held values while held, otherwise the parameters. */
    float effectiveBandAmount (int band) const noexcept;
    float effectiveBandFrequency (int band) const noexcept;

    BlockSettings readBlockSettings() const noexcept;
    float effectiveAutoValue (AutoControl control) const noexcept;
    void setAutoControlFromEditor (AutoControl control, float value);
    static void setBoolFromEditor (juce::AudioParameterBool* parameter, bool value);
    static void setChoiceFromEditor (juce::AudioParameterChoice* parameter, int index);
    solmere::BandValues expectedShares() const noexcept;

    void parameterValueChanged (int parameterIndex, float newValue) override;

    // The EQ parameter bridge's view of the sixteen EQ slots.
    bool isEqSlotAutomatic (int slot) const noexcept;
    float eqSlotAutomaticValue (int slot) const noexcept;
    void onEqSlotManualChange (int slot, float value) noexcept;
    void resetAutoControlToParameter (AutoControl control);
    void parameterGestureChanged (int, bool) override {}

    // The block, step by step.
    void handleDynamicProfileChange() noexcept;
    void measureInput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    void applyOverallGain (juce::AudioBuffer<float>& buffer, int numInputs, float overallGainDb) noexcept;
    bool copyDry (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    void runBypassPath (juce::AudioBuffer<float>& buffer, int numDelayed) noexcept;
    /** Walks the block's completed analysis frames: publishes each frame's measurements and runs the
        reference capture, the 1.2 s averages, the Learn capture and the dimension tracking on it.
        Returns the samples of the usable frames among them (what the correction may move by). */
    int analyseFrames (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    void publishAnalysis() noexcept;
    void trackAnalysisDimensions (int numSamples) noexcept;
    void prepareBands (int numSamples) noexcept;
    void prepareCuts (int numSamples) noexcept;
    void updateDimensionState() noexcept;
    void runEqStage (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept;
    float runCompressor (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept;
    void runStereoWidth (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept;
    float runMaximizer (juce::AudioBuffer<float>& buffer, int numInputs, bool dryValid, const BlockSettings& settings) noexcept;
    void updateOutputMeters (const juce::AudioBuffer<float>& buffer, int numDelayed, const BlockSettings& settings) noexcept;
    void updateLoudnessMeters (const juce::AudioBuffer<float>& buffer) noexcept;
    void updateBalanceMeter (const juce::AudioBuffer<float>& buffer) noexcept;
    void updateReferenceCapture (const float* bandShares, int numSamples) noexcept;
    void prepareReferenceAndBalance (double sampleRate) noexcept;

    // Learn, Follow and Hold (audio thread).
    void updateLearningCapture (const float* bandShares, float crestDb, float levelDb, float transient, float sideToMid,
                                float correlation, int numSamples) noexcept;
    void finishLearnPassage() noexcept;
    void discardLearnedProfile() noexcept;
    void resetCorrectionState() noexcept;
    void updateAutomaticCorrection (int numSamples) noexcept;
    void moveBands (const float* amountTargets, const float* frequencyTargets, bool follow, bool hold, bool restart, int numSamples) noexcept;
    void moveCuts (bool follow, bool hold, bool restart, int numSamples) noexcept;
    void moveDynamics (bool follow, bool hold, bool restart, bool compressorFree, bool maximizerFree, int numSamples) noexcept;
    void moveStereoWidth (bool follow, bool hold, bool restart, int numSamples) noexcept;
    float currentBandAmount (int band) const noexcept;
    bool isBlockUsable() const noexcept;
    const solmere::MasterProfile& selectedProfile() const noexcept;
    void applyGainMatch (juce::AudioBuffer<float>& buffer, int numInputs, bool gainMatchOn) noexcept;
    void publishGainReductions (float compressorDb, float limiterDb) noexcept;
    void applyDeltaMonitor (juce::AudioBuffer<float>& buffer, int numInputs) noexcept;

    //==============================================================================
    solmere::MasterParameters params;

    std::array<std::atomic<float>, numAutoControls> autoValue;
    std::array<std::atomic<bool>, numAutoControls> autoManual;
    solmere::EqOverrides eqOverrides;

    // A user edit makes a band's smoothed amount jump; the audio thread owns it, so the jump is posted.
    std::array<std::atomic<float>, solmere::numBands> pendingSmoothedAmount;

    // Hold snapshots: the values Hold freezes, per band and per automatic control.
    std::array<std::atomic<float>, solmere::numBands> snapshotAmount, snapshotFrequency;
    std::array<std::atomic<float>, numAutoControls> autoSnapshot;
    std::atomic<bool> snapshotTaken { false };
    std::atomic<bool> dynamicsMeasurementResetRequest { false };

    // Learn capture and the learned profile.
    std::atomic<int> learnRequest { 0 }, captureState { 0 }, passageCount { 0 }, autoHoldRequest { 0 };
    std::atomic<float> captureProgress { 0.0f };
    solmere::LearnCapture learnCapture;
    solmere::SharedLearnedProfile learned;

    // Correction bookkeeping of the audio thread.
    std::array<float, solmere::numBands> learnStateAmount {}, learnStateFrequency {};
    bool previousCorrect = false, previousHold = false;
    int previousMode = 0;

    // Reference shares replace the profile's shares while a reference profile is held.
    std::array<std::atomic<float>, solmere::numBands> referenceShares;
    std::atomic<bool> referencePresent { false };
    std::atomic<int> referenceCommand { 0 };
    std::atomic<bool> referenceCaptureActive { false };
    std::atomic<float> referenceCaptureProgress { 0.0f };
    solmere::ReferenceCapture referenceCapture;

    // The suggested move of this block, and a move someone asked the audio thread to apply.
    std::atomic<float> suggestedMoveGainDb { 0.0f }, suggestedMoveFrequency { 0.5f };
    std::atomic<bool> pendingMoveRequested { false };
    std::atomic<int> pendingMoveBand { -1 };
    std::atomic<float> pendingMoveGainDb { 0.0f };

    // The tonal balance of the output.
    solmere::MasterBalanceMeter balanceMeter;
    std::atomic<float> balanceScore { 0.0f }, balanceProgress { 0.0f };
    std::atomic<bool> balanceAvailable { false };
    std::atomic<int> balanceFocusHint { 0 };

    // Published for the editor.
    std::array<std::atomic<float>, 2> inputPeakDb, outputTruePeakDb;
    std::atomic<float> momentaryLufs { -100.0f }, shortTermLufs { -100.0f }, integratedLufs { -100.0f };
    std::atomic<float> compressorReductionDb { 0.0f }, limiterReductionDb { 0.0f };
    // The limiter's reduction per fixed frame, as the automatic lift reads it: unlike the block's
    // largest reduction it does not depend on the host's block length.
    std::atomic<float> limiterFrameReductionDb { 0.0f };
    std::atomic<float> stereoCorrelation { 1.0f };
    std::array<std::atomic<float>, solmere::numBands> dimensionValues, smoothedBandAmounts;
    std::atomic<int> currentDimensionState { 0 };
    std::atomic<float> monoRms { 0.0f }, monoPeak { 0.0f }, activity { 0.0f }, sideToMidRatio { 0.0f };
    std::atomic<float> subShare { 0.0f }, ultraShare { 0.0f };
    std::atomic<int> suggestedMoveBand { -1 };

    // Signal chain.
    double currentSampleRate = 44100.0;
    int lookahead = 1;
    solmere::LookaheadDelay delayLines;
    juce::AudioBuffer<float> dryBuffer, floatScratch;
    double inputEnergy = 0.0;
    solmere::LinearRamp overallGainRamp, eqTrimRamp, gainMatchRamp;
    std::atomic<bool> hostBypass { false };
    std::atomic<bool> profileChangeRequest { false };
    int lastProfileIndex = 0;
    solmere::TranslationCheck translationCheck;

    // Stages, in the order the block runs them.
    solmere::InputPeakMeter inputMeter;
    solmere::BlockAnalysis analysis;
    solmere::TonalEq eq;
    solmere::Compressor compressor;
    solmere::StereoWidth stereoWidthStage;
    solmere::Maximizer maximizer;
    solmere::OutputTruePeakMeter outputMeter;
    solmere::LoudnessMeter loudnessMeter;

    // Declared last so it is destroyed first, before anything its callbacks read.
    std::unique_ptr<solmere::EqParameterBridge> eqBridge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellixAudioProcessor)
};
