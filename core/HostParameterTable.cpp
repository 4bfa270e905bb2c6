/*
 * Turns ParameterInfo rows into framework parameter objects and moves their values to and from
 * saved state. createParameter picks the object type from the row's kind, and addParameter and
 * addBandParameters register the result with the processor, which then owns it. plainValue reads a
 * parameter, or the row's default when it is null, as one float, which saveParameter writes back
 * in the attribute type of its kind. restoreParameter reads that attribute and sets the parameter
 * through the range-limiting state setters.
 */
#include "core/HostParameterTable.h"

#include "core/ParameterReads.h"
#include "core/StateAttributes.h"

namespace solmere
{
juce::RangedAudioParameter* createParameter (const ParameterInfo& info)
{
    return createParameter (info, info.id, info.name);
}

juce::RangedAudioParameter* createParameter (const ParameterInfo& info, const juce::String& id, const juce::String& name)
{
    // Callers cast the result to the type of the row's kind, so the two must agree; a kind outside
    // the three cases asserts and returns null.
    const juce::ParameterID parameterId { id, info.versionHint };
    switch (info.kind)
    {
        case ParameterKind::number:
            // An interval of 0, as the band rows use, gives a continuous range.
            return new juce::AudioParameterFloat (parameterId, name,
                                                  juce::NormalisableRange<float> ((float) info.minimum, (float) info.maximum, (float) info.interval),
                                                  info.defaultNumber());
        case ParameterKind::toggle:
            return new juce::AudioParameterBool (parameterId, name, info.defaultOn());
        case ParameterKind::choice:
            return new juce::AudioParameterChoice (parameterId, name, info.choices(), info.defaultIndex());
    }
    jassertfalse;
    return nullptr;
}

juce::RangedAudioParameter* addParameter (juce::AudioProcessor& processor, const ParameterInfo& info)
{
    auto* parameter = createParameter (info);
    processor.addParameter (parameter);
    return parameter;
}

void addBandParameters (juce::AudioProcessor& processor, std::array<juce::AudioParameterFloat*, numBands>& amount,
                        std::array<juce::AudioParameterFloat*, numBands>& frequency)
{
    for (int band = 0; band < numBands; ++band)
    {
        const auto& bandInfo = bands[(size_t) band];
        const juce::String key (bandInfo.key), name (bandInfo.displayName);
        // Each band registers both of its parameters before the next band starts, so the host sees
        // them interleaved by band.
        std::array<juce::AudioParameterFloat*, 2> created {};
        for (size_t i = 0; i < created.size(); ++i)
        {
            const auto& info = bandParameterInfos[i];
            // The cast holds only because both band rows are number rows; a band keyed K gets the
            // ids K + "Amount" and K + "Frequency".
            created[i] = static_cast<juce::AudioParameterFloat*> (createParameter (info, key + info.id, name + " " + info.name));
            processor.addParameter (created[i]);
        }
        amount[(size_t) band] = created[0];
        frequency[(size_t) band] = created[1];
    }
}

float plainValue (const ParameterInfo& info, const juce::RangedAudioParameter* parameter) noexcept
{
    switch (info.kind)
    {
        case ParameterKind::number: return readParameter (static_cast<const juce::AudioParameterFloat*> (parameter), info.defaultNumber());
        // A switch becomes 1 or 0, so the >= 0.5 test in saveParameter recovers it exactly.
        case ParameterKind::toggle: return readParameter (static_cast<const juce::AudioParameterBool*> (parameter), info.defaultOn()) ? 1.0f : 0.0f;
        case ParameterKind::choice: return (float) readParameter (static_cast<const juce::AudioParameterChoice*> (parameter), info.defaultIndex());
    }
    // Reached only for a kind outside the switch.
    return info.defaultNumber();
}

void saveParameter (juce::ValueTree& state, const juce::String& key, const ParameterInfo& info, const juce::RangedAudioParameter* parameter)
{
    const float value = plainValue (info, parameter);
    switch (info.kind)
    {
        case ParameterKind::number: state.setProperty (key, (double) value, nullptr); break;
        case ParameterKind::toggle: state.setProperty (key, value >= 0.5f, nullptr); break;
        case ParameterKind::choice: state.setProperty (key, (int) value, nullptr); break;
    }
}

void restoreParameter (const juce::XmlElement& state, const juce::String& key, const ParameterInfo& info, juce::RangedAudioParameter* parameter)
{
    switch (info.kind)
    {
        case ParameterKind::number:
            setStateValue (static_cast<juce::AudioParameterFloat*> (parameter), readStateNumber (state, key, info.defaultNumber()));
            break;
        case ParameterKind::toggle:
            setStateSwitch (parameter, state.getBoolAttribute (key, info.defaultOn()));
            break;
        case ParameterKind::choice:
            // setStateChoice limits the index, so a saved 9 with three choices selects index 2.
            setStateChoice (static_cast<juce::AudioParameterChoice*> (parameter), state.getIntAttribute (key, info.defaultIndex()));
            break;
    }
}
} // namespace solmere
