// What the editor calls: band-model lookups, getters, setters, the EQ override operations, the
// Learn/Follow/Hold commands and the correction read-outs. Each operation hands its work to the
// owner of the state it touches.
#include "master/PluginProcessor.h"

#include "core/DimensionState.h"
#include "core/TonalEq.h"

using namespace solmere;
using namespace solmere::master;

//============================================================================== band model lookups
juce::String PellixAudioProcessor::bandNameForIndex (int index) const
{
    return bandKey (index);
}

juce::String PellixAudioProcessor::bandRangeForIndex (int index) const
{
    return bandRangeLabel (index, Program::master);
}

juce::String PellixAudioProcessor::getSourceContextName (int index) const
{
    return masterProfiles[(size_t) clampMasterProfile (index)].name;
}

// The band is clamped before either lookup, so an out-of-range index reads the nearest valid band.
// A present reference supplies the share in place of the selected profile's table.
float PellixAudioProcessor::expectedShareForBand (int band) const
{
    band = clampBand (band);
    if (reference.isPresent())
        return reference.getShare (band);
    // The stored profile index is clamped as well, so a stale or out-of-range choice still indexes
    // the table.
    return masterProfiles[(size_t) clampMasterProfile (getSourceContext())].shares[(size_t) band];
}

// Each of the three texts reads the meters' dimension state afresh, so a caller that asks for all
// three can get texts from different states if the meters update between the calls.
juce::String PellixAudioProcessor::getCurrentDimensionText() const
{
    return dimensionStateTexts (meters.getDimensionState(), Program::master).dimension;
}

juce::String PellixAudioProcessor::getCurrentDescriptorText() const
{
    return dimensionStateTexts (meters.getDimensionState(), Program::master).descriptor;
}

juce::String PellixAudioProcessor::getCurrentSuggestionText() const
{
    return dimensionStateTexts (meters.getDimensionState(), Program::master).suggestion;
}

juce::String PellixAudioProcessor::getSuggestedMoveBandName() const
{
    // The suggested band goes through the same name and range lookups as any other index.
    return bandNameForIndex (meters.getSuggestedMoveBand());
}

juce::String PellixAudioProcessor::getSuggestedMoveRangeLabel() const
{
    return bandRangeForIndex (meters.getSuggestedMoveBand());
}

//============================================================================== getters
bool PellixAudioProcessor::isEqSectionEnabled() const { return params.read (&Parameters::eqEnabled); }
bool PellixAudioProcessor::isCompressorSectionEnabled() const { return params.read (&Parameters::compressorEnabled); }
bool PellixAudioProcessor::isStereoSectionEnabled() const { return params.read (&Parameters::stereoEnabled); }
bool PellixAudioProcessor::isMaximizerSectionEnabled() const { return params.read (&Parameters::maximizerEnabled); }
bool PellixAudioProcessor::isEqSectionLocked() const { return params.read (&Parameters::eqLocked); }
bool PellixAudioProcessor::isCompressorSectionLocked() const { return params.read (&Parameters::compressorLocked); }
bool PellixAudioProcessor::isStereoSectionLocked() const { return params.read (&Parameters::stereoLocked); }
bool PellixAudioProcessor::isMaximizerSectionLocked() const { return params.read (&Parameters::maximizerLocked); }
bool PellixAudioProcessor::isCorrectEnabled() const { return params.read (&Parameters::correct); }
int PellixAudioProcessor::getCorrectionMode() const { return params.read (&Parameters::correctionMode); }
int PellixAudioProcessor::getSourceContext() const { return params.read (&Parameters::sourceContext); }
float PellixAudioProcessor::getOverallGainDb() const { return params.read (&Parameters::overallGain); }

