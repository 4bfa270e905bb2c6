/*
 * Builds the two choice lists the parameter table uses and implements Parameters on top of that
 * table. createAndAdd adds the band parameters, then one parameter per row, storing each returned
 * pointer in the row's member. The read overloads take the row's default when a pointer is null.
 * eqParameters gathers the band and cut pointers for the override bookkeeping.
 */
#include "eq/Parameters.h"

#include "eq/ParameterTable.h"

namespace solmere::eq
{
juce::StringArray sourceContextChoices()
{
    juce::StringArray names;
    // Choice index equals the SourceContext value, Auto (1) included, so a stored choice can be
    // used directly as a context.
    for (int c = 0; c < numSourceContexts; ++c)
        names.add (sourceContextName (c));
    return names;
}

juce::StringArray learnGoalChoices()
{
    juce::StringArray names;
    // Fifteen row names, then Auto and Legacy, so the choices land on indices 15 and 16 as
    // autoSourceGoal and legacySourceGoal expect.
    for (const auto& goal : eqLearnProfiles)
        names.add (juce::String::fromUTF8 (goal.profile.name));
    names.add (juce::String::fromUTF8 (autoSourceGoalName));
    names.add (juce::String::fromUTF8 (legacySourceGoalName));
    return names;
}

void Parameters::createAndAdd (juce::AudioProcessor& processor)
{
    // Band parameters come first in host order, then the table's rows.
    addBandParameters (processor, bandAmount, bandFrequency);
    for (const auto& row : parameterRows)
        row.slot.store (*this, addParameter (processor, row.info));
}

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

EqParameters Parameters::eqParameters() const noexcept
{
    EqParameters eq;
    eq.amount = bandAmount;
    eq.frequency = bandFrequency;
    eq.lowCut = lowCut;
    eq.highCut = highCut;
    return eq;
}
} // namespace solmere::eq
