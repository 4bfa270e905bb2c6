#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace solmere
{
/** Value of a float parameter, or the fallback when it is missing. */
inline float readParameter (const juce::AudioParameterFloat* p, float fallback) noexcept
{
    return p != nullptr ? p->get() : fallback;
}

/** State of a bool parameter (on at 0.5 and above), or the fallback when it is missing. */
inline bool readParameter (const juce::AudioParameterBool* p, bool fallback) noexcept
{
    return p != nullptr ? p->get() : fallback;
}

/** Index of a choice parameter, or the fallback when it is missing. */
inline int readParameter (const juce::AudioParameterChoice* p, int fallback) noexcept
{
    return p != nullptr ? p->getIndex() : fallback;
}
} // namespace solmere