// The Correct switch is passed along so that AutomaticControls decides which value counts as
// effective; these controls are not read straight from their host parameters.
float PellixAudioProcessor::getCompressorGlue() const { return controls.effectiveValue (autoCompressorGlue, isCorrectEnabled()); }
float PellixAudioProcessor::getCompressorSpeed() const { return controls.effectiveValue (autoCompressorSpeed, isCorrectEnabled()); }
float PellixAudioProcessor::getCompressorMix() const { return controls.effectiveValue (autoCompressorMix, isCorrectEnabled()); }
float PellixAudioProcessor::getStereoWidth() const { return controls.effectiveValue (autoStereoWidth, isCorrectEnabled()); }
float PellixAudioProcessor::getLimiterDriveDb() const { return controls.effectiveValue (autoLimiterDrive, isCorrectEnabled()); }
float PellixAudioProcessor::getLimiterCeilingDb() const { return controls.effectiveValue (autoLimiterCeiling, isCorrectEnabled()); }
float PellixAudioProcessor::getLowCutNormalized() const { return controls.effectiveValue (autoLowCut, isCorrectEnabled()); }
float PellixAudioProcessor::getHighCutNormalized() const { return controls.effectiveValue (autoHighCut, isCorrectEnabled()); }
// The Hz values are derived from the effective normalised cut, so they follow the automatic value
// whenever that is the effective one.
float PellixAudioProcessor::getLowCutHz() const { return TonalEq::lowCutHz (getLowCutNormalized()); }
float PellixAudioProcessor::getHighCutHz() const { return TonalEq::highCutHz (getHighCutNormalized()); }
bool PellixAudioProcessor::isGainMatchEnabled() const { return params.read (&Parameters::gainMatch); }
bool PellixAudioProcessor::isTruePeakEnabled() const { return params.read (&Parameters::truePeak); }
bool PellixAudioProcessor::isDeltaEnabled() const { return params.read (&Parameters::delta); }
bool PellixAudioProcessor::isPunchLockEnabled() const { return params.read (&Parameters::punchLock); }
int PellixAudioProcessor::getOversamplingChoice() const { return params.read (&Parameters::oversampling); }
int PellixAudioProcessor::getLoudnessTargetChoice() const { return params.read (&Parameters::loudnessTarget); }
int PellixAudioProcessor::getTranslationMode() const { return params.read (&Parameters::translationMode); }

float PellixAudioProcessor::getInputPeakDb (int channel) const { return meters.getInputPeakDb (channel); }
float PellixAudioProcessor::getOutputTruePeakDb (int channel) const { return meters.getOutputTruePeakDb (channel); }

float PellixAudioProcessor::getAnalysisDimensionValue (int index) const
{
    // An invalid band gives the neutral 0.5. The dimension is clamped to 0..1 here, while the
    // smoothed amount below is returned unclamped.
    return isValidBand (index) ? clamp01 (meters.getDimension (index)) : 0.5f;
}

float PellixAudioProcessor::getSmoothedBandAmount (int index) const
{
    return isValidBand (index) ? meters.getSmoothedAmount (index) : 0.5f;
}

//============================================================================== editor setters
namespace
{
void setBoolFromEditor (juce::AudioParameterBool* parameter, bool value)
{
    // A parameter pointer that is still null is skipped without effect.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (value ? 1.0f : 0.0f);
}

void setChoiceFromEditor (juce::AudioParameterChoice* parameter, int index)
{
    // The index is clamped to the choice list before it is normalised. Oversampling has four
    // choices, so an index of 7 becomes 3 and is sent as 1.0, and -1 becomes 0 and is sent as 0.0.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (0, parameter->choices.size() - 1, index)));
}
} // namespace

void PellixAudioProcessor::setOverallGainDbFromEditor (float dB)
{
    // The range comes from the parameter's table row, so the clamp follows the declared -18..12
    // dB. Asking for 20 dB stores 12 dB.
    const auto& range = parameterRow (&Parameters::overallGain).info;
    if (params.overallGain != nullptr)
        params.overallGain->setValueNotifyingHost (params.overallGain->convertTo0to1 (juce::jlimit ((float) range.minimum, (float) range.maximum, dB)));
}

