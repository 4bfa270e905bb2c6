// The processor's outward face for the editor: band-model lookups, getters and editor setters.
#include "master/PluginProcessor.h"

#include "core/DimensionState.h"
#include "core/TonalEq.h"

using namespace solmere;

//============================================================================== band model lookups
juce::String PellixAudioProcessor::bandNameForIndex (int index) const
{
    // Returns whatever bandKey gives for the index; no range check is made here.
    return bandKey (index);
}

juce::String PellixAudioProcessor::bandRangeForIndex (int index) const
{
    // The range label always comes from the master program's band layout.
    return bandRangeLabel (index, Program::master);
}

juce::String PellixAudioProcessor::getSourceContextName (int index) const
{
    // The index is clamped by clampMasterProfile before the lookup, so any int picks a real
    // profile entry.
    return masterProfiles[(size_t) clampMasterProfile (index)].name;
}

// Gives the share a band is expected to hold: the captured reference share once a reference
// exists, otherwise the share stored in the selected source-context profile.
float PellixAudioProcessor::expectedShareForBand (int band) const
{
    // An out-of-range band is clamped, so both arrays below are always indexed inside their
    // bounds.
    band = clampBand (band);
    if (referencePresent.load())
        return referenceShares[(size_t) band].load();
    // The profile index also goes through clampMasterProfile, so an out-of-range sourceContext
    // parameter still names a real profile.
    return masterProfiles[(size_t) clampMasterProfile (getSourceContext())].shares[(size_t) band];
}

juce::String PellixAudioProcessor::getCurrentDimensionText() const
{
    // The dimension, descriptor and suggestion getters all read one atomic state code and pick one
    // field of the same master-program text lookup.
    return dimensionStateTexts (currentDimensionState.load(), Program::master).dimension;
}

juce::String PellixAudioProcessor::getCurrentDescriptorText() const
{
    return dimensionStateTexts (currentDimensionState.load(), Program::master).descriptor;
}

juce::String PellixAudioProcessor::getCurrentSuggestionText() const
{
    return dimensionStateTexts (currentDimensionState.load(), Program::master).suggestion;
}

juce::String PellixAudioProcessor::getSuggestedMoveBandName() const
{
    // A suggested band of -1 (no move) is passed on as is; what it then shows is up to bandKey.
    return bandNameForIndex (suggestedMoveBand.load());
}

juce::String PellixAudioProcessor::getSuggestedMoveRangeLabel() const
{
    return bandRangeForIndex (suggestedMoveBand.load());
}

//============================================================================== getters
bool PellixAudioProcessor::isEqSectionEnabled() const { return readParameter (params.eqEnabled, true); }
// Each getter reads its parameter through readParameter with a fallback value (true, false, 0, 2
// and so on) that it returns instead if that parameter is missing.
bool PellixAudioProcessor::isCompressorSectionEnabled() const { return readParameter (params.compressorEnabled, true); }
bool PellixAudioProcessor::isStereoSectionEnabled() const { return readParameter (params.stereoEnabled, true); }
bool PellixAudioProcessor::isMaximizerSectionEnabled() const { return readParameter (params.maximizerEnabled, true); }
bool PellixAudioProcessor::isEqSectionLocked() const { return readParameter (params.eqLocked, false); }
bool PellixAudioProcessor::isCompressorSectionLocked() const { return readParameter (params.compressorLocked, false); }
bool PellixAudioProcessor::isStereoSectionLocked() const { return readParameter (params.stereoLocked, false); }
bool PellixAudioProcessor::isMaximizerSectionLocked() const { return readParameter (params.maximizerLocked, false); }
bool PellixAudioProcessor::isCorrectEnabled() const { return readParameter (params.correct, false); }
int PellixAudioProcessor::getCorrectionMode() const { return readParameter (params.correctionMode, 0); }
int PellixAudioProcessor::getSourceContext() const { return readParameter (params.sourceContext, 0); }
float PellixAudioProcessor::getOverallGainDb() const { return readParameter (params.overallGain, 0.0f); }

// Gives the value an auto control is really running at, from one of three sources.
float PellixAudioProcessor::effectiveAutoValue (AutoControl control) const noexcept
{
    const auto* parameter = autoControlParameter (control);
    // Without a parameter the control has nothing to read or follow, so it falls back to its row's
    // default.
    if (parameter == nullptr)
        return autoRow (control).defaultValue;
    // With correction on and the user not having touched the control, the automatic value wins
    // over the parameter.
    if (isCorrectEnabled() && ! autoManual[(size_t) control].load())
        return autoValue[(size_t) control].load();
    // Correction off, or a manual touch, means the host parameter is the value in force.
    return parameter->get();
}

