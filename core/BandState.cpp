/*
 * Stores each band's effective amount and frequency, both clamped to 0..1, together with its held
 * and manual flags, under the property names restoreBandState reads back.
 */
#include "core/BandState.h"

#include "core/DspMath.h"

namespace solmere
{
void writeBandState (juce::ValueTree& state, const EqOverrides& eq)
{
    for (int b = 0; b < numBands; ++b)
    {
        const juce::String key = bandKey (b);
        state.setProperty (key + bandAmountInfo.id, (double) clamp01 (eq.effectiveAmount (b)), nullptr);
        state.setProperty (key + bandFrequencyInfo.id, (double) clamp01 (eq.effectiveFrequency (b)), nullptr);
        state.setProperty (key + "Manual", eq.isHeld (b), nullptr);
        state.setProperty (key + "Override", eq.isManual (b), nullptr);
    }
}
} // namespace solmere
