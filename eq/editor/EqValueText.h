#pragma once

#include <juce_core/juce_core.h>

namespace solmere::eqeditor
{
/** The band's lower-case name by band index; "definition" for 6 and any other value. */
juce::String getBandInfo (int band);

/** Edges of a band's frequency sweep in Hz, by band index (clamped into 0..6). */
float bandMinHz (int band) noexcept;
float bandMaxHz (int band) noexcept;

/** "1.5 kHz" from 1000 Hz up (one decimal), otherwise the rounded integer and " Hz". */
juce::String formatHz (double hz);

/** A cut's frequency as the footer writes it: "OFF" at 0 Hz and below. */
juce::String cutCaptionText (float hz);

/** A gain knob's value (0..1, 0.5 flat) as "-2.5 dB", and back. */
juce::String gainText (double value);
double gainFromText (const juce::String& text);

/** A frequency knob's value (0..1 across the band's range) as text, and back. */
juce::String formatFrequencyForBand (int band, double value);
double frequencyFromText (int band, const juce::String& text);

/** A cut slider's value ("Off" at 0.015 and below), and back. */
juce::String cutText (bool lowCut, double value);
double cutFromText (bool lowCut, const juce::String& text);
} // namespace solmere::eqeditor
