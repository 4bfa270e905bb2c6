#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace solmere
{
/** Reading a saved state's attributes and writing them to host parameters, as both programs'
    restores do: every number read falls back when it is not finite, and every write is limited to
    the parameter's range and goes through the host. */

/** True when a state block holds the whole of the text the framework framed into it, ending in a
    closed element. The framework's parser accepts an element cut off inside its attribute list, and
    such a half state must not replace a whole one. */
inline bool isCompleteStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return false;
    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0 || declared > sizeInBytes - 8)
        return false;
    return juce::String::fromUTF8 (static_cast<const char*> (data) + 8, declared).trimEnd().endsWithChar ('>');
}

/** A number attribute, or the fallback when it is missing, NaN or infinite. */
inline float readStateNumber (const juce::XmlElement& xml, const juce::String& name, float fallback)
{
    const double value = xml.getDoubleAttribute (name, (double) fallback);
    return std::isfinite (value) ? (float) value : fallback;
}

/** Sets a float parameter to a plain value limited to its range; a missing parameter is skipped. */
inline void setStateValue (juce::AudioParameterFloat* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (parameter->range.start, parameter->range.end, value)));
}

/** Switches a bool parameter; a missing parameter is skipped. */
inline void setStateSwitch (juce::AudioProcessorParameter* parameter, bool on)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

/** Selects a choice by index limited to its choices; a missing parameter is skipped. */
inline void setStateChoice (juce::AudioParameterChoice* parameter, int index)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (0, parameter->choices.size() - 1, index)));
}
} // namespace solmere