// These setters do not write host parameters: the value goes to AutomaticControls, which holds the
// editor's value for the control.
void PellixAudioProcessor::setCompressorGlueFromEditor (float v) { controls.takeFromEditor (autoCompressorGlue, v); }
void PellixAudioProcessor::setCompressorSpeedFromEditor (float v) { controls.takeFromEditor (autoCompressorSpeed, v); }
void PellixAudioProcessor::setCompressorMixFromEditor (float v) { controls.takeFromEditor (autoCompressorMix, v); }
void PellixAudioProcessor::setStereoWidthFromEditor (float v) { controls.takeFromEditor (autoStereoWidth, v); }
void PellixAudioProcessor::setLimiterDriveDbFromEditor (float v) { controls.takeFromEditor (autoLimiterDrive, v); }
void PellixAudioProcessor::setLimiterCeilingDbFromEditor (float v) { controls.takeFromEditor (autoLimiterCeiling, v); }

// The cut ranges are already 0..1, so the clamped value is the normalised one.
void PellixAudioProcessor::setLowCutNormalizedFromEditor (float v) { controls.takeFromEditor (autoLowCut, v); }
void PellixAudioProcessor::setHighCutNormalizedFromEditor (float v) { controls.takeFromEditor (autoHighCut, v); }

void PellixAudioProcessor::setEqSectionEnabledFromEditor (bool on) { setBoolFromEditor (params.eqEnabled, on); }
void PellixAudioProcessor::setCompressorSectionEnabledFromEditor (bool on) { setBoolFromEditor (params.compressorEnabled, on); }
void PellixAudioProcessor::setStereoSectionEnabledFromEditor (bool on) { setBoolFromEditor (params.stereoEnabled, on); }
void PellixAudioProcessor::setMaximizerSectionEnabledFromEditor (bool on) { setBoolFromEditor (params.maximizerEnabled, on); }
void PellixAudioProcessor::setEqSectionLockedFromEditor (bool on) { setBoolFromEditor (params.eqLocked, on); }
void PellixAudioProcessor::setCompressorSectionLockedFromEditor (bool on) { setBoolFromEditor (params.compressorLocked, on); }
void PellixAudioProcessor::setStereoSectionLockedFromEditor (bool on) { setBoolFromEditor (params.stereoLocked, on); }
void PellixAudioProcessor::setMaximizerSectionLockedFromEditor (bool on) { setBoolFromEditor (params.maximizerLocked, on); }
void PellixAudioProcessor::setGainMatchEnabledFromEditor (bool on) { setBoolFromEditor (params.gainMatch, on); }
void PellixAudioProcessor::setTruePeakEnabledFromEditor (bool on) { setBoolFromEditor (params.truePeak, on); }
void PellixAudioProcessor::setDeltaEnabledFromEditor (bool on) { setBoolFromEditor (params.delta, on); }
void PellixAudioProcessor::setPunchLockEnabledFromEditor (bool on) { setBoolFromEditor (params.punchLock, on); }
void PellixAudioProcessor::setOversamplingFromEditor (int choice) { setChoiceFromEditor (params.oversampling, choice); }
void PellixAudioProcessor::setLoudnessTargetFromEditor (int choice) { setChoiceFromEditor (params.loudnessTarget, choice); }
void PellixAudioProcessor::setTranslationModeFromEditor (int mode) { setChoiceFromEditor (params.translationMode, mode); }

//============================================================================== EQ overrides
void PellixAudioProcessor::setDimensionAmountFromEditor (int band, float value)
{
    // The callback hands the edited band and its value to the meters as a jump of the smoothed
    // amount, so the meters' smoothed amount and the EQ edit stay together.
    eqOverrides.editAmount (band, value, [this] (int b, float v) { meters.postSmoothedAmountJump (b, v); });
}

void PellixAudioProcessor::setDimensionFrequencyFromEditor (int band, float value) { eqOverrides.editFrequency (band, value); }
// The band is handed back so the correction can move it again.
void PellixAudioProcessor::allowEqAutomaticAdjustmentFromEditor (int index) { eqOverrides.release (index); }

float PellixAudioProcessor::getDimensionFrequencyNorm (int band) const
{
    // An invalid band gives 0.5, and the effective frequency is clamped to 0..1.
    return isValidBand (band) ? clamp01 (eqOverrides.effectiveFrequency (band)) : 0.5f;
}

