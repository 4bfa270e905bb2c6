// Construction and wiring: parameters, the EQ bookkeeping and its bridge, buses and the editor.
#include "eq/PluginProcessor.h"

#include "core/ParameterReads.h"
#include "eq/PluginEditor.h"

using namespace solmere;
using namespace solmere::eq;

PellixAudioProcessor::PellixAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Parameters must exist first: eqParameters() reads their pointers for both the overrides and
    // the bridge.
    params.createAndAdd (*this);

    // The same pointer set is bound to the overrides and handed to the bridge. The bridge's
    // callbacks ask eqOverrides whether a slot is automatic and what its value is, and pass values
    // to takeSlot.
    const auto eqParameters = params.eqParameters();
    eqOverrides.bindParameters (eqParameters);
    // Both cuts start at 0.
    eqOverrides.setCutValue (EqOverrides::lowCut, 0.0f);
    eqOverrides.setCutValue (EqOverrides::highCut, 0.0f);

    // The bridge publishes only while the correction is on.
    eqBridge = std::make_unique<EqParameterBridge> (
        eqParameters.slots(),
        [this] (int slot) { return params.correct != nullptr && isCorrectEnabled() && eqOverrides.isSlotAutomatic (slot); },
        [this] (int slot) { return eqOverrides.slotAutomaticValue (slot, isCorrectEnabled()); },
        [this] (int slot, float value) { eqOverrides.takeSlot (slot, value); });
}

PellixAudioProcessor::~PellixAudioProcessor()
{
    // Destroyed first, while params and eqOverrides, which its callbacks reach through this, still
    // exist.
    eqBridge.reset();
}

juce::AudioProcessorEditor* PellixAudioProcessor::createEditor()
{
    return new PellixAudioProcessorEditor (*this);
}

bool PellixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    // Output must be mono or stereo, and input must match it; stereo in with mono out is rejected.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's plugin entry point; each call returns a new processor for the host.
    return new PellixAudioProcessor();
}
