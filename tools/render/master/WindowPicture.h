#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PellixAudioProcessor;

namespace solmere::render
{
/** Solmere Master's window as a host shows it at the end of a render: the editor is opened from the
    processor for the last seconds of the pass and its 30 Hz tick runs on the audio's own clock
    (one tick per 1/30 s of processed audio), so meters and smoothers have settled when the picture
    is taken. Opening the editor changes nothing the processor renders. */
class WindowPicture
{
public:
    /** The seconds of audio the window watches before the picture. */
    static constexpr double settleSeconds = 6.0;
    static constexpr int width = 1280, height = 720;

    WindowPicture (PellixAudioProcessor& processor, double sampleRate, juce::int64 totalSamples);
    ~WindowPicture();

    /** After every processed block, with the input samples read so far. */
    void afterBlock (juce::int64 samplesRead);

    /** The window as it stands now, width x height; an invalid image when the editor never opened. */
    juce::Image snapshot();

private:
    void open();

    PellixAudioProcessor& processor;
    double sampleRate;
    juce::int64 openAt;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double clockSeconds = 0.0, nextTick = 0.0;
};

/** Writes the picture as PNG, complete or not at all; returns an error or an empty string. */
juce::String writePicture (const juce::Image& picture, const juce::File& file);
} // namespace solmere::render
