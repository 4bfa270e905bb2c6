// What the editor calls: learn goal and source context resolution, readers, setters and the EQ
// override operations. Each operation hands its work to the owner of the state it touches.
#include "eq/PluginProcessor.h"

#include "core/DimensionState.h"
#include "core/ParameterReads.h"
#include "eq/ParameterTable.h"

using namespace solmere;
using namespace solmere::eq;

//============================================================================== learn goals and source contexts
int PellixAudioProcessor::getLearnProfileIndex() const { return params.read (&Parameters::learnProfile); }
int PellixAudioProcessor::getSourceContext() const { return params.read (&Parameters::sourceContext); }

int PellixAudioProcessor::getSelectedSourceContext() const
{
    // The Auto goal gives contextAuto, Legacy gives the Source parameter's choice, and any other
    // goal gives its row's source family.
    return selectedSourceContext (getLearnProfileIndex(), getSourceContext());
}

int PellixAudioProcessor::getEffectiveSourceContext() const
{
    // The detected context is used only when the selection is Auto.
    return effectiveSourceContext (getLearnProfileIndex(), getSourceContext(), sourceEstimation.getDetectedContext());
}

const TonalProfile& PellixAudioProcessor::getLearningSourceProfile() const
{
    // A goal from the table uses its own profile; Auto and Legacy take the context's table
    // profile.
    return learningSourceProfile (getLearnProfileIndex(), getSourceContext(), sourceEstimation.getDetectedContext());
}

float PellixAudioProcessor::getSourceContextConfidence() const
{
    // Any context that was picked rather than detected reports full confidence.
    return getSelectedSourceContext() == contextAuto ? sourceEstimation.getDetectedConfidence() : 1.0f;
}

juce::String PellixAudioProcessor::getLearnProfileName (int index) const
{
    if (index == autoSourceGoal)
        return juce::String::fromUTF8 (autoSourceGoalName);
    // Legacy's label follows the Source parameter, e.g. "Saved — Bass" when the context is Bass.
    if (index == legacySourceGoal)
        return juce::String::fromUTF8 ("Saved — ") + getSourceContextName (getSourceContext());
    // learnGoalRow sends any index outside the table to row 0.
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
    // The same usage sentence is appended to every goal's description.
    return first + " Select a goal, then Learn from a representative passage. Hold and manual EQ decisions are preserved.";
}

//============================================================================== readers
float PellixAudioProcessor::getOverallGainDb() const { return params.read (&Parameters::overallGain); }
float PellixAudioProcessor::getCompressorGlue() const { return params.read (&Parameters::compressorGlue); }
float PellixAudioProcessor::getCompressorSpeed() const { return params.read (&Parameters::compressorSpeed); }
float PellixAudioProcessor::getCompressorMix() const { return params.read (&Parameters::compressorMix); }
float PellixAudioProcessor::getLimiterDriveDb() const { return params.read (&Parameters::limiterDrive); }
float PellixAudioProcessor::getLimiterCeilingDb() const { return params.read (&Parameters::limiterCeiling); }
bool PellixAudioProcessor::isCorrectEnabled() const { return params.read (&Parameters::correct); }
bool PellixAudioProcessor::isCorrectionHeld() const { return params.read (&Parameters::correctionHold); }
int PellixAudioProcessor::getCorrectionMode() const { return params.read (&Parameters::correctionMode); }
// The cuts pass through the overrides together with the correct flag, so the reported cut depends
// on whether correction is on.
float PellixAudioProcessor::getLowCutNormalized() const { return eqOverrides.effectiveCut (EqOverrides::lowCut, isCorrectEnabled()); }
float PellixAudioProcessor::getHighCutNormalized() const { return eqOverrides.effectiveCut (EqOverrides::highCut, isCorrectEnabled()); }
// Hz is derived from the normalised cut, so it follows the correct flag too.
float PellixAudioProcessor::getLowCutHz() const { return TonalEq::lowCutHz (getLowCutNormalized()); }
float PellixAudioProcessor::getHighCutHz() const { return TonalEq::highCutHz (getHighCutNormalized()); }

float PellixAudioProcessor::getAnalysisDimensionValue (int band) const
{
    // An invalid band reads as a neutral 0.5, and valid readings are clamped to 0..1.
    return isValidBand (band) ? clamp01 (meters.getDimension (band)) : 0.5f;
}

float PellixAudioProcessor::getAppliedBandAmount (int band) const
{
    // Unlike the dimension, the applied amount is passed on unclamped.
    return isValidBand (band) ? meters.getAppliedAmount (band) : 0.5f;
}

juce::String PellixAudioProcessor::getCurrentDimensionText() const
{
    // All three texts come from the same status code, looked up for the EQ program.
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
    // A held band reports its held amount instead of what the meters last applied.
    return eqOverrides.isHeld (band) ? eqOverrides.getHeldAmount (band) : meters.getAppliedAmount (band);
}

