// Counts heap allocations made on this thread while a probe is open, to prove that the
// audio path never allocates.
#include "ProcessorHarness.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

struct AllocationProbe
{
    AllocationProbe() { allocations = 0, counting = true; }
    ~AllocationProbe() { counting = false; }
    long count() const { return allocations; }
};
} // namespace

void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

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
        juce::AudioBuffer<float> buffers[] { juce::AudioBuffer<float> (2, 512), juce::AudioBuffer<float> (2, 1), juce::AudioBuffer<float> (2, 40000) };
        juce::AudioBuffer<double> doubles (2, 512);
        for (auto& b : buffers)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (ch, i, 0.5f * std::sin (0.01f * (float) i));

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
    static std::vector<int>* volatile sink = nullptr;
    AllocationProbe probe;
    sink = new std::vector<int> (64);
    delete sink;
    EXPECT_GE (probe.count(), 2);
}
