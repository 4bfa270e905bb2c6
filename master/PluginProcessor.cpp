#include "master/PluginProcessor.h"

#include "core/DimensionState.h"
#include "master/PluginEditor.h"

using namespace solmere;

PellixAudioProcessor::PellixAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto& v : inputPeakDb)
        v.store (-100.0f);
    for (auto& v : outputTruePeakDb)
        v.store (-100.0f);
    for (auto& v : dimensionValues)
        v.store (0.5f);
    for (auto& v : smoothedBandAmounts)
        v.store (0.5f);

    params.createAndAdd (*this);
    params.stereoWidth->addListener (this);

    for (int b = 0; b < numBands; ++b)
        referenceShares[(size_t) b].store (masterProfiles[0].shares[(size_t) b]);

    for (int c = 0; c < numAutoControls; ++c)
    {
        autoValue[(size_t) c].store (autoRow ((AutoControl) c).defaultValue);
        autoManual[(size_t) c].store (false);
    }

    for (int b = 0; b < numBands; ++b)
    {
        pendingSmoothedAmount[(size_t) b].store (-1.0f);
        snapshotAmount[(size_t) b].store (0.5f);
        snapshotFrequency[(size_t) b].store (0.5f);
    }
    for (int c = 0; c < numAutoControls; ++c)
        autoSnapshot[(size_t) c].store (autoRow ((AutoControl) c).defaultValue);

    overallGainRamp.setCurrentAndTargetValue (1.0f);
    eqTrimRamp.setCurrentAndTargetValue (1.0f);
    gainMatchRamp.setCurrentAndTargetValue (1.0f);

    EqParameterBridge::Parameters slots {};
    for (int b = 0; b < numBands; ++b)
    {
        slots[(size_t) b] = params.bandAmount[(size_t) b];
        slots[(size_t) (numBands + b)] = params.bandFrequency[(size_t) b];
    }
    slots[EqParameterBridge::lowCutSlot] = params.lowCut;
    slots[EqParameterBridge::highCutSlot] = params.highCut;
    eqBridge = std::make_unique<EqParameterBridge> (
        slots,
        [this] (int slot) { return isEqSlotAutomatic (slot); },
        [this] (int slot) { return eqSlotAutomaticValue (slot); },
        [this] (int slot, float value) { onEqSlotManualChange (slot, value); });
}

PellixAudioProcessor::~PellixAudioProcessor()
{
    eqBridge.reset();
    params.stereoWidth->removeListener (this);
}

juce::AudioProcessorEditor* PellixAudioProcessor::createEditor()
{
    return new PellixAudioProcessorEditor (*this);
}

bool PellixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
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
    autoValue[autoStereoWidth].store (params.stereoWidth->convertFrom0to1 (newValue));
    autoManual[autoStereoWidth].store (true);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PellixAudioProcessor();
}
