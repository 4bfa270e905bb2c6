#pragma once

#include "core/DspMath.h"
#include "core/EqOverrides.h"
#include "core/HostParameterTable.h"
#include "core/StateAttributes.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace solmere
{
/** The seven bands in a saved state, as both programs keep them: per band its effective amount and
    frequency under their parameters' identifiers ("<key>Amount", "<key>Frequency"), its held flag ("<key>Manual") and its manual flag
    ("<key>Override"). */
void writeBandState (juce::ValueTree& state, const EqOverrides& eq);

/** Restores the seven bands. Older states kept the first five amounts under the bare band key; a
    state without a held flag holds every band it moved. The parameters go through the host, which the
    bridge hears as manual edits, so the flags are written once more afterwards. jumpTo (band, amount)
    lets the program move its smoothed amount at once. */
template <typename JumpTo>
void restoreBandState (const juce::XmlElement& xml, EqOverrides& eq, JumpTo&& jumpTo)
{
    const auto& params = eq.getParameters();
    for (int b = 0; b < numBands; ++b)
    {
        const juce::String key = bandKey (b);
        const auto bi = (size_t) b;
        const float flat = bandAmountInfo.defaultNumber();
        const float legacy = b < punch ? readStateNumber (xml, key, flat) : flat;
        const float amount = clamp01 (readStateNumber (xml, key + bandAmountInfo.id, legacy));
        const float frequency = clamp01 (readStateNumber (xml, key + bandFrequencyInfo.id, bandFrequencyInfo.defaultNumber()));
        const bool held = xml.getBoolAttribute (key + "Manual", std::abs (amount - flat) > 0.0001f);

        eq.restoreHeldValues (b, amount, frequency, held);
        setStateValue (params.amount[bi], amount);
        setStateValue (params.frequency[bi], frequency);
        eq.restoreFlags (b, held, xml.getBoolAttribute (key + "Override", false));
        jumpTo (b, amount);
    }
}
} // namespace solmere