bool PellixAudioProcessor::isSectionFree (ControlSection section) const
{
    // A section counts as free only when it is switched on and not locked. ControlSection::none is
    // never free, so controls outside a section are never moved here.
    switch (section)
    {
        case ControlSection::eq: return isEqSectionEnabled() && ! isEqSectionLocked();
        case ControlSection::compressor: return isCompressorSectionEnabled() && ! isCompressorSectionLocked();
        case ControlSection::stereo: return isStereoSectionEnabled() && ! isStereoSectionLocked();
        case ControlSection::maximizer: return isMaximizerSectionEnabled() && ! isMaximizerSectionLocked();
        case ControlSection::none: break;
    }
    return false;
}

void PellixAudioProcessor::clearManualOverrides()
{
    // The bands and cuts are given back as they stand; every other control restarts from its parameter.
    eqOverrides.clearManualFlags();
    // The EQ rows are skipped because the cuts belong to the EQ section, whose values
    // clearManualFlags keeps as they stand.
    for (int c = 0; c < numAutoControls; ++c)
        if (AutomaticControls::row ((AutoControl) c).section() != ControlSection::eq)
            controls.resetToParameter ((AutoControl) c);
    // The flag is only stored here; the dynamics measurement reset happens where the request is
    // read.
    dynamicsMeasurementResetRequest.store (true);
}

void PellixAudioProcessor::clearManualOverridesForEnabledSections()
{
    // Unlike clearManualOverrides, a free EQ is released back to its parameters instead of keeping
    // its current values. Controls of locked or disabled sections keep their manual values.
    if (isSectionFree (ControlSection::eq))
        eqOverrides.releaseToParameters();
    for (int c = 0; c < numAutoControls; ++c)
        if (isSectionFree (AutomaticControls::row ((AutoControl) c).section()))
            controls.resetToParameter ((AutoControl) c);
}

//============================================================================== Learn, Follow and Hold
bool PellixAudioProcessor::isCorrectionHeld() const
{
    return params.read (&Parameters::correctionHold);
}

void PellixAudioProcessor::setCorrectEnabledFromEditor (bool on)
{
    if (params.correct != nullptr)
        params.correct->setValueNotifyingHost (on ? 1.0f : 0.0f);
    // Switching Correct off also clears Hold and marks the snapshot stale. Switching it on leaves
    // Hold alone, which is why pressHold may set Correct before Hold.
    if (! on)
    {
        if (params.correctionHold != nullptr)
            params.correctionHold->setValueNotifyingHost (0.0f);
        correction.invalidateHold();
    }
}

void PellixAudioProcessor::setCorrectionHoldFromEditor (bool on)
{
    if (params.correctionHold != nullptr)
        params.correctionHold->setValueNotifyingHost (on ? 1.0f : 0.0f);
    // Releasing Hold marks the snapshot stale. Engaging Hold leaves the flag as it is, so a
    // snapshot already marked as taken is kept for the freeze.
    if (! on)
        correction.invalidateHold();
}

void PellixAudioProcessor::setCorrectionModeFromEditor (int mode)
{
    // Any positive mode is stored as Follow and anything else as Learn.
    if (params.correctionMode != nullptr)
        params.correctionMode->setValueNotifyingHost (mode > 0 ? 1.0f : 0.0f);
    // Learn cannot be held, so choosing it clears Hold and the snapshot. Follow without Hold also
    // marks the snapshot stale. Follow with Hold keeps it, which is why pressHold sets Hold before
    // the mode.
    if (mode <= 0)
    {
        if (params.correctionHold != nullptr)
            params.correctionHold->setValueNotifyingHost (0.0f);
        correction.invalidateHold();
    }
    else if (! isCorrectionHeld())
    {
        correction.invalidateHold();
    }
}

