// Saving and restoring the processor's state block: one flat XML element of attributes.
#include "master/PluginProcessor.h"

#include "core/BandState.h"
#include "core/StateAttributes.h"

using namespace solmere;

namespace
{
const juce::Identifier stateType { "SolmereMasterState" };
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
    flag ("correctionHold", mode == 1 && readParameter (params.correctionHold, false));
    integer ("sourceContext", getSourceContext());
    flag ("genreProfilesV1", true);
    number ("overallGainDb", getOverallGainDb());
    // The automatic controls' effective values in table order, then the cuts' manual flags; the
    // other manual flags follow the section switches.
    for (int c = 0; c < numAutoControls; ++c)
        number (autoControlRows[c].stateKey, controls.effectiveValue ((AutoControl) c, isCorrectEnabled()));
    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section == ControlSection::eq)
            flag (autoControlRows[c].manualKey, controls.isManual ((AutoControl) c));
    flag ("eqEnabled", isEqSectionEnabled());
    flag ("compressorEnabled", isCompressorSectionEnabled());
    flag ("stereoEnabled", isStereoSectionEnabled());
    flag ("maximizerEnabled", isMaximizerSectionEnabled());
    flag ("eqLocked", isEqSectionLocked());
    flag ("compressorLocked", isCompressorSectionLocked());
    flag ("stereoLocked", isStereoSectionLocked());
    flag ("maximizerLocked", isMaximizerSectionLocked());
    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section != ControlSection::eq)
            flag (autoControlRows[c].manualKey, controls.isManual ((AutoControl) c));
    flag ("gainMatch", isGainMatchEnabled());
    flag ("truePeak", isTruePeakEnabled());
    integer ("oversampling", getOversamplingChoice());
    integer ("loudnessTarget", getLoudnessTargetChoice());
    flag ("delta", isDeltaEnabled());
    flag ("punchLock", isPunchLockEnabled());
    integer ("translationMode", getTranslationMode());

    const auto profile = learn.getProfile();
    flag ("learnedProfile", profile.present);
    integer ("learnPassageCount", learn.getPassageCount());
    integer ("learnedDynamicsProfile", profile.dynamicsClass);
    flag ("referenceProfile", reference.isPresent());
    for (int i = 0; i < numBands; ++i)
    {
        number ("learnDimension" + juce::String (i), profile.dimensions[(size_t) i]);
        number ("referenceShare" + juce::String (i), reference.getShare (i));
    }
    for (int i = 0; i < 3; ++i)
        number ("learnDynamics" + juce::String (i), profile.dynamics[(size_t) i]);
    for (int i = 0; i < 2; ++i)
        number ("learnStereo" + juce::String (i), profile.stereo[(size_t) i]);
    // Hosts do not all restore the plug-in's own "bypass" parameter with a session, so the state
    // carries it; the host's own bypass (LV2's enabled port) stays the host's.
    flag ("bypass", readParameter (params.bypass, false));

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void PellixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isCompleteStateBlock (data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return;

    // Bands: flags are written after the parameter changes, which would otherwise count as manual edits.
    restoreBandState (*xml, eqOverrides, [this] (int band, float amount) { meters.postSmoothedAmountJump (band, amount); });

    const int mode = xml->getIntAttribute ("correctionMode", 0);
    const bool hold = xml->getBoolAttribute ("correctionHold", mode == 1);
    const bool correct = xml->getBoolAttribute ("correct", false);
    setStateChoice (params.correctionMode, mode > 0 ? 1 : 0);
    if (mode <= 0)
    {
        setStateSwitch (params.correctionHold, false);
        correction.invalidateHold();
    }
    else if (! xml->hasAttribute ("correctionHold") || ! xml->getBoolAttribute ("correctionHold"))
    {
        correction.invalidateHold();
    }
    setStateSwitch (params.correct, correct);
    if (! correct)
    {
        setStateSwitch (params.correctionHold, false);
        correction.invalidateHold();
    }
    const bool holdOn = hold && mode > 0 && correct;
    setStateSwitch (params.correctionHold, holdOn);
    if (! holdOn)
        correction.invalidateHold();

    const int profileIndex = xml->getBoolAttribute ("genreProfilesV1", false) ? xml->getIntAttribute ("sourceContext", 0) : 0;
    if (params.sourceContext != nullptr)
        params.sourceContext->setValueNotifyingHost ((float) clampMasterProfile (profileIndex) / (float) (numMasterProfiles - 1));
    learn.discard();
    requestProfileChange();

    setStateValue (params.overallGain, readStateNumber (*xml, "overallGainDb", 0.0f));
    const auto saved = [&xml] (AutoControl control)
    {
        const auto& row = autoControlRows[control];
        return readStateNumber (*xml, row.stateKey, row.defaultValue);
    };
    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section != ControlSection::eq)
            setStateValue (params.*(autoControlRows[c].parameter), saved ((AutoControl) c));
    const auto& width = autoControlRows[autoStereoWidth];
    controls.setValue (autoStereoWidth, juce::jlimit (width.minimum, width.maximum, saved (autoStereoWidth)));
    // The saved values are the effective ones; restoring them only into the parameters (which snap to
    // their steps) would let the automatic values, and so the sound while "correct" is on, fall back
    // to their defaults.
    for (int c = 0; c < numAutoControls; ++c)
    {
        const auto control = (AutoControl) c;
        const auto* parameter = controls.parameter (control);
        if (autoControlRows[c].dynamicsTarget < 0 || parameter == nullptr)
            continue;
        const float value = juce::jlimit (parameter->range.start, parameter->range.end, saved (control));
        controls.setValue (control, value);
        controls.setSnapshot (control, value);
    }

    for (int c = 0; c < numAutoControls; ++c)
    {
        const auto control = (AutoControl) c;
        const auto& row = autoControlRows[c];
        if (row.section != ControlSection::eq)
            continue;
        const float value = clamp01 (saved (control));
        setStateValue (params.*(row.parameter), value);
        controls.restore (control, value, xml->getBoolAttribute (row.manualKey, false));
    }

    setStateSwitch (params.eqEnabled, xml->getBoolAttribute ("eqEnabled", true));
    setStateSwitch (params.compressorEnabled, xml->getBoolAttribute ("compressorEnabled", true));
    setStateSwitch (params.stereoEnabled, xml->getBoolAttribute ("stereoEnabled", true));
    setStateSwitch (params.maximizerEnabled, xml->getBoolAttribute ("maximizerEnabled", true));
    setStateSwitch (params.eqLocked, xml->getBoolAttribute ("eqLocked", false));
    setStateSwitch (params.compressorLocked, xml->getBoolAttribute ("compressorLocked", false));
    setStateSwitch (params.stereoLocked, xml->getBoolAttribute ("stereoLocked", false));
    setStateSwitch (params.maximizerLocked, xml->getBoolAttribute ("maximizerLocked", false));

    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section != ControlSection::eq)
            controls.restoreManual ((AutoControl) c, xml->getBoolAttribute (autoControlRows[c].manualKey, false));

    setStateSwitch (params.gainMatch, xml->getBoolAttribute ("gainMatch", false));
    setStateSwitch (params.truePeak, xml->getBoolAttribute ("truePeak", true));
    setStateChoice (params.oversampling, xml->getIntAttribute ("oversampling", 2));
    setStateChoice (params.loudnessTarget, xml->getIntAttribute ("loudnessTarget", 2));
    setStateSwitch (params.delta, xml->getBoolAttribute ("delta", false));
    setStateSwitch (params.punchLock, xml->getBoolAttribute ("punchLock", true));
    setStateChoice (params.translationMode, xml->getIntAttribute ("translationMode", 0));

    // After the profile change above, so a stored learned profile survives its discard.
    LearnedProfile profile;
    profile.present = xml->getBoolAttribute ("learnedProfile", false);
    profile.dynamicsClass = juce::jlimit (0, 4, xml->getIntAttribute ("learnedDynamicsProfile", 0));
    BandValues referenceShares {};
    for (int i = 0; i < numBands; ++i)
    {
        profile.dimensions[(size_t) i] = clamp01 (readStateNumber (*xml, ("learnDimension" + juce::String (i)).toRawUTF8(), 0.5f));
        referenceShares[(size_t) i] = readStateNumber (*xml, ("referenceShare" + juce::String (i)).toRawUTF8(), masterProfiles[0].shares[(size_t) i]);
    }
    // Plausible ranges keep a damaged state from steering the correction anywhere absurd.
    profile.dynamics[0] = juce::jlimit (0.0f, 60.0f, readStateNumber (*xml, "learnDynamics0", 10.0f));
    profile.dynamics[1] = juce::jlimit (-100.0f, 0.0f, readStateNumber (*xml, "learnDynamics1", -18.0f));
    profile.dynamics[2] = juce::jlimit (0.0f, 2.0f, readStateNumber (*xml, "learnDynamics2", 0.08f));
    profile.stereo[0] = juce::jlimit (0.0f, 2.0f, readStateNumber (*xml, "learnStereo0", 0.42f));
    profile.stereo[1] = juce::jlimit (-1.0f, 1.0f, readStateNumber (*xml, "learnStereo1", 0.75f));
    learn.restore (profile, xml->getIntAttribute ("learnPassageCount", 0));
    reference.restore (xml->getBoolAttribute ("referenceProfile", false), referenceShares);

    for (int b = 0; b < numBands; ++b)
        meters.publishSmoothedAmount (b, eqOverrides.getHeldAmount (b));

    // A state from before "bypass" was saved leaves the switch as the user has it.
    if (xml->hasAttribute ("bypass"))
        setStateSwitch (params.bypass, xml->getBoolAttribute ("bypass"));
}
