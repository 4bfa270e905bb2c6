/*
 * Keeps the EQ override state as separate atomics and applies the rules that decide which value
 * each band and cut plays. Three groups of writers share it: the bridge callbacks, the editor
 * operations that mark a band or cut manual and notify the host, and the automatic writers the
 * correction calls each block. Slot numbers follow EqParameters::slots: 0..6 amounts, 7..13
 * frequencies, 14 low cut, 15 high cut.
 */
#include "core/EqOverrides.h"

#include "core/DspMath.h"
#include "core/HostParameterTable.h"
#include "core/ParameterReads.h"

namespace solmere
{
EqParameterBridge::Parameters EqParameters::slots() const noexcept
{
    // A slot whose parameter is missing stays null, and the bridge skips null slots.
    EqParameterBridge::Parameters slots {};
    for (int b = 0; b < numBands; ++b)
    {
        slots[(size_t) b] = amount[(size_t) b];
        slots[(size_t) (numBands + b)] = frequency[(size_t) b];
    }
    slots[EqParameterBridge::lowCutSlot] = lowCut;
    slots[EqParameterBridge::highCutSlot] = highCut;
    return slots;
}

namespace
{
    const ParameterInfo& cutInfo (EqOverrides::Cut cut) noexcept
    {
        // Any value other than lowCut, numCuts included, maps to the high cut's info.
        return cut == EqOverrides::lowCut ? lowCutInfo : highCutInfo;
    }
} // namespace

void EqOverrides::reset() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        heldAmount[(size_t) b].store (bandAmountInfo.defaultNumber());
        heldFrequency[(size_t) b].store (bandFrequencyInfo.defaultNumber());
        held[(size_t) b].store (false);
        manual[(size_t) b].store (false);
    }
    for (int c = 0; c < numCuts; ++c)
    {
        cutValue[(size_t) c].store (cutInfo ((Cut) c).defaultNumber());
        cutManual[(size_t) c].store (false);
    }
}

// numCuts means "not a cut", and callers then treat the slot as a band slot.
EqOverrides::Cut EqOverrides::cutForSlot (int slot) noexcept
{
    if (slot == EqParameterBridge::lowCutSlot)
        return lowCut;
    if (slot == EqParameterBridge::highCutSlot)
        return highCut;
    return numCuts;
}

//============================================================================== reading
float EqOverrides::amountParameterValue (int band) const noexcept
{
    const auto b = (size_t) band;
    // With the parameter missing, the held value is read back, so the band reports what it last
    // held.
    return readParameter (params.amount[b], heldAmount[b].load());
}

float EqOverrides::frequencyParameterValue (int band) const noexcept
{
    const auto b = (size_t) band;
    return readParameter (params.frequency[b], heldFrequency[b].load());
}

float EqOverrides::effectiveAmount (int band) const noexcept
{
    const auto b = (size_t) band;
    return held[b].load() ? heldAmount[b].load() : amountParameterValue (band);
}

float EqOverrides::effectiveFrequency (int band) const noexcept
{
    const auto b = (size_t) band;
    return held[b].load() ? heldFrequency[b].load() : frequencyParameterValue (band);
}

float EqOverrides::cutParameterValue (Cut cut) const noexcept
{
    return readParameter (cutParameter (cut), cutInfo (cut).defaultNumber());
}

float EqOverrides::effectiveCut (Cut cut, bool correctOn) const noexcept
{
    const auto* parameter = cutParameter (cut);
    // A missing cut parameter gives the default, whatever correctOn and the stored cut value are.
    if (parameter == nullptr)
        return cutInfo (cut).defaultNumber();
    // The automatic value applies only while "correct" is on and the user has not taken the cut.
    if (correctOn && ! cutManual[(size_t) cut].load())
        return cutValue[(size_t) cut].load();
    return parameter->get();
}

//============================================================================== bridge callbacks
bool EqOverrides::isSlotAutomatic (int slot) const noexcept
{
    // Cuts are tested before the range check, because their slots 14 and 15 also lie inside
    // 0..numSlots.
    const auto cut = cutForSlot (slot);
    if (cut != numCuts)
        return ! cutManual[(size_t) cut].load();
    if (slot < 0 || slot >= EqParameterBridge::numSlots)
        return false;
    // The modulo maps amount slot b and frequency slot 7 + b to the same band; for example, slot 9
    // gives band 2.
    const auto band = (size_t) (slot % numBands);
    // A band is automatic only while the correction holds it and the user has not taken it.
    return held[band].load() && ! manual[band].load();
}

float EqOverrides::slotAutomaticValue (int slot, bool correctOn) const noexcept
{
    const auto cut = cutForSlot (slot);
    if (cut != numCuts)
        return effectiveCut (cut, correctOn);
    if (slot < 0 || slot >= EqParameterBridge::numSlots)
        return 0.5f;
    const auto band = (size_t) (slot % numBands);
    // Slot 3 reads heldAmount[3], and slot 10 reads heldFrequency[3].
    return slot < numBands ? heldAmount[band].load() : heldFrequency[band].load();
}

