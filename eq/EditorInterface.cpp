// What the editor calls: learn goal and source context resolution, readers, setters and the EQ
// override operations. Each operation hands its work to the owner of the state it touches.
#include "eq/PluginProcessor.h"

#include "core/DimensionState.h"
#include "core/ParameterReads.h"

using namespace solmere;

//============================================================================== learn goals and source contexts
int PellixAudioProcessor::getLearnProfileIndex() const { return readParameter (params.learnProfile, 0); }
int PellixAudioProcessor::getSourceContext() const { return readParameter (params.sourceContext, 0); }

int PellixAudioProcessor::getSelectedSourceContext() const
{
    return selectedSourceContext (getLearnProfileIndex(), getSourceContext());
}

int PellixAudioProcessor::getEffectiveSourceContext() const
{
    return effectiveSourceContext (getLearnProfileIndex(), getSourceContext(), sourceEstimation.getDetectedContext());
}

const TonalProfile& PellixAudioProcessor::getLearningSourceProfile() const
{
    return learningSourceProfile (getLearnProfileIndex(), getSourceContext(), sourceEstimation.getDetectedContext());
}

float PellixAudioProcessor::getSourceContextConfidence() const
{
    return getSelectedSourceContext() == contextAuto ? sourceEstimation.getDetectedConfidence() : 1.0f;
}

juce::String PellixAudioProcessor::getLearnProfileName (int index) const
{
    if (index == autoSourceGoal)
        return juce::String::fromUTF8 (autoSourceGoalName);
    if (index == legacySourceGoal)
        return juce::String::fromUTF8 ("Saved — ") + getSourceContextName (getSourceContext());
    return juce::String::fromUTF8 (learnGoalRow (index).profile.name);
}

juce::String PellixAudioProcessor::getSourceContextName (int index) const
{
    return sourceContextName (index);
}

juce::String PellixAudioProcessor::getLearnProfileDescription() const
{
    const int goal = getLearnProfileIndex();
    juce::String first;
    if (goal == legacySourceGoal)
        first = "Preserve this session's original source profile and source automation.";
    else if (goal == autoSourceGoal)
        first = "Conservatively identify the broad source; Auto does not choose an artistic goal.";
    else
        first = juce::String::fromUTF8 (learnGoalRow (goal).description);
    return first + " Select a goal, then Learn from a representative passage. Hold and manual EQ decisions are preserved.";
}

//============================================================================== readers
float PellixAudioProcessor::getOverallGainDb() const { return readParameter (params.overallGain, 0.0f); }
float PellixAudioProcessor::getCompressorGlue() const { return readParameter (params.compressorGlue, 0.52f); }
float PellixAudioProcessor::getCompressorSpeed() const { return readParameter (params.compressorSpeed, 0.48f); }
float PellixAudioProcessor::getCompressorMix() const { return readParameter (params.compressorMix, 0.78f); }
float PellixAudioProcessor::getLimiterDriveDb() const { return readParameter (params.limiterDrive, 2.6f); }
float PellixAudioProcessor::getLimiterCeilingDb() const { return readParameter (params.limiterCeiling, -1.0f); }
bool PellixAudioProcessor::isCorrectEnabled() const { return readParameter (params.correct, false); }
bool PellixAudioProcessor::isCorrectionHeld() const { return readParameter (params.correctionHold, false); }
int PellixAudioProcessor::getCorrectionMode() const { return readParameter (params.correctionMode, 0); }
float PellixAudioProcessor::getLowCutNormalized() const { return eqOverrides.effectiveCut (EqOverrides::lowCut, isCorrectEnabled()); }
float PellixAudioProcessor::getHighCutNormalized() const { return eqOverrides.effectiveCut (EqOverrides::highCut, isCorrectEnabled()); }
float PellixAudioProcessor::getLowCutHz() const { return TonalEq::lowCutHz (getLowCutNormalized()); }
float PellixAudioProcessor::getHighCutHz() const { return TonalEq::highCutHz (getHighCutNormalized()); }

float PellixAudioProcessor::getAnalysisDimensionValue (int band) const
{
    return isValidBand (band) ? clamp01 (meters.getDimension (band)) : 0.5f;
}

float PellixAudioProcessor::getAppliedBandAmount (int band) const
{
    return isValidBand (band) ? meters.getAppliedAmount (band) : 0.5f;
}

juce::String PellixAudioProcessor::getCurrentDimensionText() const
{
    return dimensionStateTexts (meters.getStatusCode(), Program::eq).dimension;
}

