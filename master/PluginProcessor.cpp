// Construction and wiring: parameters, the EQ bookkeeping and its bridge, buses and the editor.
#include "master/PluginProcessor.h"

#include "master/PluginEditor.h"

using namespace solmere;
using namespace solmere::master;

PellixAudioProcessor::PellixAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Must come first: every line below reads pointers that createAndAdd fills, and they are null
    // until then.
    params.createAndAdd (*this);
    // parameterValueChanged catches each change of stereoWidth through this listener; the
    // destructor removes it.
    params.stereoWidth->addListener (this);

    // Gathers the band arrays and the two cuts into one set of slots shared by eqOverrides and the
    // bridge.
    EqParameters eqParameters;
    eqParameters.amount = params.bandAmount;
    eqParameters.frequency = params.bandFrequency;
    eqParameters.lowCut = params.lowCut;
    eqParameters.highCut = params.highCut;
    eqOverrides.bindParameters (eqParameters);

    // The bridge publishes a slot only while the EQ automation is on and that slot is automatic,
    // reads its value from eqOverrides, and hands a slot moved by the host to takeSlot at the
    // value it arrived with.
    eqBridge = std::make_unique<EqParameterBridge> (
        eqParameters.slots(),
        [this] (int slot) { return isEqAutomationOn() && eqOverrides.isSlotAutomatic (slot); },
        [this] (int slot) { return eqOverrides.slotAutomaticValue (slot, isCorrectEnabled()); },
        [this] (int slot, float value) { eqOverrides.takeSlot (slot, value); });
}

PellixAudioProcessor::~PellixAudioProcessor()
{
    // Resetting it first stops its callbacks, which capture this, before the other members they
    // read are torn down.
    eqBridge.reset();
    params.stereoWidth->removeListener (this);
}

juce::AudioProcessorEditor* PellixAudioProcessor::createEditor()
{
    return new PellixAudioProcessorEditor (*this);
}

bool PellixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only mono or stereo output is accepted, with the input in the same layout: mono in with
    // stereo out is refused.
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void PellixAudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any move of "stereoWidth", by the host, automation or the editor, hands width to the user.
    if (parameterIndex != params.stereoWidth->getParameterIndex())
        return;
    // The normalised value is converted back into the parameter's own width range before
    // takeFromHost gives width to the user.
    controls.takeFromHost (autoStereoWidth, params.stereoWidth->convertFrom0to1 (newValue));
}

bool PellixAudioProcessor::isEqAutomationOn() const noexcept
{
    // Returns false while params.correct is null, before the section getters are evaluated.
    return params.correct != nullptr && isCorrectEnabled() && isEqSectionEnabled() && ! isEqSectionLocked();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's plug-in factory; the caller owns the returned processor.
    return new PellixAudioProcessor();
}