void EqOverrides::takeSlot (int slot, float value) noexcept
{
    const auto cut = cutForSlot (slot);
    if (cut != numCuts)
    {
        // The manual flag is set first, so an automatic read of this cut stops using cutValue
        // before it changes.
        cutManual[(size_t) cut].store (true);
        cutValue[(size_t) cut].store (value);
        return;
    }
    if (slot < 0 || slot >= EqParameterBridge::numSlots)
        return;

    const int band = slot % numBands;
    const auto b = (size_t) band;
    // A band taken for the first time keeps its other control where it was.
    if (! held[b].load())
    {
        heldAmount[b].store (amountParameterValue (band));
        heldFrequency[b].store (frequencyParameterValue (band));
    }
    (slot < numBands ? heldAmount[b] : heldFrequency[b]).store (value);
    // Values are stored before the flags, so a reader that loads held and then the held values
    // sees the new values.
    manual[b].store (true);
    held[b].store (true);
}

//============================================================================== editor operations
float EqOverrides::holdManualAmount (int band, float value) noexcept
{
    const auto b = (size_t) band;
    // The clamped value is returned so that editAmount hands the same number to beforeNotify and
    // to the host.
    const float v = clamp01 (value);
    heldAmount[b].store (v);
    held[b].store (true);
    manual[b].store (true);
    return v;
}

void EqOverrides::editFrequency (int band, float value)
{
    // Bands outside 0..6 are ignored, and no held flag is set here.
    if (! isValidBand (band))
        return;
    const auto b = (size_t) band;
    const float v = clamp01 (value);
    heldFrequency[b].store (v);
    manual[b].store (true);
    // The bridge hears this change as an outside edit and sets the held flag.
    if (auto* p = params.frequency[b])
        p->setValueNotifyingHost (v);
}

void EqOverrides::editCut (Cut cut, float value)
{
    // Clamped to 0..1, stored as the cut's value, then converted to the parameter's normalised
    // form for the host.
    const float v = clamp01 (value);
    cutManual[(size_t) cut].store (true);
    cutValue[(size_t) cut].store (v);
    if (auto* p = cutParameter (cut))
        p->setValueNotifyingHost (p->convertTo0to1 (v));
}

void EqOverrides::release (int index) noexcept
{
    // The index is a band 0..6, 7 for the low cut or 8 for the high cut; any other index does
    // nothing.
    if (isValidBand (index))
        manual[(size_t) index].store (false);
    else if (index == numBands)
        cutManual[lowCut].store (false);
    else if (index == numBands + 1)
        cutManual[highCut].store (false);
}

void EqOverrides::clearManualFlags() noexcept
{
    for (auto& flag : manual)
        flag.store (false);
    for (auto& flag : cutManual)
        flag.store (false);
}

void EqOverrides::releaseToParameters() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        manual[(size_t) b].store (false);
        held[(size_t) b].store (false);
    }
    for (int c = 0; c < numCuts; ++c)
    {
        // Cut values are copied from their parameters, so effectiveCut gives the parameter's
        // number whether "correct" is on or off, until an automatic writer changes them.
        cutValue[(size_t) c].store (cutParameterValue ((Cut) c));
        cutManual[(size_t) c].store (false);
    }
}

void EqOverrides::holdParameterValuesOfAutomaticBands() noexcept
{
    // Manual bands and bands that are not held are skipped; hold clamps the parameter values it is
    // given.
    for (int b = 0; b < numBands; ++b)
        if (isHeld (b) && ! isManual (b))
            hold (b, amountParameterValue (b), frequencyParameterValue (b));
}

//============================================================================== automatic writers
void EqOverrides::hold (int band, float amount, float frequency) noexcept
{
    const auto b = (size_t) band;
    // Only this writer clamps; holdAmount, setHeldFrequency and the restore functions store values
    // as given.
    heldAmount[b].store (clamp01 (amount));
    heldFrequency[b].store (clamp01 (frequency));
    held[b].store (true);
}

void EqOverrides::holdAmount (int band, float amount) noexcept
{
    // The manual flag is left as it was.
    heldAmount[(size_t) band].store (amount);
    held[(size_t) band].store (true);
}

void EqOverrides::setHeldFrequency (int band, float frequency) noexcept
{
    heldFrequency[(size_t) band].store (frequency);
}

//============================================================================== restoring
void EqOverrides::restoreHeldValues (int band, float amount, float frequency, bool isHeld) noexcept
{
    // No range check: band must be 0..6.
    const auto b = (size_t) band;
    heldAmount[b].store (amount);
    heldFrequency[b].store (frequency);
    held[b].store (isHeld);
}

void EqOverrides::restoreFlags (int band, bool isHeld, bool isManual) noexcept
{
    held[(size_t) band].store (isHeld);
    manual[(size_t) band].store (isManual);
}

void EqOverrides::restoreCut (Cut cut, float value, bool isManual) noexcept
{
    cutValue[(size_t) cut].store (value);
    cutManual[(size_t) cut].store (isManual);
}
} // namespace solmere
