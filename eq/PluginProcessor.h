#pragma once

#include "core/HostBypass.h"
#include "core/DspMath.h"
#include "core/EqOverrides.h"
#include "core/EqParameterBridge.h"
#include "core/Profiles.h"
#include "core/Realtime.h"
#include "core/TonalEq.h"
#include "eq/BlockAnalysis.h"
#include "eq/CorrectionEngine.h"
#include "eq/CorrectionTargets.h"
#include "eq/Parameters.h"
#include "eq/LearnGoals.h"
#include "eq/PublishedMeters.h"
#include "eq/SourceEstimation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** Solmere EQ's audio processor: a tonal EQ for one source, with its learn goals, its source
    estimation and its meters. The class conducts. The state has owners: EqOverrides (core) the EQ
    bookkeeping, SourceEstimation the detected source, CorrectionEngine the automatic correction (Learn, Follow, Hold),
    PublishedMeters what the audio thread publishes; the DSP is the core's TonalEq and the EQ's
    own BlockAnalysis. Its files: PluginProcessor.cpp (construction), ProcessBlock.cpp (the block
    cycle), EditorInterface.cpp (what the editor calls), Correction.cpp (Learn, Follow and Hold, targets and
    suggested moves), StatePersistence.cpp (the saved state). */
class PellixAudioProcessor : public juce::AudioProcessor
{
public:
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
    const juce::String getName() const override { return "Solmere EQ"; }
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

    //============================================================================== learn goals and source contexts
    int getLearnProfileIndex() const;
    int getSourceContext() const;
    int getSelectedSourceContext() const;
    int getEffectiveSourceContext() const;
    const solmere::TonalProfile& getLearningSourceProfile() const;
    float getSourceContextConfidence() const;
    juce::String getLearnProfileName (int index) const;
    juce::String getSourceContextName (int index) const;
    juce::String getLearnProfileDescription() const;

    //============================================================================== readers
    float getOverallGainDb() const;
    float getCompressorGlue() const;
    float getCompressorSpeed() const;
    float getCompressorMix() const;
    float getLimiterDriveDb() const;
    float getLimiterCeilingDb() const;
    bool isCorrectEnabled() const;
    bool isCorrectionHeld() const;
    int getCorrectionMode() const;
    float getLowCutNormalized() const;
    float getHighCutNormalized() const;
    float getLowCutHz() const;
    float getHighCutHz() const;
    float getInputPeakDb (int channel) const { return meters.getInputPeakDb (channel); }
    float getOutputPeakDb (int channel) const { return meters.getOutputPeakDb (channel); }
    /** The EQ has no dynamics: both gain-reduction meters always read 0 dB. */
    float getCompressorGainReductionDb() const { return 0.0f; }
    float getLimiterGainReductionDb() const { return 0.0f; }
    float getAnalysisDimensionValue (int band) const;
    float getAppliedBandAmount (int band) const;
    float getSignalRms() const { return meters.getSignalRms(); }
    float getSignalPeak() const { return meters.getSignalPeak(); }
    int getCurrentDimensionState() const { return meters.getStatusCode(); }
    juce::String getCurrentDimensionText() const;
    juce::String getCurrentDescriptorText() const;
    juce::String getCurrentSuggestionText() const;

    //============================================================================== editor commands
    void setSourceContextFromEditor (int context);
    /** With the source on Auto, restarts detection at the next block as though it had already decided
        on context: for an offline render that listened to the whole file before it learns. */
    void startSourceDetectionFrom (int context) { sourceEstimation.requestRestart (context); }
    void setLearnProfileFromEditor (int goal);
    void setOverallGainDbFromEditor (float dB);
    void setCompressorGlueFromEditor (float value);
    void setCompressorSpeedFromEditor (float value);
    void setCompressorMixFromEditor (float value);
    void setLimiterDriveDbFromEditor (float dB);
    void setLimiterCeilingDbFromEditor (float dB);
    void setCorrectEnabledFromEditor (bool on);
    void setCorrectionHoldFromEditor (bool on);
    void setCorrectionModeFromEditor (int mode);

    //============================================================================== Learn, Follow and Hold
    /** Starts a Learn passage at the next block (the editor's Learn command sets Learn and "correct" first). */
    void beginLearnPassageFromEditor();
    /** True once per completed passage: the editor then calls completeLearnPassageAsHoldFromEditor. */
    bool consumeLearnAutoHoldRequestFromEditor();
    /** The learned EQ becomes a Hold: "correct" on, Follow, Hold on, frozen at the present values. */
    void completeLearnPassageAsHoldFromEditor();
    float getLearnCaptureProgress() const { return correction.passage().getProgress(); }
    bool isLearnCaptureActive() const { return correction.passage().isActive(); }

    /** Fills seven amount and seven normalised frequency targets from the analysis and the learn goal (any thread). */
    void computeOptimizedTargets (float* amountTargets, float* frequencyTargets) const;
    /** A band's targets; 0.5 outside 0..6 or while the input is not usable. */
    float getCorrectionTargetAmountForBand (int band) const;
    float getCorrectionTargetFrequencyNormForBand (int band) const;
    /** 0..1: how much the band needs or is getting correction; 0 outside 0..6 or while not usable. */
    float getCorrectionStrengthForBand (int band) const;
    /** 0..1: how close the EQ sits to its targets on a balanced source; 0 while not usable. */
    float getBalanceScore() const;

