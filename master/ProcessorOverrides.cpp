// Manual overrides: the EQ parameter bridge's callbacks, the editor's band and release
// operations, and clearing overrides. A control the user touched stays where the user put it.
#include "master/PluginProcessor.h"

using namespace solmere;

//============================================================================== bridge callbacks
bool PellixAudioProcessor::isEqSlotAutomatic (int slot) const noexcept
{
    // Nothing is automatic unless correction exists and is on and the EQ section is enabled and
    // unlocked.
    if (params.correct == nullptr || ! isCorrectEnabled() || ! isEqSectionEnabled() || isEqSectionLocked())
        return false;
    // The two cut slots are checked before the range test and follow the auto-control manual
    // flags, not the band overrides.
    if (slot == EqParameterBridge::lowCutSlot)
        return ! autoManual[autoLowCut].load();
    if (slot == EqParameterBridge::highCutSlot)
        return ! autoManual[autoHighCut].load();
    if (slot < 0 || slot >= EqParameterBridge::numSlots)
        return false;
    // Amount slots and frequency slots both map to their band by modulo, so slot numBands + 2 is
    // band 2's frequency.
    const auto band = (size_t) (slot % numBands);
    // A band is driven automatically only when it holds a value and the user has not marked it
    // manual.
    return eqOverrides.held[band].load() && ! eqOverrides.manual[band].load();
}

float PellixAudioProcessor::eqSlotAutomaticValue (int slot) const noexcept
{
    if (slot == EqParameterBridge::lowCutSlot)
        return getLowCutNormalized();
    if (slot == EqParameterBridge::highCutSlot)
        return getHighCutNormalized();
    if (slot < 0 || slot >= EqParameterBridge::numSlots)
        return 0.5f;
    const auto band = (size_t) (slot % numBands);
    // Slots below numBands are amounts and the rest are frequencies; a slot out of range gives the
    // neutral 0.5.
    return slot < numBands ? eqOverrides.heldAmount[band].load() : eqOverrides.heldFrequency[band].load();
}

void PellixAudioProcessor::onEqSlotManualChange (int slot, float value) noexcept
{
    // A cut edit marks its control manual and stores the value the auto path would otherwise
    // replace.
    if (slot == EqParameterBridge::lowCutSlot || slot == EqParameterBridge::highCutSlot)
    {
        const auto control = slot == EqParameterBridge::lowCutSlot ? autoLowCut : autoHighCut;
        autoManual[(size_t) control].store (true);
        autoValue[(size_t) control].store (value);
        return;
    }
    if (slot < 0 || slot >= EqParameterBridge::numSlots)
        return;

    const int band = slot % numBands;
    const auto b = (size_t) band;
    // A band taken for the first time keeps its other control where it was.
    if (! eqOverrides.held[b].load())
    {
        // The current parameter is the seed; if the parameter is null the held value stays as it
        // was.
        eqOverrides.heldAmount[b].store (readParameter (params.bandAmount[b], eqOverrides.heldAmount[b].load()));
        eqOverrides.heldFrequency[b].store (readParameter (params.bandFrequency[b], eqOverrides.heldFrequency[b].load()));
    }
    (slot < numBands ? eqOverrides.heldAmount[b] : eqOverrides.heldFrequency[b]).store (value);
    eqOverrides.manual[b].store (true);
    eqOverrides.held[b].store (true);
}

//============================================================================== editor operations
void PellixAudioProcessor::setDimensionAmountFromEditor (int band, float value)
{
    // Pins the amount at once: held and manual are set, and both smoothed stores jump to the new
    // value so the display and EQ skip the glide.
    if (! isValidBand (band))
        return;
    const auto b = (size_t) band;
    const float v = clamp01 (value);
    eqOverrides.heldAmount[b].store (v);
    eqOverrides.held[b].store (true);
    eqOverrides.manual[b].store (true);
    pendingSmoothedAmount[b].store (v);
    smoothedBandAmounts[b].store (v);
    if (auto* p = params.bandAmount[b])
        p->setValueNotifyingHost (v);
}

