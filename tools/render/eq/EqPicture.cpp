/*
 * Draws the EQ editor's window off screen at the end of a render. afterBlock does nothing until
 * the last watchSeconds of input, then opens the editor and drives its timer on audio time.
 * drawPng then snapshots the editor and destroys it. The editor's display clock reads clockOrigin
 * plus simulatedSeconds, so its motion follows processed samples, not wall time.
 */
#include "tools/render/eq/EqPicture.h"

#include "eq/PluginEditor.h"
#include "eq/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace solmere::render
{
namespace
{
constexpr double tickSeconds = 1.0 / 30.0;
// A clock far from zero, as the high-resolution counter of a machine that has been running.
constexpr double clockOrigin = 1000.0;
} // namespace

// At 48 kHz for a 30 s file, watchFrom is 1,440,000 - 240,000 = 1,200,000; a file shorter than 5 s
// clamps to 0 and is watched throughout.
EqWindowPicture::EqWindowPicture (PellixAudioProcessor& owner, double rate, juce::int64 totalSamples)
    : processor (owner), sampleRate (rate),
      watchFrom (std::max<juce::int64> (0, totalSamples - (juce::int64) std::llround (watchSeconds * rate)))
{
}

EqWindowPicture::~EqWindowPicture() = default;

void EqWindowPicture::openEditor()
{
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    // Only a PellixAudioProcessorEditor takes the simulated clock.
    if (auto* eqEditor = dynamic_cast<PellixAudioProcessorEditor*> (created.get()))
        eqEditor->setDisplayClock ([this] { return clockOrigin + simulatedSeconds; });
    editor = std::move (created);
}

void EqWindowPicture::tick (double seconds)
{
    simulatedSeconds = seconds;
    // The callback is called directly instead of starting the timer, so ticks come exactly when
    // the audio says, with no message loop.
    if (auto* timer = dynamic_cast<juce::Timer*> (editor.get()))
        timer->timerCallback();
}

void EqWindowPicture::afterBlock (juce::int64 samplesRead)
{
    if (samplesRead < watchFrom)
        return;
    if (editor == nullptr)
        openEditor();
    // One tick for every 1/30 s of audio processed since the editor opened.
    const double watched = (double) (samplesRead - watchFrom) / sampleRate;
    // ticks is never reset, so time carries across blocks; a block ending 0.11 s past watchFrom
    // with no ticks yet runs ticks at 1/30, 2/30 and 3/30 s.
    while ((double) (ticks + 1) * tickSeconds <= watched)
        tick ((double) ++ticks * tickSeconds);
}

juce::MemoryBlock EqWindowPicture::drawPng()
{
    // If no block ever reached watchFrom, the editor is opened now and drawn without any ticks.
    if (editor == nullptr)
        openEditor();
    editor->setSize (1150, 750);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    editor = nullptr;

    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    // Either an invalid snapshot or a failed encode gives an empty block.
    if (! image.isValid() || ! format.writeImageToStream (image, png))
        return {};
    return png.getMemoryBlock();
}
} // namespace solmere::render