void PellixAudioProcessor::setSourceContextFromEditor (int index)
{
    // The clamped index is normalised over the profile count; with eight profiles, index 3 is sent
    // as 3/7, about 0.43.
    if (params.sourceContext != nullptr)
        params.sourceContext->setValueNotifyingHost ((float) clampMasterProfile (index) / (float) (numMasterProfiles - 1));
    // The learned profile is dropped because it was measured against the old profile's expected
    // shares, and the profile change itself is only requested here.
    learn.discard();
    requestProfileChange();
}

void PellixAudioProcessor::beginLearnPassageFromEditor() { learn.requestLearn(); }
// The notice is consumed, so only the first call after a completed passage returns true.
bool PellixAudioProcessor::consumeLearnAutoHoldRequestFromEditor() { return learn.takeAutoHoldRequest(); }

//============================================================================== correction read-outs
const MasterProfile& PellixAudioProcessor::selectedProfile() const noexcept
{
    return masterProfiles[(size_t) clampMasterProfile (getSourceContext())];
}

float PellixAudioProcessor::currentBandAmount (int band) const noexcept
{
    // A held band reports its held amount; otherwise the meters' smoothed amount is the current
    // one.
    return eqOverrides.isHeld (band) ? eqOverrides.getHeldAmount (band) : meters.getSmoothedAmount (band);
}

void PellixAudioProcessor::computeOptimizedTargets (float* amounts, float* frequencies) const
{
    float live[numBands], dimensions[numBands];
    for (int b = 0; b < numBands; ++b)
        live[b] = meters.getDimension (b);
    // Follow is chosen only when the mode parameter exists and reads 1; a missing parameter falls
    // back to Learn blending.
    const bool follow = params.correctionMode != nullptr && getCorrectionMode() == 1;
    // The live dimensions are combined with the learned profile and the profile's follow blend
    // before targets are computed; both output arrays must hold numBands values.
    correctionDimensions (live, learn.getProfile(), follow, selectedProfile().followBlend, dimensions);
    computeOptimizedTargetsForDimensions (dimensions, amounts, frequencies);
}

void PellixAudioProcessor::computeOptimizedTargetsForDimensions (const float* dimensions, float* amounts, float* frequencies) const
{
    solmere::master::computeOptimizedTargetsForDimensions (dimensions, selectedProfile(), amounts, frequencies);
}

void PellixAudioProcessor::computeDynamicsTargets (const std::array<float, 3>& dynamics, float* target) const
{
    DynamicsContext context;
    context.loudnessTargetIndex = readParameter (params.loudnessTarget, 0);
    // The lift is measured against the master's loudness without the lift itself: the published
    // short-term loudness is taken after the maximizer, and comparing it with the target directly
    // would stop the lift halfway to the target.
    const float outputLufs = meters.getShortTermLufs();
    // A reading at or below -70 LUFS is passed through unchanged. Above it the drive is taken off:
    // at -9 LUFS output with 2.6 dB of drive, -11.6 LUFS is used.
    context.shortTermLufs = outputLufs > -70.0f ? outputLufs - getLimiterDriveDb() : outputLufs;
    context.maximizerReductionDb = meters.getLimiterFrameReductionDb();
    context.truePeakOn = isTruePeakEnabled();
    context.profile = &selectedProfile();
    solmere::master::computeDynamicsTargets (dynamics, context, target);
}

bool PellixAudioProcessor::correctionTargetsForBand (int band, float& amount, float& frequency) const
{
    // Both outputs start at the neutral 0.5, which is what callers get when the band is invalid or
    // the frame is unusable.
    amount = frequency = 0.5f;
    if (! isValidBand (band) || ! meters.isFrameUsable())
        return false;
    float amounts[numBands], frequencies[numBands];
    // The targets are computed for every band and one is picked, so each getter below recomputes
    // the whole set.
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
    // Unlike the target getters, an invalid band or an unusable frame gives a strength of 0 rather
    // than the neutral 0.5.
    if (! correctionTargetsForBand (band, amount, frequency))
        return 0.0f;
    return correctionStrength (meters.getDimension (band), amount, frequency, currentBandAmount (band), getDimensionFrequencyNorm (band));
}
