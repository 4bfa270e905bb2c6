#include "eq/EqHostParameters.h"

#include "eq/LearnGoals.h"

namespace solmere
{
namespace
{
    juce::AudioParameterFloat* makeFloat (const juce::String& id, const juce::String& name, float min, float max, float interval, float defaultValue)
    {
        return new juce::AudioParameterFloat (juce::ParameterID { id, 1 }, name,
                                              juce::NormalisableRange<float> (min, max, interval), defaultValue);
    }

    juce::AudioParameterBool* makeBool (const char* id, const char* name, bool defaultValue)
    {
        return new juce::AudioParameterBool (juce::ParameterID { id, 1 }, name, defaultValue);
    }

    template <typename Param>
    Param* add (juce::AudioProcessor& processor, Param* parameter)
    {
        processor.addParameter (parameter);
        return parameter;
    }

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
        for (const auto& goal : eqLearnProfiles)
            names.add (juce::String::fromUTF8 (goal.profile.name));
        names.add (juce::String::fromUTF8 (autoSourceGoalName));
        names.add (juce::String::fromUTF8 (legacySourceGoalName));
        return names;
    }
} // namespace

void EqHostParameters::createAndAdd (juce::AudioProcessor& processor)
{
    // Band parameters come first in host order, amount before frequency for each band.
    for (int band = 0; band < numBands; ++band)
    {
        const auto& info = bands[(size_t) band];
        const auto key = juce::String (info.key);
        const auto name = juce::String (info.displayName);
        bandAmount[(size_t) band] = add (processor, makeFloat (key + "Amount", name + " Amount", 0.0f, 1.0f, 0.0f, 0.5f));
        bandFrequency[(size_t) band] = add (processor, makeFloat (key + "Frequency", name + " Frequency", 0.0f, 1.0f, 0.0f, 0.5f));
    }

    bypass = add (processor, makeBool ("bypass", "Bypass", false));
    correct = add (processor, makeBool ("correct", "Correct", false));
    correctionMode = add (processor, new juce::AudioParameterChoice (juce::ParameterID { "correctionMode", 1 }, "Correction Mode",
                                                                      juce::StringArray { "Learn", "Follow" }, 0));
    correctionHold = add (processor, makeBool ("correctionHold", "Correction Hold", false));
    sourceContext = add (processor, new juce::AudioParameterChoice (juce::ParameterID { "sourceContext", 1 }, "Source",
                                                                     sourceContextChoices(), contextGeneral));
    overallGain = add (processor, makeFloat ("overallGain", "Overall Gain", -18.0f, 12.0f, 0.1f, 0.0f));
    compressorGlue = add (processor, makeFloat ("compressorGlue", "Compressor Glue", 0.0f, 1.0f, 0.01f, 0.52f));
    compressorSpeed = add (processor, makeFloat ("compressorSpeed", "Compressor Speed", 0.0f, 1.0f, 0.01f, 0.48f));
    compressorMix = add (processor, makeFloat ("compressorMix", "Compressor Mix", 0.0f, 1.0f, 0.01f, 0.78f));
    limiterDrive = add (processor, makeFloat ("limiterDrive", "Limiter Drive", 0.0f, 6.0f, 0.1f, 2.6f));
    limiterCeiling = add (processor, makeFloat ("limiterCeiling", "Limiter Ceiling", -6.0f, -0.1f, 0.1f, -1.0f));
    lowCut = add (processor, makeFloat ("lowCut", "Low Cut", 0.0f, 1.0f, 0.001f, 0.0f));
    highCut = add (processor, makeFloat ("highCut", "High Cut", 0.0f, 1.0f, 0.001f, 0.0f));
    // Hosts know this one identifier with version hint 2, every other with 1.
    learnProfile = add (processor, new juce::AudioParameterChoice (juce::ParameterID { "learnProfile", 2 }, "Learn Profile",
                                                                    learnGoalChoices(), 0));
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
