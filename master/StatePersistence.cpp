// Saving and restoring the processor's state block: one flat XML element of attributes.
#include "master/PluginProcessor.h"

using namespace solmere;

namespace
{
const juce::Identifier stateType { "SolmereMasterState" };

// Older states stored the first five band amounts under the bare band key.
bool hasLegacyBareKey (int band) noexcept { return band < punch; }

void setPlain (juce::AudioParameterFloat* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (parameter->range.start, parameter->range.end, value)));
}

void setFlag (juce::AudioProcessorParameter* parameter, bool on)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void setIndex (juce::AudioParameterChoice* parameter, int index)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (0, parameter->choices.size() - 1, index)));
}

float readNumber (const juce::XmlElement& xml, const char* name, float fallback)
{
    const double value = xml.getDoubleAttribute (name, (double) fallback);
    // A NaN or infinity in a stored number falls back to the default instead of poisoning the processor.
    return std::isfinite (value) ? (float) value : fallback;
}
} // namespace

void PellixAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree state (stateType);
    auto number = [&state] (const juce::String& name, float value) { state.setProperty (name, (double) value, nullptr); };
    auto flag = [&state] (const juce::String& name, bool value) { state.setProperty (name, value, nullptr); };
    auto integer = [&state] (const juce::String& name, int value) { state.setProperty (name, value, nullptr); };

    for (int b = 0; b < numBands; ++b)
    {
        const juce::String key = bandKey (b);
        number (key + "Amount", clamp01 (eqOverrides.effectiveAmount (b)));
        number (key + "Frequency", getDimensionFrequencyNorm (b));
        flag (key + "Manual", eqOverrides.isHeld (b));
        flag (key + "Override", eqOverrides.isManual (b));
    }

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

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void PellixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return;

    // Bands: flags are written after the parameter changes, which would otherwise count as manual edits.
    for (int b = 0; b < numBands; ++b)
    {
        const juce::String key = bandKey (b);
        const auto bi = (size_t) b;
        const float legacy = hasLegacyBareKey (b) ? readNumber (*xml, key.toRawUTF8(), 0.5f) : 0.5f;
        const float amount = clamp01 (readNumber (*xml, (key + "Amount").toRawUTF8(), legacy));
        const float frequency = clamp01 (readNumber (*xml, (key + "Frequency").toRawUTF8(), 0.5f));
        const bool held = xml->getBoolAttribute (key + "Manual", std::abs (amount - 0.5f) > 0.0001f);

        eqOverrides.restoreHeldValues (b, amount, frequency, held);
        setPlain (params.bandAmount[bi], amount);
        setPlain (params.bandFrequency[bi], frequency);
        eqOverrides.restoreFlags (b, held, xml->getBoolAttribute (key + "Override", false));
        meters.postSmoothedAmountJump (b, amount);
    }

    const int mode = xml->getIntAttribute ("correctionMode", 0);
    const bool hold = xml->getBoolAttribute ("correctionHold", mode == 1);
    const bool correct = xml->getBoolAttribute ("correct", false);
    setIndex (params.correctionMode, mode > 0 ? 1 : 0);
    if (mode <= 0)
    {
        setFlag (params.correctionHold, false);
        correction.invalidateHold();
    }
    else if (! xml->hasAttribute ("correctionHold") || ! xml->getBoolAttribute ("correctionHold"))
    {
        correction.invalidateHold();
    }
    setFlag (params.correct, correct);
    if (! correct)
    {
        setFlag (params.correctionHold, false);
        correction.invalidateHold();
    }
    const bool holdOn = hold && mode > 0 && correct;
    setFlag (params.correctionHold, holdOn);
    if (! holdOn)
        correction.invalidateHold();

    const int profileIndex = xml->getBoolAttribute ("genreProfilesV1", false) ? xml->getIntAttribute ("sourceContext", 0) : 0;
    if (params.sourceContext != nullptr)
        params.sourceContext->setValueNotifyingHost ((float) clampMasterProfile (profileIndex) / (float) (numMasterProfiles - 1));
    learn.discard();
    requestProfileChange();

    setPlain (params.overallGain, readNumber (*xml, "overallGainDb", 0.0f));
    const auto saved = [&xml] (AutoControl control)
    {
        const auto& row = autoControlRows[control];
        return readNumber (*xml, row.stateKey, row.defaultValue);
    };
    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section != ControlSection::eq)
            setPlain (params.*(autoControlRows[c].parameter), saved ((AutoControl) c));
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
        setPlain (params.*(row.parameter), value);
        controls.restore (control, value, xml->getBoolAttribute (row.manualKey, false));
    }

    setFlag (params.eqEnabled, xml->getBoolAttribute ("eqEnabled", true));
    setFlag (params.compressorEnabled, xml->getBoolAttribute ("compressorEnabled", true));
    setFlag (params.stereoEnabled, xml->getBoolAttribute ("stereoEnabled", true));
    setFlag (params.maximizerEnabled, xml->getBoolAttribute ("maximizerEnabled", true));
    setFlag (params.eqLocked, xml->getBoolAttribute ("eqLocked", false));
    setFlag (params.compressorLocked, xml->getBoolAttribute ("compressorLocked", false));
    setFlag (params.stereoLocked, xml->getBoolAttribute ("stereoLocked", false));
    setFlag (params.maximizerLocked, xml->getBoolAttribute ("maximizerLocked", false));

    for (int c = 0; c < numAutoControls; ++c)
        if (autoControlRows[c].section != ControlSection::eq)
            controls.restoreManual ((AutoControl) c, xml->getBoolAttribute (autoControlRows[c].manualKey, false));

    setFlag (params.gainMatch, xml->getBoolAttribute ("gainMatch", false));
    setFlag (params.truePeak, xml->getBoolAttribute ("truePeak", true));
    setIndex (params.oversampling, xml->getIntAttribute ("oversampling", 2));
    setIndex (params.loudnessTarget, xml->getIntAttribute ("loudnessTarget", 2));
    setFlag (params.delta, xml->getBoolAttribute ("delta", false));
    setFlag (params.punchLock, xml->getBoolAttribute ("punchLock", true));
    setIndex (params.translationMode, xml->getIntAttribute ("translationMode", 0));

    // After the profile change above, so a stored learned profile survives its discard.
    LearnedProfile profile;
    profile.present = xml->getBoolAttribute ("learnedProfile", false);
    profile.dynamicsClass = juce::jlimit (0, 4, xml->getIntAttribute ("learnedDynamicsProfile", 0));
    BandValues referenceShares {};
    for (int i = 0; i < numBands; ++i)
    {
        profile.dimensions[(size_t) i] = clamp01 (readNumber (*xml, ("learnDimension" + juce::String (i)).toRawUTF8(), 0.5f));
        referenceShares[(size_t) i] = readNumber (*xml, ("referenceShare" + juce::String (i)).toRawUTF8(), masterProfiles[0].shares[(size_t) i]);
    }
    // Plausible ranges keep a damaged state from steering the correction anywhere absurd.
    profile.dynamics[0] = juce::jlimit (0.0f, 60.0f, readNumber (*xml, "learnDynamics0", 10.0f));
    profile.dynamics[1] = juce::jlimit (-100.0f, 0.0f, readNumber (*xml, "learnDynamics1", -18.0f));
    profile.dynamics[2] = juce::jlimit (0.0f, 2.0f, readNumber (*xml, "learnDynamics2", 0.08f));
    profile.stereo[0] = juce::jlimit (0.0f, 2.0f, readNumber (*xml, "learnStereo0", 0.42f));
    profile.stereo[1] = juce::jlimit (-1.0f, 1.0f, readNumber (*xml, "learnStereo1", 0.75f));
    learn.restore (profile, xml->getIntAttribute ("learnPassageCount", 0));
    reference.restore (xml->getBoolAttribute ("referenceProfile", false), referenceShares);

    for (int b = 0; b < numBands; ++b)
        meters.publishSmoothedAmount (b, eqOverrides.getHeldAmount (b));
}
