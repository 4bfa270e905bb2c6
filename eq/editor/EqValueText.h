#pragma once

#include <juce_core/juce_core.h>

/** The texts only Solmere EQ's window shows; the frequency and cut texts both windows share are in
    core/ui/ValueTexts.h. */
namespace solmere::eq
{
/** The band's lower-case name by band index; "definition" for 6 and any other value. */
juce::String getBandInfo (int band);

/** A gain knob's value (0..1, 0.5 flat) as "-2.5 dB", and back. */
juce::String gainText (double value);
double gainFromText (const juce::String& text);
} // namespace solmere::eq
