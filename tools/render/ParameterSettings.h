#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace solmere::render
{
/** Finds a host parameter by its identifier, or null. */
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

/** Converts a plain-unit text to the parameter's normalised value: numbers inside the range for
    continuous parameters, on/off for switches, an index or the choice text for choices.
    Returns an error naming the problem, or an empty string on success. */
juce::String parsePlainValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& normalisedOut);

/** Finds the parameter named `id` and parses `text` for it (see parsePlainValue); returns a one-line
    error, or an empty string with parameterOut and normalisedOut set. */
juce::String parseSetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                           juce::RangedAudioParameter*& parameterOut, float& normalisedOut);

/** Sets a parameter from ID and plain-unit text as a host would, or returns a one-line error. */
juce::String applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text);
} // namespace solmere::render