void PellixAudioProcessor::setDimensionFrequencyFromEditor (int band, float value)
{
    if (! isValidBand (band))
        return;
    const auto b = (size_t) band;
    const float v = clamp01 (value);
    eqOverrides.heldFrequency[b].store (v);
    eqOverrides.manual[b].store (true);
    // The bridge hears this change as an outside edit and sets the held flag.
    if (auto* p = params.bandFrequency[b])
        p->setValueNotifyingHost (v);
}

// A valid band index only drops the manual flag, so a held band becomes automatic at its held
// value; 7 and 8 release the low and high cut.
void PellixAudioProcessor::allowEqAutomaticAdjustmentFromEditor (int index)
{
    if (isValidBand (index))
        eqOverrides.manual[(size_t) index].store (false);
    else if (index == 7)
        autoManual[autoLowCut].store (false);
    else if (index == 8)
        autoManual[autoHighCut].store (false);
}

float PellixAudioProcessor::getDimensionFrequencyNorm (int band) const
{
    if (! isValidBand (band))
        return 0.5f;
    return clamp01 (effectiveBandFrequency (band));
}

float PellixAudioProcessor::effectiveBandAmount (int band) const noexcept
{
    const auto b = (size_t) band;
    // The parameter value, or the held amount when the parameter is null, is handed to
    // eqOverrides.effectiveAmount, which makes the final choice.
    return eqOverrides.effectiveAmount (band, readParameter (params.bandAmount[b], eqOverrides.heldAmount[b].load()));
}

float PellixAudioProcessor::effectiveBandFrequency (int band) const noexcept
{
    const auto b = (size_t) band;
    return eqOverrides.effectiveFrequency (band, readParameter (params.bandFrequency[b], eqOverrides.heldFrequency[b].load()));
}

//============================================================================== clearing overrides
bool PellixAudioProcessor::isSectionFree (ControlSection section) const
{
    switch (section)
    {
        // A section is free only when it is enabled and unlocked; an unlisted section gives false.
        case ControlSection::eq: return isEqSectionEnabled() && ! isEqSectionLocked();
        case ControlSection::compressor: return isCompressorSectionEnabled() && ! isCompressorSectionLocked();
        case ControlSection::stereo: return isStereoSectionEnabled() && ! isStereoSectionLocked();
        case ControlSection::maximizer: return isMaximizerSectionEnabled() && ! isMaximizerSectionLocked();
    }
    return false;
}

void PellixAudioProcessor::resetAutoControlToParameter (AutoControl control)
{
    // The parameter value, or the row default when it has none, becomes the automatic value, its
    // snapshot and the restart point.
    const float value = readParameter (autoControlParameter (control), autoRow (control).defaultValue);
    autoValue[(size_t) control].store (value);
    autoSnapshot[(size_t) control].store (value);
    autoManual[(size_t) control].store (false);
}

void PellixAudioProcessor::clearManualOverrides()
{
    // Band manual flags clear but held flags stay, so held bands turn automatic at their held
    // values.
    for (auto& flag : eqOverrides.manual)
        flag.store (false);
    // The cuts are given back as they stand; every other control restarts from its parameter.
    for (int c = 0; c < numAutoControls; ++c)
    {
        const auto control = (AutoControl) c;
        if (autoRow (control).section == ControlSection::eq)
            autoManual[(size_t) c].store (false);
        else
            resetAutoControlToParameter (control);
    }
    // The dynamics measurement is also asked to restart.
    dynamicsMeasurementResetRequest.store (true);
}

void PellixAudioProcessor::clearManualOverridesForEnabledSections()
{
    // Unlike clearManualOverrides, this also drops held flags, and only in free sections;
    // enabled-but-locked or disabled sections keep every override, cuts included.
    if (isSectionFree (ControlSection::eq))
    {
        for (int b = 0; b < numBands; ++b)
        {
            eqOverrides.manual[(size_t) b].store (false);
            eqOverrides.held[(size_t) b].store (false);
        }
    }
    for (int c = 0; c < numAutoControls; ++c)
        if (isSectionFree (autoRow ((AutoControl) c).section))
            resetAutoControlToParameter ((AutoControl) c);
}
