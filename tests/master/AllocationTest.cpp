// The audio path never allocates: every processBlock runs inside an allocation probe.
#include "AllocationCounter.h"
#include "ProcessorHarness.h"

using solmere::test::AllocationProbe;

// Each case builds a freshly prepared harness at 48 kHz and 512 samples. It then runs twenty
// rounds of float blocks of 512, 1 and 40000 samples, a double block and a bypassed block, and the
// probe must count no allocation in any of them.
TEST (MasterRealtime, ProcessBlockNeverAllocates)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
    };
    const Case cases[] {
        { "defaults", {} },
        { "correct on, follow", { { "correct", 1 }, { "correctionMode", 1 } } },
        { "delta, gain match, phone", { { "delta", 1 }, { "gainMatch", 1 }, { "translationMode", 3 }, { "overallGain", 6 } } },
        { "bypassed", { { "bypass", 1 } } },
        { "sections off", { { "eqEnabled", 0 }, { "compressorEnabled", 0 }, { "stereoEnabled", 0 }, { "maximizerEnabled", 0 } } },
    };

    for (const auto& c : cases)
    {
        solmere::test::Harness h (48000.0, 512);
        for (const auto& [id, value] : c.settings)
            h.set (id, value);
        h.prepare();

        juce::MidiBuffer midi;
        // The 1- and 40000-sample buffers cover blocks shorter than, and far longer than, the 512
        // the harness was prepared for.
        juce::AudioBuffer<float> buffers[] { juce::AudioBuffer<float> (2, 512), juce::AudioBuffer<float> (2, 1), juce::AudioBuffer<float> (2, 40000) };
        juce::AudioBuffer<double> doubles (2, 512);
        for (auto& b : buffers)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (ch, i, 0.5f * std::sin (0.01f * (float) i));

        // The probe starts only after the harness and buffers are set up, so their own allocations
        // are not counted.
        AllocationProbe probe;
        for (int repeat = 0; repeat < 20; ++repeat)
        {
            for (auto& b : buffers)
                h.processor->processBlock (b, midi);
            h.processor->processBlock (doubles, midi);
            h.processor->processBlockBypassed (buffers[0], midi);
        }
        EXPECT_EQ (probe.count(), 0) << c.what;
    }
}

TEST (MasterRealtime, ProbeSeesAllocations)
{
    // The volatile pointer makes the store observable, so the new and delete cannot be dropped
    // from the build.
    static std::vector<int>* volatile sink = nullptr;
    AllocationProbe probe;
    sink = new std::vector<int> (64);
    delete sink;
    // The vector object and its 64-int storage are each allocated, so a working probe counts at
    // least two calls.
    EXPECT_GE (probe.count(), 2);
}
