// Saving and restoring the processor's state block: one flat "PellixState" element of attributes.
#include "eq/PluginProcessor.h"

#include "core/BandState.h"
#include "core/ParameterReads.h"
#include "core/StateAttributes.h"
#include "eq/ParameterTable.h"

using namespace solmere;
using namespace solmere::eq;

namespace
{
const juce::Identifier stateType { "PellixState" };

template <typename Parameter>
juce::String stateKey (Parameter* Parameters::*member)
{
    return parameterRow (member).stateKey;
}

template <typename Parameter>
const ParameterInfo& infoOf (Parameter* Parameters::*member)
{
    return parameterRow (member).info;
}

// The cuts live in the shared EQ bookkeeping besides their parameters.
const std::pair<EqOverrides::Cut, juce::AudioParameterFloat* Parameters::*> cuts[] {
    { EqOverrides::lowCut, &Parameters::lowCut },
    { EqOverrides::highCut, &Parameters::highCut },
};

juce::String manualKey (juce::AudioParameterFloat* Parameters::*cut)
{
    return stateKey (cut) + "Manual";
}
} // namespace

void PellixAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree state (stateType);
    auto number = [&state] (const juce::String& name, float value) { state.setProperty (name, (double) value, nullptr); };
    auto flag = [&state] (const juce::String& name, bool value) { state.setProperty (name, value, nullptr); };
    auto integer = [&state] (const juce::String& name, int value) { state.setProperty (name, value, nullptr); };

    writeBandState (state, eqOverrides);

    const int mode = getCorrectionMode();
    flag (stateKey (&Parameters::correct), isCorrectEnabled());
    integer (stateKey (&Parameters::correctionMode), mode);
    flag (stateKey (&Parameters::correctionHold), mode == 1 && isCorrectionHeld());
    integer (stateKey (&Parameters::sourceContext), getSourceContext());
    state.setProperty (stateKey (&Parameters::learnProfile), juce::String (eqLearnProfileId (getLearnProfileIndex())), nullptr);
    for (const auto& row : parameterRows)
        if (row.group == StateGroup::setting)
            saveParameter (state, row.stateKey, row.info, row.slot.in (params));
    // The cuts' effective values, then their manual flags.
    for (const auto& [cut, member] : cuts)
        number (stateKey (member), eqOverrides.effectiveCut (cut, isCorrectEnabled()));
    for (const auto& [cut, member] : cuts)
        flag (manualKey (member), eqOverrides.isCutManual (cut));
    // Hosts do not all restore the plug-in's own "bypass" parameter with a session, so the state
    // carries it; the host's own bypass (LV2's enabled port) stays the host's.
    flag (stateKey (&Parameters::bypass), params.read (&Parameters::bypass));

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
    const auto holdKey = stateKey (&Parameters::correctionHold);
    const int mode = xml->getIntAttribute (stateKey (&Parameters::correctionMode), infoOf (&Parameters::correctionMode).defaultIndex());
    const bool savedHold = xml->hasAttribute (holdKey) ? xml->getBoolAttribute (holdKey) : mode == 1;
    setStateChoice (params.correctionMode, mode > 0 ? 1 : 0);
    if (mode > 0)
        correction.passage().reset();
    else
        setStateSwitch (params.correctionHold, false);
    correction.invalidateHold();

    setStateSwitch (params.correct, xml->getBoolAttribute (stateKey (&Parameters::correct), infoOf (&Parameters::correct).defaultOn()));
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

    setStateChoice (params.sourceContext, clampSourceContext (xml->getIntAttribute (stateKey (&Parameters::sourceContext),
                                                                                    infoOf (&Parameters::sourceContext).defaultIndex())));
    sourceEstimation.requestRestart();
    // Without a known goal the saved source context stays in charge, as "Legacy Source".
    setStateChoice (params.learnProfile, legacySourceGoal);
    setStateChoice (params.learnProfile, eqLearnProfileIndexForId (xml->getStringAttribute (stateKey (&Parameters::learnProfile)).toStdString()));

    for (const auto& row : parameterRows)
        if (row.group == StateGroup::setting)
            restoreParameter (*xml, row.stateKey, row.info, row.slot.in (params));

    // Cuts: the saved values are the effective ones, so they become the automatic values (and
    // Hold's) too; the manual flags come last, after the bridge has heard the parameter writes.
    for (const auto& [cut, member] : cuts)
    {
        const float value = clamp01 (readStateNumber (*xml, stateKey (member), infoOf (member).defaultNumber()));
        setStateValue (params.*member, value);
        eqOverrides.restoreCut (cut, value, xml->getBoolAttribute (manualKey (member), false));
        correction.restoreCutSnapshot (cut, value);
    }

    // A state from before "bypass" was saved leaves the switch as the user has it.
    const auto bypassKey = stateKey (&Parameters::bypass);
    if (xml->hasAttribute (bypassKey))
        setStateSwitch (params.bypass, xml->getBoolAttribute (bypassKey));
}
