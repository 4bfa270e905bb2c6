#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace solmere
{
/** The parameter a wrapper should treat as the host's bypass. The plug-in formats' hosts drive that
    parameter themselves: the LV2 wrapper writes it from the host's "enabled" port on every run, and
    VST3 hosts such as Ardour write the parameter marked as bypass from their own on/off switch
    whenever they activate the plug-in, so a session saved with "bypass" set by the user would reopen
    processing. There the wrapper gets none: it offers the host a bypass of its own and calls
    processBlockBypassed for a bypassed plug-in, and "bypass" stays an ordinary parameter that the
    user sets and the saved state keeps. */
inline juce::AudioProcessorParameter* hostBypassParameter (const juce::AudioProcessor& processor,
                                                          juce::AudioProcessorParameter* bypass) noexcept
{
    const auto wrapper = processor.wrapperType;
    return wrapper == juce::AudioProcessor::wrapperType_LV2 || wrapper == juce::AudioProcessor::wrapperType_VST3 ? nullptr : bypass;
}
} // namespace solmere
