// Counts heap allocations made on this thread while a probe is open, to prove that the
// audio path never allocates.
#include "AllocationCounter.h"
#include "ProcessorHarness.h"

using solmere::test::AllocationProbe;

// Each case applies its settings, prepares, and opens a learn passage. It then runs 20 rounds of
// float blocks, double blocks and a bypassed call. No allocation may be counted across any of
// these.
TEST (EqRealtime, ProcessBlockNeverAllocates)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
    };
    const Case cases[] {
        { "defaults", {} },
        { "correct on, bands and cuts moved", { { "correct", 1 }, { "bodyAmount", 0.8f }, { "lowCut", 0.4f }, { "highCut", 0.5f } } },
        { "auto source detection", { { "learnProfile", 15 }, { "overallGain", -4 } } },
        { "Follow with Hold", { { "correct", 1 }, { "correctionMode", 1 }, { "correctionHold", 1 } } },
        { "bypassed", { { "bypass", 1 } } },
    };

    for (const auto& c : cases)
    {
        solmere::eq::test::Harness h (48000.0, 512);
        for (const auto& [id, value] : c.settings)
            h.set (id, value);
        h.prepare();
        h.processor->beginLearnPassageFromEditor(); // a passage runs and completes on the audio thread too

        juce::MidiBuffer midi;
        // The sizes cover one sample and blocks far longer than the prepared 512. The 20000-sample
        // double block must be processed in parts without allocating.
        juce::AudioBuffer<float> buffers[] { juce::AudioBuffer<float> (2, 512), juce::AudioBuffer<float> (2, 1), juce::AudioBuffer<float> (2, 40000) };
        juce::AudioBuffer<double> doubles[] { juce::AudioBuffer<double> (2, 512), juce::AudioBuffer<double> (2, 20000) };
        for (auto& b : buffers)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (ch, i, 0.5f * std::sin (0.01f * (float) i));

        // The probe opens only after every buffer exists and is filled, so their own allocations
        // are not counted.
        AllocationProbe probe;
        for (int repeat = 0; repeat < 20; ++repeat)
        {
            for (auto& b : buffers)
                h.processor->processBlock (b, midi);
            for (auto& d : doubles)
                h.processor->processBlock (d, midi);
            h.processor->processBlockBypassed (buffers[0], midi);
        }
        EXPECT_EQ (probe.count(), 0) << c.what;
    }
}

TEST (EqRealtime, ProbeSeesAllocations)
{
    // Storing through a volatile static pointer keeps the new and delete from being optimised
    // away. At least two allocations are expected: the vector object and its storage.
    static std::vector<int>* volatile sink = nullptr;
    AllocationProbe probe;
    sink = new std::vector<int> (64);
    delete sink;
    EXPECT_GE (probe.count(), 2);
}

TEST (EqRealtime, LongDoubleBlocksAreProcessedInParts)
{
    // A double block longer than the prepared scratch still goes through the whole chain.
    solmere::eq::test::Harness h (48000.0, 256);
    h.prepare();
    h.set ("overallGain", -6.0f);
    juce::AudioBuffer<double> buffer (2, 30000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 30000; ++i)
            buffer.setSample (ch, i, 0.5);
    juce::MidiBuffer midi;
    h.processor->processBlock (buffer, midi);
    // -6 dB is a factor of 10^(-6/20) = 10^(-0.3), about 0.501, so 0.5 becomes about 0.2506.
    // Samples far past the 256-sample scratch, 20000 and 29999, must show this gain.
    EXPECT_NEAR (buffer.getSample (0, 29999), 0.5 * std::pow (10.0, -0.3), 1.0e-6);
    EXPECT_NEAR (buffer.getSample (1, 20000), 0.5 * std::pow (10.0, -0.3), 1.0e-6);
}
