/*
 * Creates Parameters' pointers from the rows of parameterRows and reads a parameter's current
 * value by its member pointer. createAndAdd must run first: before it, every pointer is null and a
 * read falls back to its row's default.
 */
#include "master/Parameters.h"

#include "master/ParameterTable.h"

namespace solmere::master
{
void Parameters::createAndAdd (juce::AudioProcessor& processor)
{
    // Band parameters come first in host order, then the table's rows.
    addBandParameters (processor, bandAmount, bandFrequency);
    // The rows follow the lines of SOLMERE_MASTER_PARAMETERS, so reordering those lines changes
    // the index each host sees.
    for (const auto& row : parameterRows)
        row.slot.store (*this, addParameter (processor, row.info));
}

// readOrDefault finds the row whose slot is member; the float, bool and int overloads then read a
// number, a switch's state or a choice's index.
float Parameters::read (juce::AudioParameterFloat* Parameters::*member) const noexcept
{
    return readOrDefault (parameterRows, *this, member);
}

bool Parameters::read (juce::AudioParameterBool* Parameters::*member) const noexcept
{
    return readOrDefault (parameterRows, *this, member);
}

int Parameters::read (juce::AudioParameterChoice* Parameters::*member) const noexcept
{
    return readOrDefault (parameterRows, *this, member);
}
} // namespace solmere::master
