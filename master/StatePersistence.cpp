// Saving and restoring the processor's state block: one flat XML element of attributes.
#include "master/PluginProcessor.h"

#include "core/BandState.h"
#include "core/StateAttributes.h"

using namespace solmere;
using namespace solmere::master;

namespace
{
const juce::Identifier stateType { "SolmereMasterState" };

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

// Every row of the group in host order, as the table says it is saved.
void saveGroup (juce::ValueTree& state, const Parameters& params, StateGroup group)
{
    for (const auto& row : parameterRows)
        if (row.group == group)
            saveParameter (state, row.stateKey, row.info, row.slot.in (params));
}

void restoreGroup (const juce::XmlElement& state, const Parameters& params, StateGroup group)
{
    for (const auto& row : parameterRows)
        if (row.group == group)
            restoreParameter (state, row.stateKey, row.info, row.slot.in (params));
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
    flag (stateKey (&Parameters::correctionHold), mode == 1 && params.read (&Parameters::correctionHold));
    integer (stateKey (&Parameters::sourceContext), getSourceContext());
    flag ("genreProfilesV1", true);
    saveGroup (state, params, StateGroup::gain);
    // The automatic controls' effective values in table order, then the cuts' manual flags; the
    // other manual flags follow the section switches.
    for (int c = 0; c < numAutoControls; ++c)
        number (autoControlRows[c].stateKey(), controls.effectiveValue ((AutoControl) c, isCorrectEnabled()));
    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section() == ControlSection::eq)
            flag (autoControlRows[c].manualKey, controls.isManual ((AutoControl) c));
    saveGroup (state, params, StateGroup::section);
    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section() != ControlSection::eq)
            flag (autoControlRows[c].manualKey, controls.isManual ((AutoControl) c));
    saveGroup (state, params, StateGroup::setting);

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
    flag (stateKey (&Parameters::bypass), params.read (&Parameters::bypass));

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

    const auto modeKey = stateKey (&Parameters::correctionMode);
    const auto holdKey = stateKey (&Parameters::correctionHold);
    const int mode = xml->getIntAttribute (modeKey, infoOf (&Parameters::correctionMode).defaultIndex());
    // A state without the Hold key held whenever it was in Follow.
    const bool hold = xml->getBoolAttribute (holdKey, mode == 1);
    const bool correct = xml->getBoolAttribute (stateKey (&Parameters::correct), infoOf (&Parameters::correct).defaultOn());
    setStateChoice (params.correctionMode, mode > 0 ? 1 : 0);
    if (mode <= 0)
    {
        setStateSwitch (params.correctionHold, false);
        correction.invalidateHold();
    }
    else if (! xml->hasAttribute (holdKey) || ! xml->getBoolAttribute (holdKey))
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

    // States from before the genre profiles start at the first profile.
    const int firstProfile = infoOf (&Parameters::sourceContext).defaultIndex();
    const int profileIndex = xml->getBoolAttribute ("genreProfilesV1", false)
                                 ? xml->getIntAttribute (stateKey (&Parameters::sourceContext), firstProfile)
                                 : firstProfile;
    if (params.sourceContext != nullptr)
        params.sourceContext->setValueNotifyingHost ((float) clampMasterProfile (profileIndex) / (float) (numMasterProfiles - 1));
    learn.discard();
    requestProfileChange();

    restoreGroup (*xml, params, StateGroup::gain);
    const auto saved = [&xml] (AutoControl control)
    {
        const auto& row = autoControlRows[control];
        return readStateNumber (*xml, row.stateKey(), row.info().defaultNumber());
    };
    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section() != ControlSection::eq)
            setStateValue (params.*(autoControlRows[c].parameter()), saved ((AutoControl) c));
    const auto& width = autoControlRows[autoStereoWidth].info();
    controls.setValue (autoStereoWidth, juce::jlimit ((float) width.minimum, (float) width.maximum, saved (autoStereoWidth)));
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
        if (row.section() != ControlSection::eq)
            continue;
        const float value = clamp01 (saved (control));
        setStateValue (params.*(row.parameter()), value);
        controls.restore (control, value, xml->getBoolAttribute (row.manualKey, false));
    }

    restoreGroup (*xml, params, StateGroup::section);

    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section() != ControlSection::eq)
            controls.restoreManual ((AutoControl) c, xml->getBoolAttribute (autoControlRows[c].manualKey, false));

    restoreGroup (*xml, params, StateGroup::setting);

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
    const auto bypassKey = stateKey (&Parameters::bypass);
    if (xml->hasAttribute (bypassKey))
        setStateSwitch (params.bypass, xml->getBoolAttribute (bypassKey));
}