juce::String PellixAudioProcessor::getCurrentDescriptorText() const
{
    return dimensionStateTexts (meters.getStatusCode(), Program::eq).descriptor;
}

juce::String PellixAudioProcessor::getCurrentSuggestionText() const
{
    return dimensionStateTexts (meters.getStatusCode(), Program::eq).suggestion;
}

float PellixAudioProcessor::currentBandAmount (int band) const noexcept
{
    return eqOverrides.isHeld (band) ? eqOverrides.getHeldAmount (band) : meters.getAppliedAmount (band);
}

//============================================================================== editor commands
namespace
{
// A plain value through the parameter's range, then one notifying write; a missing parameter is skipped.
template <typename Parameter>
void setPlainFromEditor (Parameter* parameter, float plainValue)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void setBoolFromEditor (juce::AudioParameterBool* parameter, bool value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (value ? 1.0f : 0.0f);
}
} // namespace

void PellixAudioProcessor::setSourceContextFromEditor (int context)
{
    setPlainFromEditor (params.sourceContext, (float) clampSourceContext (context));
    sourceEstimation.requestRestart();
    setPlainFromEditor (params.learnProfile, (float) legacySourceGoal);
}

void PellixAudioProcessor::setLearnProfileFromEditor (int goal)
{
    setPlainFromEditor (params.learnProfile, (float) juce::jlimit (0, numLearnGoals - 1, goal));
}

void PellixAudioProcessor::setOverallGainDbFromEditor (float dB) { setPlainFromEditor (params.overallGain, juce::jlimit (-18.0f, 12.0f, dB)); }
void PellixAudioProcessor::setCompressorGlueFromEditor (float v) { setPlainFromEditor (params.compressorGlue, juce::jlimit (0.0f, 1.0f, v)); }
void PellixAudioProcessor::setCompressorSpeedFromEditor (float v) { setPlainFromEditor (params.compressorSpeed, juce::jlimit (0.0f, 1.0f, v)); }
void PellixAudioProcessor::setCompressorMixFromEditor (float v) { setPlainFromEditor (params.compressorMix, juce::jlimit (0.0f, 1.0f, v)); }
void PellixAudioProcessor::setLimiterDriveDbFromEditor (float dB) { setPlainFromEditor (params.limiterDrive, juce::jlimit (0.0f, 6.0f, dB)); }
void PellixAudioProcessor::setLimiterCeilingDbFromEditor (float dB) { setPlainFromEditor (params.limiterCeiling, juce::jlimit (-6.0f, -0.1f, dB)); }

void PellixAudioProcessor::setCorrectEnabledFromEditor (bool on)
{
    setBoolFromEditor (params.correct, on);
    if (! on)
    {
        setBoolFromEditor (params.correctionHold, false);
        correction.invalidateHold();
        correction.passage().reset();
    }
}

void PellixAudioProcessor::setCorrectionHoldFromEditor (bool on)
{
    setBoolFromEditor (params.correctionHold, on);
    if (! on)
        correction.invalidateHold();
}

void PellixAudioProcessor::setCorrectionModeFromEditor (int mode)
{
    setPlainFromEditor (params.correctionMode, mode > 0 ? 1.0f : 0.0f);
    if (mode <= 0)
        setBoolFromEditor (params.correctionHold, false);
    else
        correction.passage().reset(); // Follow has no passage
    correction.invalidateHold();
}

//============================================================================== EQ overrides
void PellixAudioProcessor::setDimensionAmountFromEditor (int band, float value)
{
    eqOverrides.editAmount (band, value, [this] (int b, float v) { meters.postSmoothedAmountJump (b, v); });
}

void PellixAudioProcessor::setDimensionFrequencyFromEditor (int band, float value) { eqOverrides.editFrequency (band, value); }
void PellixAudioProcessor::allowEqAutomaticAdjustmentFromEditor (int index) { eqOverrides.release (index); }
void PellixAudioProcessor::setLowCutNormalizedFromEditor (float value) { eqOverrides.editCut (EqOverrides::lowCut, value); }
void PellixAudioProcessor::setHighCutNormalizedFromEditor (float value) { eqOverrides.editCut (EqOverrides::highCut, value); }
void PellixAudioProcessor::clearManualOverrides() { eqOverrides.clearManualFlags(); }

float PellixAudioProcessor::getDimensionFrequencyNorm (int band) const
{
    return isValidBand (band) ? clamp01 (eqOverrides.effectiveFrequency (band)) : 0.5f;
}
