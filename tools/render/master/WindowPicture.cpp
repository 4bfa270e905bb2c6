/*
 * Opens the processor's editor for the last seconds of a render, drives its timer from the audio's
 * sample count, and paints it into a PNG. afterBlock opens the editor once openAt is reached. It
 * then advances clockSeconds, which the editor's display clock reads, one 1/30 s tick at a time.
 */
#include "tools/render/master/WindowPicture.h"

#include "master/PluginEditor.h"
#include "master/PluginProcessor.h"
#include "tools/render/OutputFiles.h"

namespace solmere::render
{
using namespace solmere::master;

// Example: 48000 Hz with 6 s settle is 288000 samples, so a 200000-sample file clamps openAt to 0.
WindowPicture::WindowPicture (PellixAudioProcessor& p, double rate, juce::int64 totalSamples)
    : processor (p), sampleRate (rate),
      openAt (std::max<juce::int64> (0, totalSamples - (juce::int64) std::llround (settleSeconds * rate)))
{
}

WindowPicture::~WindowPicture()
{
    // The editor goes before the processor, as a host closes it.
    editor.reset();
}

void WindowPicture::open()
{
    editor.reset (processor.createEditor());
    if (auto* master = dynamic_cast<PellixAudioProcessorEditor*> (editor.get()))
        master->setDisplayClock ([this] { return clockSeconds; });
    editor->setSize (width, height);
}

void WindowPicture::afterBlock (juce::int64 samplesRead)
{
    if (editor == nullptr)
    {
        // Even with openAt at 0, nothing opens until some audio has been read.
        if (samplesRead < openAt || samplesRead <= 0)
            return;
        // Starting nextTick at the current time makes the loop below tick once at opening.
        clockSeconds = nextTick = (double) samplesRead / sampleRate;
        open();
    }

    // One tick per 1/30 s of processed audio, each at its own time on the audio's clock.
    const double now = (double) samplesRead / sampleRate;
    while (nextTick <= now)
    {
        clockSeconds = nextTick;
        // Editors that are not a juce::Timer get no ticks, though their clock still advances.
        if (auto* timer = dynamic_cast<juce::Timer*> (editor.get()))
            timer->timerCallback();
        nextTick += 1.0 / 30.0;
    }
}

juce::Image WindowPicture::snapshot()
{
    if (editor == nullptr)
        return {};
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
    return image;
}

juce::String writePicture (const juce::Image& picture, const juce::File& file)
{
    if (! picture.isValid())
        return "no window to draw";
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (picture, png))
        return "could not encode the picture";
    // The PNG is fully encoded in memory before anything touches the file.
    if (! writeAtomically (file, png.getData(), png.getDataSize()))
        return "could not write the picture '" + file.getFullPathName() + "'";
    return {};
}
} // namespace solmere::render