    /** Updates the suggested band from the analysis dimension values (audio thread, every block). */
    void computeSuggestedMoveFromDimensions();
    /** Applies the corrections of all seven bands at once, while the input is usable (message thread). */
    void requestApplySuggestedMove();
    int getSuggestedMoveBand() const { return meters.getSuggestedBand(); }
    juce::String getSuggestedMoveBandName() const { return bandNameForIndex (meters.getSuggestedBand()); }
    juce::String getSuggestedMoveRangeLabel() const { return bandRangeForIndex (meters.getSuggestedBand()); }
    juce::String bandNameForIndex (int index) const { return solmere::bandKey (index); }
    juce::String bandRangeForIndex (int index) const { return solmere::bandRangeLabel (index, solmere::Program::eq); }

    //============================================================================== EQ overrides
    void setDimensionAmountFromEditor (int band, float value);
    void setDimensionFrequencyFromEditor (int band, float value);
    void allowEqAutomaticAdjustmentFromEditor (int index);
    void setLowCutNormalizedFromEditor (float value);
    void setHighCutNormalizedFromEditor (float value);
    void clearManualOverrides();
    float getDimensionFrequencyNorm (int band) const;
    bool isBandHeld (int band) const { return eqOverrides.isHeld (band); }
    bool isBandManual (int band) const { return eqOverrides.isManual (band); }
    float getHeldAmount (int band) const { return eqOverrides.getHeldAmount (band); }
    float getHeldFrequency (int band) const { return eqOverrides.getHeldFrequency (band); }
    bool isLowCutManual() const { return eqOverrides.isCutManual (solmere::EqOverrides::lowCut); }
    bool isHighCutManual() const { return eqOverrides.isCutManual (solmere::EqOverrides::highCut); }
    /** Whether Hold's snapshot is valid, and the cut values it holds (for tests and tools). */
    bool isHoldSnapshotTaken() const { return correction.isSnapshotTaken(); }

    //============================================================================== the chain's own steps
    /** Designs the seven band sections from their current gain, frequency and Q. */
    void updateEqCoefficients() { eq.updateBandCoefficients(); }
    /** Designs the low-cut and high-cut sections. */
    void updateEdgeFilterCoefficients (float lowCutNormalized, float highCutNormalized) { eq.updateEdgeCoefficients (lowCutNormalized, highCutNormalized); }
    /** One analysis frame of source estimation with the frame's measurements, numSamples long (audio thread). */
    void updateSourceClassification (const float* shares, float crestFactor, float spectralFlux, float zeroCrossingRate,
                                     float stereoSideRatio, int numSamples);
    /** Restarts source estimation for a selected context (audio thread); under Auto detection starts
        from startingContext. */
    void resetSourceAnalysis (int context, int startingContext = solmere::eq::contextGeneral);
    /** One step of the automatic correction (audio thread). */
    void updateAutomaticCorrection (int numSamples);

    /** Runs one publication pass of the EQ parameter bridge now (its timer does this every 50 ms). */
    void publishEqAutomation() { if (eqBridge != nullptr) eqBridge->timerCallback(); }

    /** The parameters, for hosts, tools and tests that address them directly. */
    const solmere::eq::Parameters& getParameterSet() const noexcept { return params; }

private:
    bool isBypassed() const noexcept;
    /** The amount a band plays now: its held amount while held, else the EQ's smoothed amount. */
    float currentBandAmount (int band) const noexcept;
    /** A band's targets when the band is valid and the input usable; otherwise false and 0.5. */
    bool correctionTargetsForBand (int band, float& amount, float& frequency) const;
    /** The analysis dimension values as published. */
    solmere::BandValues publishedDimensions() const noexcept;

    // The block, step by step (ProcessBlock.cpp).
    void restartSourceAnalysisIfNeeded() noexcept;
    void measureInput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    void applyOverallGain (juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    void analyseBlock (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    void classifySource() noexcept;
    void trackAnalysisDimensions (int numSamples) noexcept;
    void prepareBands (int numSamples) noexcept;
    void prepareCuts (int numSamples) noexcept;
    void runEqStage (juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    void measureOutput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    /** Restarts what was measured against the previous source: the dimension values and the correction's memory. */
    void forgetSourceDependentState() noexcept;

    //==============================================================================
    solmere::eq::Parameters params;

    // The state, each part with its owner.
    solmere::EqOverrides eqOverrides;
    solmere::eq::PublishedMeters meters;
    solmere::eq::SourceEstimation sourceEstimation;
    solmere::eq::CorrectionEngine correction;

    // Signal chain (ProcessBlock.cpp).
    double currentSampleRate = 44100.0;
    solmere::LinearRamp overallGainRamp { 1.0f }, outputTrimRamp { 1.0f };
    std::atomic<bool> hostBypass { false };
    juce::AudioBuffer<float> floatScratch;
    solmere::eq::BlockAnalysis analysis;
    bool sourceFrameUsable = false; // the usability of the frame updateSourceClassification is given
    float sourceFrameLevelDips = 0.0f; // and whether that frame dipped under the recent loud level
    double sourceFrameRate = 44100.0;  // and the rate its samples were counted at
    solmere::TonalEq eq;

    // Declared last so it is destroyed first, before anything its callbacks read.
    std::unique_ptr<solmere::EqParameterBridge> eqBridge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellixAudioProcessor)
};
