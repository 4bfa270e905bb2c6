/*
 * Keeps an automatic value, a Hold snapshot and a manual flag for each AutoControl in atomics. The
 * two cuts are the exception: their value and flag live in EqOverrides, and every call about them
 * is forwarded there, so callers can treat all eight controls alike. An editor edit clamps the
 * value, marks the control manual and then tells the host. A host change marks the control manual
 * without telling anyone. Resets and restores rewrite the snapshot as well, so a later Hold starts
 * from the value that was set.
 */
#include "master/AutomaticControls.h"

namespace solmere::master
{
AutomaticControls::AutomaticControls (const Parameters& parameters, EqOverrides& eqOverrides) noexcept
    : params (parameters), eq (eqOverrides)
{
    // Every slot is filled, the cuts' slots included, but for a cut only its snapshot is read
    // afterwards.
    for (int c = 0; c < numAutoControls; ++c)
    {
        values[(size_t) c].store (autoControlRows[c].info().defaultNumber());
        snapshots[(size_t) c].store (autoControlRows[c].info().defaultNumber());
        manual[(size_t) c].store (false);
    }
}

float AutomaticControls::parameterValue (AutoControl c) const noexcept
{
    // A missing host parameter falls back to the row's default, so callers always get a number.
    return readParameter (parameter (c), row (c).info().defaultNumber());
}

float AutomaticControls::effectiveValue (AutoControl c, bool correctOn) const noexcept
{
    // A cut's effective value is decided by EqOverrides, which is also given the correct switch.
    if (isCut (c))
        return eq.effectiveCut (cutOf (c), correctOn);
    const auto* p = parameter (c);
    if (p == nullptr)
        return row (c).info().defaultNumber();
    // The automatic value wins only while correction runs and the user has not taken the control.
    // Otherwise the host parameter's current value plays.
    if (correctOn && ! manual[(size_t) c].load())
        return values[(size_t) c].load();
    return p->get();
}

float AutomaticControls::value (AutoControl c) const noexcept
{
    return isCut (c) ? eq.getCutValue (cutOf (c)) : values[(size_t) c].load();
}

bool AutomaticControls::isManual (AutoControl c) const noexcept
{
    return isCut (c) ? eq.isCutManual (cutOf (c)) : manual[(size_t) c].load();
}

void AutomaticControls::setValue (AutoControl c, float v) noexcept
{
    if (isCut (c))
        eq.setCutValue (cutOf (c), v);
    else
        values[(size_t) c].store (v);
}

void AutomaticControls::takeFromEditor (AutoControl c, float v)
{
    if (isCut (c))
    {
        eq.editCut (cutOf (c), v);
        return;
    }
    // The editor value is clamped to the row's range before it is stored, so the parameter
    // conversion below never sees an out-of-range number.
    v = juce::jlimit ((float) row (c).info().minimum, (float) row (c).info().maximum, v);
    manual[(size_t) c].store (true);
    values[(size_t) c].store (v);
    // With no host parameter, only the internal value and flag change. setValueNotifyingHost takes
    // a 0..1 value, hence the conversion.
    if (auto* p = params.*(row (c).parameter()))
        p->setValueNotifyingHost (p->convertTo0to1 (v));
}

void AutomaticControls::takeFromHost (AutoControl c, float v) noexcept
{
    if (isCut (c))
    {
        eq.takeSlot (c == autoLowCut ? EqParameterBridge::lowCutSlot : EqParameterBridge::highCutSlot, v);
        return;
    }
    // The host value is stored as given, with no clamping, unlike takeFromEditor.
    values[(size_t) c].store (v);
    manual[(size_t) c].store (true);
}

void AutomaticControls::resetToParameter (AutoControl c) noexcept
{
    const float v = parameterValue (c);
    if (isCut (c))
    {
        // Passing false as the flag clears a cut's manual state, matching the non-cut branch.
        eq.restoreCut (cutOf (c), v, false);
    }
    else
    {
        values[(size_t) c].store (v);
        manual[(size_t) c].store (false);
    }
    // The snapshot is rewritten for cuts too, so a following Hold captures the reset value.
    snapshots[(size_t) c].store (v);
}

void AutomaticControls::restore (AutoControl c, float v, bool manualFlag) noexcept
{
    setValue (c, v);
    snapshots[(size_t) c].store (v);
    restoreManual (c, manualFlag);
}

void AutomaticControls::restoreManual (AutoControl c, bool manualFlag) noexcept
{
    // Restoring only a cut's flag hands back its current value, because restoreCut always sets
    // both the value and the flag.
    if (isCut (c))
        eq.restoreCut (cutOf (c), eq.getCutValue (cutOf (c)), manualFlag);
    else
        manual[(size_t) c].store (manualFlag);
}
} // namespace solmere::master
