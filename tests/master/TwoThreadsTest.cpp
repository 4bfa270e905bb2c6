// A host runs the editor, state saves and restores and the EQ bridge's publication on the message
// thread while the audio thread processes. These tests do the same on two real threads: here they
// check that the output stays finite and the processor usable; the ThreadSanitizer run
// (scripts/sanitize.sh tsan, which runs every suite named *TwoThreads*) checks every access they make.
#include "ProcessorHarness.h"

#include "master/EditorCommands.h"

#include <atomic>
#include <thread>

using namespace solmere::test;

namespace
{
/** Processes stereo noise in blocks on its own thread until stopped; counts the blocks and the
    non-finite output samples. The message thread paces itself on the block count, so every
    editor call lands between or during blocks without any clock. */
class AudioThread
{
public:
    explicit AudioThread (PellixAudioProcessor& p, int blockSize = 256)
        : processor (p), buffer (2, blockSize), source (noise (48000, 0.4f, 7))
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    /** Waits until the audio thread has processed more than `count` blocks. */
    void waitForBlocksAfter (long count) const
    {
        while (blocks.load() <= count)
            std::this_thread::yield();
    }

    long blocksDone() const { return blocks.load(); }

    /** Stops and joins the audio thread; returns the non-finite output samples it saw. */
    long stop()
    {
        keepRunning.store (false);
        if (thread.joinable())
            thread.join();
        return nonFinite;
    }

private:
    void run()
    {
        juce::MidiBuffer midi;
        const int n = buffer.getNumSamples();
        int position = 0;
        while (keepRunning.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, source[(size_t) ((position + i + 97 * ch) % (int) source.size())]);
            position = (position + n) % (int) source.size();

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        ++nonFinite;
            blocks.fetch_add (1);
        }
    }

    PellixAudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    std::vector<float> source;
    std::atomic<bool> keepRunning { true };
    std::atomic<long> blocks { 0 };
    long nonFinite = 0; // the audio thread's own; read after join
    std::thread thread;
};

/** Processes a few blocks on this thread and tells whether every output sample is finite. */
bool processesFinite (Harness& h)
{
    const auto input = noise (4096, 0.4f, 11);
    const auto output = h.run ({ input, input });
    for (const auto& channel : output)
        for (float x : channel)
            if (! std::isfinite (x))
                return false;
    return true;
}
} // namespace

TEST (MasterTwoThreads, EditorCallsWhileProcessing)
{
    Harness h;
    h.set ("correct", 1.0f);
    h.prepare();
    auto& p = *h.processor;

    AudioThread audio (p);
    for (int i = 0; i < 120; ++i)
    {
        audio.waitForBlocksAfter (i);
        const float x = (float) (i % 10) / 9.0f; // 0..1
        switch (i % 6)
        {
            case 0:
                p.setOverallGainDbFromEditor (-6.0f + 12.0f * x);
                p.setCompressorGlueFromEditor (x);
                p.setCompressorSpeedFromEditor (1.0f - x);
                p.setCompressorMixFromEditor (x);
                p.setStereoWidthFromEditor (0.5f + x);
                p.setLimiterDriveDbFromEditor (6.0f * x);
                p.setLimiterCeilingDbFromEditor (-1.0f - x);
                p.setLowCutNormalizedFromEditor (0.3f * x);
                p.setHighCutNormalizedFromEditor (1.0f - 0.3f * x);
                break;
            case 1:
                p.setDimensionAmountFromEditor (i % 7, x);
                p.setDimensionFrequencyFromEditor ((i + 3) % 7, 1.0f - x);
                p.allowEqAutomaticAdjustmentFromEditor ((i + 5) % 7);
                p.setSourceContextFromEditor (i % 3);
                break;
            case 2:
                p.setEqSectionEnabledFromEditor (i % 4 != 2);
                p.setCompressorSectionLockedFromEditor (i % 4 == 2);
                p.setGainMatchEnabledFromEditor (i % 4 == 2);
                p.setTruePeakEnabledFromEditor (i % 4 != 2);
                p.setDeltaEnabledFromEditor (i % 8 == 2);
                p.setOversamplingFromEditor (i % 3);
                p.setTranslationModeFromEditor (i % 4);
                break;
            case 3:
                solmere::master::pressLearn (p);
                p.startReferenceCaptureFromEditor();
                p.resetLoudnessMeasurement();
                break;
            case 4:
                solmere::master::engageHoldIfAsked (p);
                solmere::master::pressFollow (p);
                p.requestApplySuggestedMove();
                p.publishEqAutomation();
                p.clearReferenceProfileFromEditor();
                break;
            default:
                solmere::master::pressHold (p);
                p.clearManualOverridesForEnabledSections();
                EXPECT_FALSE (p.getMasterReport().isEmpty());
                EXPECT_TRUE (std::isfinite (p.getIntegratedLufs()) && std::isfinite (p.getBalanceScore()));
                break;
        }
    }
    EXPECT_EQ (audio.stop(), 0) << "non-finite output samples";
    EXPECT_TRUE (processesFinite (h));
}

TEST (MasterTwoThreads, StateSaveRestoreAndBridgeWhileProcessing)
{
    // A state with moved, held and manual values to restore over and over.
    juce::MemoryBlock saved;
    {
        Harness other;
        other.set ("correct", 1.0f);
        other.set ("correctionMode", 1.0f);
        other.prepare();
        const auto s = sine (1000.0, 48000.0, 48000, 0.3f);
        other.run ({ s, s });
        other.processor->setStereoWidthFromEditor (1.3f);
        other.processor->setDimensionAmountFromEditor (4, 0.8f);
        other.processor->getStateInformation (saved);
    }

    Harness h;
    h.set ("correct", 1.0f);
    h.prepare();
    auto& p = *h.processor;

    AudioThread audio (p);
    for (int i = 0; i < 60; ++i)
    {
        audio.waitForBlocksAfter (i);
        juce::MemoryBlock current;
        p.getStateInformation (current);
        EXPECT_GT (current.getSize(), 0u);
        if (i % 2 == 0)
            p.setStateInformation (saved.getData(), (int) saved.getSize());
        else
            p.setStateInformation (current.getData(), (int) current.getSize());
        p.publishEqAutomation();
    }
    EXPECT_EQ (audio.stop(), 0) << "non-finite output samples";

    // Once the audio thread has stopped, the last restore is what the processor holds.
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (p.getStereoWidth(), 1.3f, 1.0e-3f);
    EXPECT_TRUE (p.isBandManual (4));
    EXPECT_TRUE (processesFinite (h));
}

// The ThreadSanitizer run is only worth its quiet if it would have spoken: a plain int written on
// two threads without synchronisation must stop the program there. Skipped in other builds.
#if defined(__SANITIZE_THREAD__)
 #define SOLMERE_THREADS_CHECKED 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define SOLMERE_THREADS_CHECKED 1
 #endif
#endif

#ifdef SOLMERE_THREADS_CHECKED
namespace
{
int unguarded = 0;

[[gnu::noinline]] void writeUnguardedOnTwoThreads()
{
    std::thread other ([] { for (int i = 0; i < 1000; ++i) unguarded = unguarded + 1; });
    for (int i = 0; i < 1000; ++i)
        unguarded = unguarded + 1;
    other.join();
}
} // namespace
#endif

TEST (TwoThreadsCheck, UnsynchronisedWritesStopTheProgram)
{
#ifdef SOLMERE_THREADS_CHECKED
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (writeUnguardedOnTwoThreads(), "ThreadSanitizer: data race");
#else
    GTEST_SKIP() << "built without -fsanitize=thread";
#endif
}
