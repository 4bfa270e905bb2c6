#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace solmere
{
/** The parameter a wrapper should treat as the host's bypass. The LV2 wrapper drives the bypass
    parameter from the host's own "enabled" port on every run, so a host that sets "bypass" itself
    would see it snap back; there the wrapper gets none and calls processBlockBypassed for a disabled
    plug-in instead, and "bypass" stays an ordinary parameter that works. */
inline juce::AudioProcessorParameter* hostBypassParameter (const juce::AudioProcessor& processor,
                                                          juce::AudioProcessorParameter* bypass) noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_LV2 ? nullptr : bypass;
}
} // namespace solmere
