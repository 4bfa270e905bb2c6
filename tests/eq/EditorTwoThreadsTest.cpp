// The EQ window ticks, paints and edits on the message thread while the audio thread processes, as in
// a host. Here the output must stay finite and the edits must land; the ThreadSanitizer run (every
// suite named *TwoThreads*) checks each access the editor makes to the processor.
#include "EditorFixture.h"

#include "eq/EditorCommands.h"

#include <atomic>
#include <thread>

using namespace solmere::eq::test;

using EqEditorTwoThreads = EditorFixture;

TEST_F (EqEditorTwoThreads, TickPaintAndEditWhileAudioRuns)
{
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, nonFinite { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto source = noise (48000, 0.3f, 5);
        size_t position = 0;
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, source[(position + (size_t) i) % source.size()]);
            position += 256;
            processor().processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
            ++blocks;
        }
    });

    juce::Image image (juce::Image::ARGB, 1150, 750, true);
    auto& knob = child<juce::Slider> ("CLARITY gain");
    for (int frame = 0; frame < 60; ++frame)
    {
        const long seen = blocks.load();
        while (blocks.load() <= seen)
            std::this_thread::yield(); // one tick per processed block at least
        tick();
        if (frame % 12 == 0) // every tick reads the processor; a few paints do too (slow under the sanitizer)
        {
            juce::Graphics g (image);
            editor->paint (g);
        }
        if (frame == 10)
            solmere::eq::pressLearn (processor());
        if (frame == 30)
            knob.setValue (0.8, juce::sendNotificationSync);
        if (frame == 45)
            solmere::eq::pressHold (processor());
    }
    running.store (false);
    audio.join();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_TRUE (processor().isBandManual (2));
    EXPECT_FLOAT_EQ (processor().getHeldAmount (2), 0.8f);
    EXPECT_TRUE (processor().isCorrectionHeld());
}
