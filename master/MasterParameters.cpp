/*
 * Builds the host parameters from the band parameters and the masterParameterRows table, then
 * reads any one of them by its member pointer. createAndAdd must run before a read can return a
 * live value; until then a read goes through readOrDefault with the member still unset.
 */
#include "master/MasterParameters.h"

#include "master/MasterParameterTable.h"

namespace solmere
{
void MasterParameters::createAndAdd (juce::AudioProcessor& processor)
{
    // Band parameters come first in host order, then the table's rows.
    addBandParameters (processor, bandAmount, bandFrequency);
    // Each row's new parameter is stored into the member its slot names, so the table's row order
    // becomes the host's parameter order.
    for (const auto& row : masterParameterRows)
        row.slot.store (*this, addParameter (processor, row.info));
}

// The three overloads share one lookup; the member pointer's parameter type picks the return type.
float MasterParameters::read (juce::AudioParameterFloat* MasterParameters::*member) const noexcept
{
    return readOrDefault (masterParameterRows, *this, member);
}

bool MasterParameters::read (juce::AudioParameterBool* MasterParameters::*member) const noexcept
{
    return readOrDefault (masterParameterRows, *this, member);
}

int MasterParameters::read (juce::AudioParameterChoice* MasterParameters::*member) const noexcept
{
    return readOrDefault (masterParameterRows, *this, member);
}
} // namespace solmere
