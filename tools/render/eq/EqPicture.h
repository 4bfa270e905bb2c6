#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PellixAudioProcessor;

namespace solmere::render
{
/** The EQ's window as it looks at the end of a render. Near the end of the pass it opens the editor
    through the processor's createEditor(), and from then on runs the editor's timer every 1/30 s of
    processed audio, on the audio's own time, so its smoothing settles as it would on screen. */
class EqWindowPicture
{
public:
    /** Seconds of audio the editor watches before the picture is taken. */
    static constexpr double watchSeconds = 5.0;

    EqWindowPicture (PellixAudioProcessor& processor, double sampleRate, juce::int64 totalSamples);
    ~EqWindowPicture();

    /** After each processed block, with the input samples read so far. */
    void afterBlock (juce::int64 samplesRead);

    /** Draws the window at its start size and closes the editor; the PNG file's bytes, or an empty
        block when drawing failed. */
    juce::MemoryBlock drawPng();

private:
    PellixAudioProcessor& processor;
    double sampleRate;
    juce::int64 watchFrom;
    double simulatedSeconds = 0.0;
    juce::int64 ticks = 0;
    std::unique_ptr<juce::Component> editor;

    void openEditor();
    void tick (double seconds);
};
} // namespace solmere::render
