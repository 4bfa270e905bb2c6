// Solmere Master's whole processBlock on 48 kHz stereo noise.
#include "master/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
void fillNoise (juce::AudioBuffer<float>& buffer, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.3f, 0.3f);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, uniform (random));
}

void runChain (benchmark::State& state, bool correct)
{
    const int blockSize = (int) state.range (0);
    constexpr double rate = 48000.0;

    PellixAudioProcessor processor;
    if (correct)
    {
        processor.getParameterSet().correct->setValueNotifyingHost (1.0f);
        processor.getParameterSet().correctionMode->setValueNotifyingHost (1.0f); // Follow
    }
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // Several distinct blocks so the input keeps changing, as music does.
    std::vector<juce::AudioBuffer<float>> source (8, juce::AudioBuffer<float> (2, blockSize));
    for (size_t i = 0; i < source.size(); ++i)
        fillNoise (source[i], (unsigned) i + 1);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    size_t next = 0;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source[next], true);
        next = (next + 1) % source.size();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double seconds = (double) state.iterations() * blockSize / rate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}

void BM_MasterChain (benchmark::State& state) { runChain (state, false); }
void BM_MasterChainCorrectFollow (benchmark::State& state) { runChain (state, true); }
} // namespace

BENCHMARK (BM_MasterChain)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_MasterChainCorrectFollow)->Arg (64)->Arg (512)->Arg (4096);