float PellixAudioProcessor::getCompressorGlue() const { return effectiveAutoValue (autoCompressorGlue); }
float PellixAudioProcessor::getCompressorSpeed() const { return effectiveAutoValue (autoCompressorSpeed); }
float PellixAudioProcessor::getCompressorMix() const { return effectiveAutoValue (autoCompressorMix); }
float PellixAudioProcessor::getStereoWidth() const { return effectiveAutoValue (autoStereoWidth); }
float PellixAudioProcessor::getLimiterDriveDb() const { return effectiveAutoValue (autoLimiterDrive); }
float PellixAudioProcessor::getLimiterCeilingDb() const { return effectiveAutoValue (autoLimiterCeiling); }
float PellixAudioProcessor::getLowCutNormalized() const { return effectiveAutoValue (autoLowCut); }
float PellixAudioProcessor::getHighCutNormalized() const { return effectiveAutoValue (autoHighCut); }
// The cut getters in Hz convert the effective normalised value, so they follow automatic
// correction too.
float PellixAudioProcessor::getLowCutHz() const { return TonalEq::lowCutHz (getLowCutNormalized()); }
float PellixAudioProcessor::getHighCutHz() const { return TonalEq::highCutHz (getHighCutNormalized()); }
bool PellixAudioProcessor::isGainMatchEnabled() const { return readParameter (params.gainMatch, false); }
bool PellixAudioProcessor::isTruePeakEnabled() const { return readParameter (params.truePeak, true); }
bool PellixAudioProcessor::isDeltaEnabled() const { return readParameter (params.delta, false); }
bool PellixAudioProcessor::isPunchLockEnabled() const { return readParameter (params.punchLock, true); }
int PellixAudioProcessor::getOversamplingChoice() const { return readParameter (params.oversampling, 2); }
int PellixAudioProcessor::getLoudnessTargetChoice() const { return readParameter (params.loudnessTarget, 2); }
int PellixAudioProcessor::getTranslationMode() const { return readParameter (params.translationMode, 0); }

// Only two meters exist: channel 0 or anything negative reads the left slot, and every channel of
// 1 or above reads the right one (channel 5 gives slot 1).
float PellixAudioProcessor::getInputPeakDb (int channel) const
{
    return inputPeakDb[channel < 1 ? 0 : 1].load();
}

float PellixAudioProcessor::getOutputTruePeakDb (int channel) const
{
    return outputTruePeakDb[channel < 1 ? 0 : 1].load();
}

float PellixAudioProcessor::getAnalysisDimensionValue (int index) const
{
    // A bad index gives the neutral 0.5; a valid one is clamped to 0..1 even if a value outside
    // that range was published.
    return isValidBand (index) ? clamp01 (dimensionValues[(size_t) index].load()) : 0.5f;
}

float PellixAudioProcessor::getSmoothedBandAmount (int index) const
{
    // Unlike the dimension value, the smoothed amount is not clamped here, only the bad-index case
    // gets 0.5.
    return isValidBand (index) ? smoothedBandAmounts[(size_t) index].load() : 0.5f;
}

//============================================================================== editor setters
void PellixAudioProcessor::setAutoControlFromEditor (AutoControl control, float value)
{
    // Clamps to the row's range, marks the control manual so effectiveAutoValue stops using the
    // automatic value, and sends the value to the host.
    const auto& row = autoRow (control);
    value = juce::jlimit (row.minimum, row.maximum, value);
    // The manual flag is set before the parameter change is sent, so nothing reading the flags
    // while the host reacts sees the control as still automatic.
    autoManual[(size_t) control].store (true);
    autoValue[(size_t) control].store (value);
    // The row holds a pointer-to-member into params; a null parameter leaves only the internal
    // manual state updated.
    if (auto* parameter = params.*(row.parameter))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void PellixAudioProcessor::setBoolFromEditor (juce::AudioParameterBool* parameter, bool value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (value ? 1.0f : 0.0f);
}

void PellixAudioProcessor::setChoiceFromEditor (juce::AudioParameterChoice* parameter, int index)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (0, 3, index)));
}

void PellixAudioProcessor::setOverallGainDbFromEditor (float dB)
{
    // The dB value is clamped to -18..12 first, so asking for 20 dB sets 12 dB and -30 dB sets -18
    // dB.
    if (params.overallGain != nullptr)
        params.overallGain->setValueNotifyingHost (params.overallGain->convertTo0to1 (juce::jlimit (-18.0f, 12.0f, dB)));
}

void PellixAudioProcessor::setCompressorGlueFromEditor (float v) { setAutoControlFromEditor (autoCompressorGlue, v); }
void PellixAudioProcessor::setCompressorSpeedFromEditor (float v) { setAutoControlFromEditor (autoCompressorSpeed, v); }
void PellixAudioProcessor::setCompressorMixFromEditor (float v) { setAutoControlFromEditor (autoCompressorMix, v); }
void PellixAudioProcessor::setStereoWidthFromEditor (float v) { setAutoControlFromEditor (autoStereoWidth, v); }
void PellixAudioProcessor::setLimiterDriveDbFromEditor (float v) { setAutoControlFromEditor (autoLimiterDrive, v); }
void PellixAudioProcessor::setLimiterCeilingDbFromEditor (float v) { setAutoControlFromEditor (autoLimiterCeiling, v); }

// The cut ranges are already 0..1, so the clamped value is the normalised one.
void PellixAudioProcessor::setLowCutNormalizedFromEditor (float v) { setAutoControlFromEditor (autoLowCut, v); }
void PellixAudioProcessor::setHighCutNormalizedFromEditor (float v) { setAutoControlFromEditor (autoHighCut, v); }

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
