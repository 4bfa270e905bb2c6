#pragma once

#include "StubProcessor.h"

#include <vector>

namespace solmere::test
{
/** A processor that holds nothing but float parameters with the given identifiers, in that order,
    for code that finds and drives the EQ parameters of either program. */
class EqTestProcessor : public StubProcessor
{
public:
    explicit EqTestProcessor (const juce::StringArray& ids)
    {
        for (const auto& id : ids)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { id, 1 }, id, 0.0f, 1.0f, 0.5f));
    }

    /** The sixteen EQ identifiers of both programs: seven amounts, seven frequencies, the two cuts. */
    static juce::StringArray allEqIds()
    {
        juce::StringArray ids;
        for (const char* suffix : { "Amount", "Frequency" })
            for (const char* band : { "weight", "body", "clarity", "presence", "air", "punch", "definition" })
                ids.add (juce::String (band) + suffix);
        ids.add ("lowCut");
        ids.add ("highCut");
        return ids;
    }

    /** Adds a parameter that has no identifier at all, as a plain AudioProcessorParameter. */
    void addParameterWithoutId()
    {
        struct Anonymous : juce::AudioProcessorParameter
        {
            float getValue() const override { return value; }
            void setValue (float v) override { value = v; }
            float getDefaultValue() const override { return 0.5f; }
            juce::String getName (int) const override { return "anonymous"; }
            juce::String getLabel() const override { return {}; }
            float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
            float value = 0.5f;
        };
        addParameter (new Anonymous());
    }

    const juce::String getName() const override { return "EqTestProcessor"; }
};

/** Writes every host gesture and value change of the processor's parameters into one log, as
    "begin <id>", "end <id>" and "value <id>" lines, in the order the host would see them. */
class HostGestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostGestureLog (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostGestureLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    /** Adds a line of the caller's own, to show where its callbacks ran between the host's events. */
    void note (const juce::String& line) { lines.push_back (line); }

    std::vector<juce::String> lines;

private:
    juce::String idOf (int index) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID;
        return "#" + juce::String (index);
    }

    void parameterValueChanged (int index, float) override { lines.push_back ("value " + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        lines.push_back ((starting ? "begin " : "end ") + idOf (index));
    }

    juce::AudioProcessor& processor;
};
} // namespace solmere::test
