/*
 * Builds the host-visible choice lists and registers every EQ parameter, storing each created
 * pointer in its EqHostParameters member. The typed read overloads and eqParameters then give the
 * rest of the plug-in those values and pointers.
 */
#include "eq/EqHostParameters.h"

#include "eq/EqParameterTable.h"

namespace solmere
{
juce::StringArray sourceContextChoices()
{
    juce::StringArray names;
    for (int c = 0; c < numSourceContexts; ++c)
        names.add (sourceContextName (c));
    return names;
}

juce::StringArray learnGoalChoices()
{
    juce::StringArray names;
    // Choice indices follow this order: the goal rows first, then Auto, then Legacy.
    for (const auto& goal : eqLearnProfiles)
        names.add (juce::String::fromUTF8 (goal.profile.name));
    names.add (juce::String::fromUTF8 (autoSourceGoalName));
    names.add (juce::String::fromUTF8 (legacySourceGoalName));
    return names;
}

void EqHostParameters::createAndAdd (juce::AudioProcessor& processor)
{
    // Band parameters come first in host order, then the table's rows.
    addBandParameters (processor, bandAmount, bandFrequency);
    // Each row's slot stores the returned pointer in the member that the row names.
    for (const auto& row : eqParameterRows)
        row.slot.store (*this, addParameter (processor, row.info));
}

float EqHostParameters::read (juce::AudioParameterFloat* EqHostParameters::*member) const noexcept
{
    // The read resolves through the row that the table holds for member.
    return readOrDefault (eqParameterRows, *this, member);
}

bool EqHostParameters::read (juce::AudioParameterBool* EqHostParameters::*member) const noexcept
{
    return readOrDefault (eqParameterRows, *this, member);
}

int EqHostParameters::read (juce::AudioParameterChoice* EqHostParameters::*member) const noexcept
{
    return readOrDefault (eqParameterRows, *this, member);
}

EqParameters EqHostParameters::eqParameters() const noexcept
{
    EqParameters eq;
    eq.amount = bandAmount;
    eq.frequency = bandFrequency;
    eq.lowCut = lowCut;
    eq.highCut = highCut;
    return eq;
}
} // namespace solmere
