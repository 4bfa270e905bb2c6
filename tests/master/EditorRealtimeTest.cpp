// Opening, drawing and closing the window while audio runs leaves the audio thread alone: it
// allocates nothing while the editor is built, painted and destroyed on the message thread.
#include "AllocationCounter.h"
#include "EditorHarness.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace solmere::test;

TEST (MasterEditorRealtime, OpeningPaintingAndClosingTheWindowAllocatesNothingOnTheAudioThread)
{
    // The harness runs at 48 kHz with 256-sample blocks, and the audio thread below uses the same
    // block length and a one-second, 48000-sample noise loop.
    Harness harness (48000.0, 256);
    harness.set ("correct", 1.0f);
    harness.prepare();
    auto& processor = *harness.processor;

    std::atomic<bool> running { true };
    // audioAllocations starts at -1 so that a thread which never stored its count fails the final
    // check instead of passing as zero.
    std::atomic<long> blocks { 0 }, audioAllocations { -1 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto source = noise (48000, 0.3f, 5);
        int position = 0;
        // The probe is made only after the buffers and the noise exist, so those setup allocations
        // come before it.
        AllocationProbe probe;
        while (running.load())
        {
            // Both channels get the same looped samples; the modulo wraps reads past the end, e.g.
            // position 47872 with i = 200 reads sample 72.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, source[(size_t) ((position + i) % 48000)]);
            // The position also wraps: 47872 + 256 = 48128 becomes 128.
            position = (position + 256) % 48000;
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
        // The count is stored only after the loop ends, and the main thread reads it after join().
        audioAllocations.store (probe.count());
    });
    // The target is relative to the count at the call, so each wait guarantees that many fresh
    // blocks ran while the editor was in its current step.
    const auto waitForBlocks = [&] (long more) {
        const long target = blocks.load() + more;
        while (blocks.load() < target)
            std::this_thread::yield();
    };

    // Four blocks first, so processing is already under way when the first editor is built.
    waitForBlocks (4);
    for (int round = 0; round < 3; ++round)
    {
        auto editor = std::make_unique<PellixAudioProcessorEditor> (processor);
        waitForBlocks (2);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (image.getWidth(), 1280);
        editor->timerCallback();
        waitForBlocks (2);
        // The editor is destroyed while blocks keep running, and two more blocks must finish
        // before the next round.
        editor.reset();
        waitForBlocks (2);
    }

    running.store (false);
    audio.join();
    EXPECT_EQ (audioAllocations.load(), 0);
    // The waits alone require at least 4 + 3 × 6 = 22 blocks, so more than 10 shows the thread
    // kept running throughout.
    EXPECT_GT (blocks.load(), 10);
}

// What a user does with the window while music plays: switches A and B, undoes, edits and lets the
// timer sync. Output stays finite and every step lands (the ThreadSanitizer run checks the accesses).
TEST (MasterEditorTwoThreads, ComparisonUndoAndSyncWhileAudioRuns)
{
    Harness harness (48000.0, 256);
    harness.prepare();
    auto& processor = *harness.processor;

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, nonFinite { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto source = noise (48000, 0.3f, 9);
        int position = 0;
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, source[(size_t) ((position + i) % 48000)]);
            position = (position + 256) % 48000;
            processor.processBlock (buffer, midi);
            // Each processed sample is checked after processBlock, so any NaN or infinity counts
            // against the test.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite.fetch_add (1);
            blocks.fetch_add (1);
        }
    });
    const auto waitForBlocks = [&] (long more) {
        const long target = blocks.load() + more;
        while (blocks.load() < target)
            std::this_thread::yield();
    };

    {
        // The editor lives in its own scope so it is destroyed before the audio thread is stopped.
        PellixAudioProcessorEditor editor (processor);
        for (int round = 0; round < 4; ++round)
        {
            // Presence is set to 0.2, 0.35, 0.5 and 0.65 over the four rounds.
            processor.setDimensionAmountFromEditor (solmere::presence, 0.2f + 0.15f * (float) round);
            // The slot goes B, A, B, A; ending on A is what the check after the loop expects.
            editor.selectComparisonSlot (round % 2 == 0 ? 1 : 0);
            waitForBlocks (1);
            editor.timerCallback();
            // A snapshot is captured, the compressor mix is changed, and the snapshot is restored,
            // all while blocks are being processed.
            editor.captureUndoState();
            processor.setCompressorMixFromEditor (0.1f * (float) round);
            editor.restoreUndoState();
            editor.handleSettingsMenuResult (PellixAudioProcessorEditor::relearnItem);
            waitForBlocks (1);
            editor.timerCallback();
        }
        EXPECT_EQ (editor.getCurrentComparisonSlot(), 0);
    }

    running.store (false);
    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
}
