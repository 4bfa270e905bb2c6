#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace solmere::ui
{
/** The largest editor size, at the given aspect ratio (width / height) and within the editor's own
    limits, whose window (the editor plus the window's frame: title bar, borders, any bar the shell
    adds) fits the screen's usable area. Never below the editor's minimum: a screen too small for
    that keeps the minimum. */
juce::Point<int> largestEditorSizeOnScreen (juce::Rectangle<int> usableArea, juce::Point<int> frame,
                                            juce::Point<int> minimumSize, juce::Point<int> maximumSize, double aspectRatio);

/** Limits a standalone window's editor to the usable area of the screen the window is on, keeping
    the aspect ratio, and shrinks the editor at once if it is larger. Nothing without a screen. */
void limitEditorToScreen (juce::AudioProcessorEditor& editor, juce::Component& window,
                          juce::Point<int> minimumSize, juce::Point<int> maximumSize, double aspectRatio);
} // namespace solmere::ui
