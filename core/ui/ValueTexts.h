#pragma once

#include <juce_core/juce_core.h>

/** The texts both windows show for their EQ controls, and the values typed texts stand for. The
    sliders use them for tooltips, accessibility and typed entry, the painting for its captions. */
namespace solmere::ui
{
/** "+1.5 dB", "-2.0 dB", "0.0 dB"; "-inf dB" at or below -99 dB. */
juce::String gainText (double dB);

/** "640 Hz" below 1 kHz, "2.5 kHz" from there. */
juce::String frequencyText (double hz);

/** A band's centre frequency in Hz for its normalised frequency (0 = bottom of the band's range,
    values outside 0-1 count as its ends). */
double bandFrequencyHz (int band, double value) noexcept;

/** frequencyText of bandFrequencyHz. */
juce::String bandFrequencyText (int band, double value);

/** The normalised frequency for a typed text such as "2.5k" or "480 Hz", limited to the band's range. */
double bandFrequencyValueFromText (int band, const juce::String& text);

enum class Cut
{
    low,
    high
};

/** "Off" at or below the off threshold, else the cut's corner frequency. */
juce::String cutText (Cut cut, double value);

/** A cut's corner frequency as the panels caption it: "OFF" at 0 Hz and below. */
juce::String cutCaptionText (double hz);

/** The normalised cut value for a typed text: "off" or a number at or below 0 gives 0 (off); a
    frequency is limited to the cut's range (20 to 120 Hz low, 12 to 22 kHz high). */
double cutValueFromText (Cut cut, const juce::String& text);
} // namespace solmere::ui
