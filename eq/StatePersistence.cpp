// Saving and restoring the processor's state block: one flat "PellixState" element of attributes.
#include "eq/PluginProcessor.h"

#include "core/BandState.h"
#include "core/ParameterReads.h"
#include "core/StateAttributes.h"

using namespace solmere;

namespace
{
const juce::Identifier stateType { "PellixState" };
} // namespace

void PellixAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree state (stateType);
    auto number = [&state] (const juce::String& name, float value) { state.setProperty (name, (double) value, nullptr); };
    auto flag = [&state] (const juce::String& name, bool value) { state.setProperty (name, value, nullptr); };
    auto integer = [&state] (const juce::String& name, int value) { state.setProperty (name, value, nullptr); };

    writeBandState (state, eqOverrides);

    const int mode = getCorrectionMode();
    flag ("correct", isCorrectEnabled());
    integer ("correctionMode", mode);
    flag ("correctionHold", mode == 1 && isCorrectionHeld());
    integer ("sourceContext", getSourceContext());
    state.setProperty ("learnProfileId", juce::String (eqLearnProfileId (getLearnProfileIndex())), nullptr);
    number ("overallGainDb", getOverallGainDb());
    number ("compressorGlue", getCompressorGlue());
    number ("compressorSpeed", getCompressorSpeed());
    number ("compressorMix", getCompressorMix());
    number ("limiterDriveDb", getLimiterDriveDb());
    number ("limiterCeilingDb", getLimiterCeilingDb());
    number ("lowCut", getLowCutNormalized());
    number ("highCut", getHighCutNormalized());
    flag ("lowCutManual", isLowCutManual());
    flag ("highCutManual", isHighCutManual());
    // Hosts do not all restore the plug-in's own "bypass" parameter with a session, so the state
    // carries it; the host's own bypass (LV2's enabled port) stays the host's.
    flag ("bypass", readParameter (params.bypass, false));

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

// Every caller's state is restored, the standalone's "Load a saved state..." included; the standalone
// still starts from the defaults because its application drops the shell's saved copy first.
void PellixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isCompleteStateBlock (data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return;

    // Bands. The bridge reports the parameter writes as manual edits, so the flags are stored again
    // after them.
    restoreBandState (*xml, eqOverrides, [this] (int band, float amount) { meters.postSmoothedAmountJump (band, amount); });

    // Mode and Hold. A state without the Hold key held whenever it was in Follow.
    const int mode = xml->getIntAttribute ("correctionMode", 0);
    const bool savedHold = xml->hasAttribute ("correctionHold") ? xml->getBoolAttribute ("correctionHold") : mode == 1;
    setStateChoice (params.correctionMode, mode > 0 ? 1 : 0);
    if (mode > 0)
        correction.passage().reset();
    else
        setStateSwitch (params.correctionHold, false);
    correction.invalidateHold();

    setStateSwitch (params.correct, xml->getBoolAttribute ("correct", false));
    if (! isCorrectEnabled())
    {
        setStateSwitch (params.correctionHold, false);
        correction.invalidateHold();
        correction.passage().reset();
    }

    // The engine takes a new snapshot from the restored values at its next step.
    const bool hold = savedHold && mode > 0 && isCorrectEnabled();
    setStateSwitch (params.correctionHold, hold);
    if (! hold)
        correction.invalidateHold();

    setStateChoice (params.sourceContext, clampSourceContext (xml->getIntAttribute ("sourceContext", contextGeneral)));
    sourceEstimation.requestRestart();
    // Without a known goal the saved source context stays in charge, as "Legacy Source".
    setStateChoice (params.learnProfile, legacySourceGoal);
    setStateChoice (params.learnProfile, eqLearnProfileIndexForId (xml->getStringAttribute ("learnProfileId").toStdString()));

    setStateValue (params.overallGain, readStateNumber (*xml, "overallGainDb", 0.0f));
    setStateValue (params.compressorGlue, readStateNumber (*xml, "compressorGlue", 0.52f));
    setStateValue (params.compressorSpeed, readStateNumber (*xml, "compressorSpeed", 0.48f));
    setStateValue (params.compressorMix, readStateNumber (*xml, "compressorMix", 0.78f));
    setStateValue (params.limiterDrive, readStateNumber (*xml, "limiterDriveDb", 2.6f));
    setStateValue (params.limiterCeiling, readStateNumber (*xml, "limiterCeilingDb", -1.0f));

    // Cuts: the saved values are the effective ones, so they become the automatic values (and
    // Hold's) too; the manual flags come last, after the bridge has heard the parameter writes.
    const std::pair<EqOverrides::Cut, const char*> cuts[] { { EqOverrides::lowCut, "lowCut" }, { EqOverrides::highCut, "highCut" } };
    for (const auto& [cut, key] : cuts)
    {
        const float value = clamp01 (readStateNumber (*xml, key, 0.0f));
        setStateValue (cut == EqOverrides::lowCut ? params.lowCut : params.highCut, value);
        eqOverrides.restoreCut (cut, value, xml->getBoolAttribute (juce::String (key) + "Manual", false));
        correction.restoreCutSnapshot (cut, value);
    }

    // A state from before "bypass" was saved leaves the switch as the user has it.
    if (xml->hasAttribute ("bypass"))
        setStateSwitch (params.bypass, xml->getBoolAttribute ("bypass"));
}
