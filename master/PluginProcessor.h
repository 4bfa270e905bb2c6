#pragma once

#include "core/HostBypass.h"
#include "core/DspMath.h"
#include "core/EqOverrides.h"
#include "core/EqParameterBridge.h"
#include "core/Profiles.h"
#include "core/Realtime.h"
#include "core/TonalEq.h"
#include "master/AutomaticControls.h"
#include "master/CorrectionEngine.h"
#include "master/LearnSession.h"
#include "master/Parameters.h"
#include "master/PublishedMeters.h"
#include "master/ReferenceSession.h"
#include "master/correction/AutomaticTargets.h"
#include "master/dsp/BalanceMeter.h"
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
    The class conducts. The DSP stages live in master/dsp and the tonal core; the state has owners:
    EqOverrides (core) the EQ bookkeeping, AutomaticControls the automatic values and manual flags,
    CorrectionEngine the Learn/Follow/Hold movements, LearnSession and ReferenceSession the two
    captures, PublishedMeters what the audio thread publishes. Its files: PluginProcessor.cpp
    (construction), ProcessBlock.cpp (the block cycle), AudioStages.cpp (the audio path's stages),
    EditorInterface.cpp (what the editor calls), Suggestions.cpp (suggested moves and the report),
    StatePersistence.cpp (the saved state). */
class PellixAudioProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorParameter::Listener
{
public:
    /** The controls that have an automatic value and a manual flag besides their parameter. */
    using AutoControl = solmere::master::AutoControl;
    static constexpr AutoControl autoCompressorGlue = solmere::master::autoCompressorGlue;
    static constexpr AutoControl autoCompressorSpeed = solmere::master::autoCompressorSpeed;
    static constexpr AutoControl autoCompressorMix = solmere::master::autoCompressorMix;
    static constexpr AutoControl autoStereoWidth = solmere::master::autoStereoWidth;
    static constexpr AutoControl autoLimiterDrive = solmere::master::autoLimiterDrive;
    static constexpr AutoControl autoLimiterCeiling = solmere::master::autoLimiterCeiling;
    static constexpr AutoControl autoLowCut = solmere::master::autoLowCut;
    static constexpr AutoControl autoHighCut = solmere::master::autoHighCut;

    PellixAudioProcessor();
    ~PellixAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    // The audio thread's entry points: nothing they reach may allocate or lock (core/Realtime.h).
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) SOLMERE_NONBLOCKING override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) SOLMERE_NONBLOCKING override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) SOLMERE_NONBLOCKING override;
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
    juce::AudioProcessorParameter* getBypassParameter() const override { return solmere::hostBypassParameter (*this, params.bypass); }
    bool supportsDoublePrecisionProcessing() const override { return true; }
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
    float getMomentaryLufs() const { return meters.getMomentaryLufs(); }
    float getShortTermLufs() const { return meters.getShortTermLufs(); }
    float getIntegratedLufs() const { return meters.getIntegratedLufs(); }
    float getCompressorGainReductionDb() const { return meters.getCompressorReductionDb(); }
    float getLimiterGainReductionDb() const { return meters.getLimiterReductionDb(); }
    float getStereoCorrelation() const { return meters.getCorrelation(); }
    float getAnalysisDimensionValue (int index) const;
    float getSmoothedBandAmount (int index) const;
    int getCurrentDimensionState() const { return meters.getDimensionState(); }
    float getMonoRms() const { return meters.getMonoRms(); }
    float getMonoPeak() const { return meters.getMonoPeak(); }
    float getActivity() const { return meters.getActivity(); }
    float getSideToMidRatio() const { return meters.getSideToMidRatio(); }
    float getSubShare() const { return meters.getSubShare(); }
    float getUltraShare() const { return meters.getUltraShare(); }

    /** Asks the audio thread to restart the loudness measurement at its next block. */
    void resetLoudnessMeasurement() { loudnessMeter.requestReset(); }

    /** The loudness meter, for offline tools that collect its 100 ms blocks (audio thread only). */
    const solmere::master::LoudnessMeter& getLoudnessMeter() const noexcept { return loudnessMeter; }

    /** Designs the K-weighting filters for the current sample rate and clears their state. */
    void configureLoudnessFilters() { loudnessMeter.configure (currentSampleRate); }

    /** Designs the seven band sections from their current gain, frequency and Q. */
    void updateEqCoefficients() { eq.updateBandCoefficients(); }

    /** Designs the low-cut and high-cut sections. */
    void updateEdgeFilterCoefficients (float lowCutNormalized, float highCutNormalized) { eq.updateEdgeCoefficients (lowCutNormalized, highCutNormalized); }
    bool isAutoControlManual (AutoControl control) const { return controls.isManual (control); }
    /** Gives one automatic control (a dynamics, width or maximizer knob, or a cut) back to Learn and
        Follow: its manual flag clears and the correction moves it on from where it stands. */
    void allowAutomaticAdjustmentFromEditor (AutoControl control) { controls.resetToParameter (control); }
    float getAutoControlValue (AutoControl control) const { return controls.value (control); }
    /** Sets one automatic control as its editor setter does (setCompressorGlueFromEditor and the others). */
    void setAutoControlFromEditor (AutoControl control, float value) { controls.takeFromEditor (control, value); }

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
    bool isBandHeld (int band) const { return eqOverrides.isHeld (band); }
    bool isBandManual (int band) const { return eqOverrides.isManual (band); }
    float getHeldAmount (int band) const { return eqOverrides.getHeldAmount (band); }
    float getHeldFrequency (int band) const { return eqOverrides.getHeldFrequency (band); }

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
    int getLearnCaptureState() const { return (int) learn.getState(); }
    int getLearnPassageCount() const { return learn.getPassageCount(); }
    float getLearnCaptureProgress() const { return learn.getProgress(); }
    bool hasLearnedProfile() const { return learn.hasProfile(); }
    int getLearnedDynamicsProfile() const { return learn.getDynamicsClass(); }

    /** Fills seven amount and seven frequency targets from the dimensions the correction follows now. */
    void computeOptimizedTargets (float* amounts, float* frequencies) const;
    /** Fills seven amount and seven frequency targets for the given dimension values. */
    void computeOptimizedTargetsForDimensions (const float* dimensions, float* amounts, float* frequencies) const;

    int chooseDynamicsProfile (const std::array<float, 3>& dynamics) const { return solmere::master::chooseDynamicsProfile (dynamics); }
    juce::String dynamicsProfileName (int index) const { return solmere::master::dynamicsProfileName (index); }
    void computeDynamicsTargets (const std::array<float, 3>& dynamics, float* target) const;
    float computeStereoTarget (float sideToMid, float correlation) const { return solmere::master::computeStereoTarget (sideToMid, correlation); }

    //============================================================================== reference, suggestions, report
    void startReferenceCaptureFromEditor() { reference.requestCapture(); }
    void clearReferenceProfileFromEditor() { reference.requestClear(); }
    bool isReferenceCaptureActive() const { return reference.isCapturing(); }
    float getReferenceCaptureProgress() const { return reference.getProgress(); }
    bool hasReferenceProfile() const { return reference.isPresent(); }
    float getReferenceShare (int band) const { return reference.getShare (band); }
    void computeSuggestedMoveFromDimensions();
    void requestApplySuggestedMove();
    void applyPendingMoveIfAny();
    float getSuggestedMoveGainDb() const { return meters.getSuggestedMoveGainDb(); }
    float getSuggestedMoveFrequency() const { return meters.getSuggestedMoveFrequency(); }
    juce::String getMasterReport() const;

    //============================================================================== tonal balance meter
    float getBalanceScore() const { return meters.getBalanceScore(); }
    bool isBalanceScoreAvailable() const { return meters.isBalanceAvailable(); }
    float getBalanceEvidenceProgress() const { return meters.getBalanceProgress(); }
    int getBalanceFocusHint() const { return meters.getBalanceFocusHint(); }

    /** Runs one publication pass of the EQ parameter bridge now (its timer does this every 50 ms). */
    void publishEqAutomation() { if (eqBridge != nullptr) eqBridge->timerCallback(); }

    /** Asks the audio thread to treat the next block as a change of dynamic profile. */
    void requestProfileChange() { profileChangeRequest.store (true); }

    /** The parameters, for hosts, tools and tests that address them directly. */
    const solmere::master::Parameters& getParameterSet() const noexcept { return params; }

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

    /** True when the section's switch is on and its lock off: its automatic values may move. */
    bool isSectionFree (solmere::master::ControlSection section) const;

    /** The optimised amount and frequency targets of a band; false (targets 0.5) when the frame is unusable. */
    bool correctionTargetsForBand (int band, float& amount, float& frequency) const;
    /** The amount a band plays now: its held amount while held, else the EQ's smoothed amount. */
    float currentBandAmount (int band) const noexcept;
    const solmere::MasterProfile& selectedProfile() const noexcept;
    solmere::BandValues expectedShares() const noexcept;
    BlockSettings readBlockSettings() const noexcept;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** The bridge publishes the EQ only while the correction is on and the EQ section free. */
    bool isEqAutomationOn() const noexcept;
    /** What a finished Learn passage freezes if Hold is engaged: the sound playing now. */
    void seedHoldFromCurrentSound() noexcept;

    // The block, step by step (ProcessBlock.cpp).
    void handleDynamicProfileChange() noexcept;
    void measureInput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    bool copyDry (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    /** Walks the block's completed analysis frames: publishes each frame's measurements and runs the
        reference capture, the 1.2 s averages, the Learn capture and the dimension tracking on it.
        Returns the samples of the usable frames among them (what the correction may move by). */
    int analyseFrames (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    void publishAnalysis() noexcept;
    void updateReferenceCapture (const float* bandShares, int numSamples) noexcept;
    void updateLearningCapture (int numSamples) noexcept;
    void trackAnalysisDimensions (int numSamples) noexcept;
    void runCorrection (int usableSamples) noexcept;
    void prepareBands (int numSamples) noexcept;
    void prepareCuts (int numSamples) noexcept;
    void publishGainReductions (float compressorDb, float limiterDb) noexcept;
    void updateLoudnessMeters (const juce::AudioBuffer<float>& buffer) noexcept;
    void updateBalanceMeter (const juce::AudioBuffer<float>& buffer) noexcept;

    // The audio path's stages (AudioStages.cpp).
    void applyOverallGain (juce::AudioBuffer<float>& buffer, int numInputs, float overallGainDb) noexcept;
    void runBypassPath (juce::AudioBuffer<float>& buffer, int numDelayed) noexcept;
    void runEqStage (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept;
    float runCompressor (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept;
    void runStereoWidth (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept;
    float runMaximizer (juce::AudioBuffer<float>& buffer, int numInputs, bool dryValid, const BlockSettings& settings) noexcept;
    bool applyGainMatch (juce::AudioBuffer<float>& buffer, int numInputs, bool gainMatchOn) noexcept;
    void updateOutputMeters (const juce::AudioBuffer<float>& buffer, int numDelayed, const BlockSettings& settings, bool maximizerOutput) noexcept;
    void applyDeltaMonitor (juce::AudioBuffer<float>& buffer, int numInputs) noexcept;

    //==============================================================================
    solmere::master::Parameters params;

    // The state, each part with its owner.
    solmere::EqOverrides eqOverrides;
    solmere::master::AutomaticControls controls { params, eqOverrides };
    solmere::master::PublishedMeters meters;
    solmere::master::CorrectionEngine correction;
    solmere::master::LearnSession learn;
    solmere::master::ReferenceSession reference { solmere::masterProfiles[0].shares };
    std::atomic<bool> dynamicsMeasurementResetRequest { false };

    // A move someone asked the audio thread to apply (Suggestions.cpp).
    std::atomic<bool> pendingMoveRequested { false };
    std::atomic<int> pendingMoveBand { -1 };
    std::atomic<float> pendingMoveGainDb { 0.0f };

    // Signal chain (ProcessBlock.cpp and AudioStages.cpp).
    double currentSampleRate = 44100.0;
    int lookahead = 1;
    solmere::master::LookaheadDelay delayLines;
    juce::AudioBuffer<float> dryBuffer, floatScratch;
    double inputEnergy = 0.0;
    solmere::LinearRamp overallGainRamp { 1.0f }, eqTrimRamp { 1.0f }, gainMatchRamp { 1.0f };
    std::atomic<bool> hostBypass { false };
    std::atomic<bool> profileChangeRequest { false };
    int lastProfileIndex = 0;
    solmere::master::TranslationCheck translationCheck;

    // Stages, in the order the block runs them.
    solmere::master::InputPeakMeter inputMeter;
    solmere::master::BlockAnalysis analysis;
    solmere::TonalEq eq;
    solmere::master::Compressor compressor;
    solmere::master::StereoWidth stereoWidthStage;
    solmere::master::Maximizer maximizer;
    solmere::master::OutputTruePeakMeter outputMeter;
    solmere::master::LoudnessMeter loudnessMeter;
    solmere::master::BalanceMeter balanceMeter;

    // Declared last so it is destroyed first, before anything its callbacks read.
    std::unique_ptr<solmere::EqParameterBridge> eqBridge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellixAudioProcessor)
};