//============================================================================== editor commands
namespace
{
// A plain value through the parameter's range, then one notifying write; a missing parameter is skipped.
template <typename Parameter>
void setPlainFromEditor (Parameter* parameter, float plainValue)
{
    // convertTo0to1 maps the plain value through the parameter's own range before the host is
    // told.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A number limited to its row's range first.
void setNumberFromEditor (const Parameters& params, juce::AudioParameterFloat* Parameters::*member, float value)
{
    const auto& info = parameterRow (member).info;
    // Out-of-range values land on the row's bounds: an overall gain of 20 dB is written as 12.
    setPlainFromEditor (params.*member, juce::jlimit ((float) info.minimum, (float) info.maximum, value));
}

void setBoolFromEditor (juce::AudioParameterBool* parameter, bool value)
{
    // A bool is written as a normalised 1 or 0.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (value ? 1.0f : 0.0f);
}
} // namespace

void PellixAudioProcessor::setSourceContextFromEditor (int context)
{
    // The context is clamped before it is written, and estimation is asked to restart so detection
    // begins again.
    setPlainFromEditor (params.sourceContext, (float) clampSourceContext (context));
    sourceEstimation.requestRestart();
    // The goal switches to Legacy so that the picked context takes effect, since only Legacy reads
    // the Source parameter.
    setPlainFromEditor (params.learnProfile, (float) legacySourceGoal);
}

void PellixAudioProcessor::setLearnProfileFromEditor (int goal)
{
    // Goals outside the choice range are clamped onto its ends.
    setPlainFromEditor (params.learnProfile, (float) juce::jlimit (0, numLearnGoals - 1, goal));
}

// Each numeric setter goes through its parameter row's range via setNumberFromEditor.
void PellixAudioProcessor::setOverallGainDbFromEditor (float dB) { setNumberFromEditor (params, &Parameters::overallGain, dB); }
void PellixAudioProcessor::setCompressorGlueFromEditor (float v) { setNumberFromEditor (params, &Parameters::compressorGlue, v); }
void PellixAudioProcessor::setCompressorSpeedFromEditor (float v) { setNumberFromEditor (params, &Parameters::compressorSpeed, v); }
void PellixAudioProcessor::setCompressorMixFromEditor (float v) { setNumberFromEditor (params, &Parameters::compressorMix, v); }
void PellixAudioProcessor::setLimiterDriveDbFromEditor (float dB) { setNumberFromEditor (params, &Parameters::limiterDrive, dB); }
void PellixAudioProcessor::setLimiterCeilingDbFromEditor (float dB) { setNumberFromEditor (params, &Parameters::limiterCeiling, dB); }

void PellixAudioProcessor::setCorrectEnabledFromEditor (bool on)
{
    setBoolFromEditor (params.correct, on);
    // Turning correction off also drops the Hold flag, the captured hold and the learn passage, so
    // turning it on again starts from nothing.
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
    // Only turning Hold off invalidates the captured hold; turning it on keeps it.
    if (! on)
        correction.invalidateHold();
}

void PellixAudioProcessor::setCorrectionModeFromEditor (int mode)
{
    // Any positive mode selects Follow (1), and zero or below selects Learn (0).
    setPlainFromEditor (params.correctionMode, mode > 0 ? 1.0f : 0.0f);
    // Learn clears its hold flag; Follow keeps the flag but resets the passage.
    if (mode <= 0)
        setBoolFromEditor (params.correctionHold, false);
    else
        correction.passage().reset(); // Follow has no passage
    // In both modes the captured hold is invalidated, so a mode change never reuses an old hold.
    correction.invalidateHold();
}

//============================================================================== EQ overrides
void PellixAudioProcessor::setDimensionAmountFromEditor (int band, float value)
{
    // The overrides call back with the band and value, which are posted to the meters as a jump of
    // the smoothed amount.
    eqOverrides.editAmount (band, value, [this] (int b, float v) { meters.postSmoothedAmountJump (b, v); });
}

void PellixAudioProcessor::setDimensionFrequencyFromEditor (int band, float value) { eqOverrides.editFrequency (band, value); }
// Hands that index back to the automatic adjustment.
void PellixAudioProcessor::allowEqAutomaticAdjustmentFromEditor (int index) { eqOverrides.release (index); }
void PellixAudioProcessor::setLowCutNormalizedFromEditor (float value) { eqOverrides.editCut (EqOverrides::lowCut, value); }
void PellixAudioProcessor::setHighCutNormalizedFromEditor (float value) { eqOverrides.editCut (EqOverrides::highCut, value); }
void PellixAudioProcessor::clearManualOverrides() { eqOverrides.clearManualFlags(); }

float PellixAudioProcessor::getDimensionFrequencyNorm (int band) const
{
    // Invalid bands read 0.5; valid bands read the effective frequency clamped to 0..1.
    return isValidBand (band) ? clamp01 (eqOverrides.effectiveFrequency (band)) : 0.5f;
}
