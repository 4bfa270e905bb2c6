// Realtime factors of the dynamics, stereo and metering stages at 48 kHz stereo.
#include "core/DspMath.h"
#include "master/dsp/Compressor.h"
#include "master/dsp/LoudnessMeter.h"
#include "master/dsp/LookaheadDelay.h"
#include "master/dsp/Maximizer.h"
#include "master/dsp/PeakMeters.h"
#include "master/dsp/StereoWidth.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int lookahead = 48;

/** Two seconds of loud, music-like stereo (drum-like bursts, bass, partly correlated noise),
    copied block by block into a work buffer so every iteration sees fresh input. */
class StereoSource
{
public:
    StereoSource()
    {
        constexpr int length = 96000;
        std::mt19937 rng (7);
        std::normal_distribution<float> noise (0.0f, 0.15f);
        for (auto& channel : source)
            channel.resize (length);

        for (int i = 0; i < length; ++i)
        {
            const float t = (float) i / (float) sampleRate;
            const float beat = std::exp (-30.0f * std::fmod (t, 0.5f));
            const float common = 0.4f * std::sin (6.2831853f * 55.0f * t) + beat * noise (rng);
            source[0][(size_t) i] = common + 0.1f * noise (rng);
            source[1][(size_t) i] = common + 0.1f * noise (rng);
        }
        for (auto& channel : work)
            channel.resize (8192);
        pointers[0] = work[0].data();
        pointers[1] = work[1].data();
    }

    float* const* next (int blockSize) noexcept
    {
        if (position + (size_t) blockSize > source[0].size())
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (source[ch].begin() + (std::ptrdiff_t) position, blockSize, work[ch].begin());
        position += (size_t) blockSize;
        return pointers;
    }

private:
    std::vector<float> source[2], work[2];
    float* pointers[2] {};
    size_t position = 0;
};

void reportRealtime (benchmark::State& state, int blockSize)
{
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                       benchmark::Counter::kIsRate);
}

/** The stages as the processor chains them, with their settings at the defaults. */
struct Chain
{
    Chain()
    {
        compressor.prepare (sampleRate);
        width.prepare (sampleRate, 1.2f);
        delay.prepare (lookahead);
        maximizer.prepare (sampleRate, lookahead);
        loudness.prepare (sampleRate);
        outputMeter.prepare();
        maximizerSettings.oversampling = 4;
    }

    solmere::Compressor compressor;
    solmere::CompressorSettings compressorSettings;
    solmere::StereoWidth width;
    solmere::LookaheadDelay delay;
    solmere::Maximizer maximizer;
    solmere::MaximizerSettings maximizerSettings;
    solmere::LoudnessMeter loudness;
    solmere::OutputTruePeakMeter outputMeter;
};

/** Runs one step of the chain per iteration on fresh input and reports the realtime factor. */
template <typename Step>
void runStage (benchmark::State& state, Step&& step)
{
    const int blockSize = (int) state.range (0);
    juce::ScopedNoDenormals noDenormals;
    StereoSource source;
    Chain chain;
    for (auto _ : state)
    {
        step (chain, source.next (blockSize), blockSize);
        benchmark::ClobberMemory();
    }
    reportRealtime (state, blockSize);
}

void compressorBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, int n) { benchmark::DoNotOptimize (c.compressor.process (ch, 2, n, c.compressorSettings)); });
}

void stereoWidthBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, int n) { c.width.process (ch[0], ch[1], n, 1.2f); });
}

void maximizerBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, int n)
              { benchmark::DoNotOptimize (c.maximizer.process (ch, 2, n, c.delay, nullptr, c.maximizerSettings)); });
}

void loudnessBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, int n) { c.loudness.process (ch, 2, n); });
}

void truePeakMeterBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, int n) { c.outputMeter.process (ch, 2, n, 4); });
}

void dynamicsChainBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, int n)
              {
                  benchmark::DoNotOptimize (c.compressor.process (ch, 2, n, c.compressorSettings));
                  c.width.process (ch[0], ch[1], n, 1.2f);
                  benchmark::DoNotOptimize (c.maximizer.process (ch, 2, n, c.delay, nullptr, c.maximizerSettings));
                  c.outputMeter.process (ch, 2, n, 4);
                  c.loudness.process (ch, 2, n);
              });
}
} // namespace

BENCHMARK (compressorBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (stereoWidthBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (maximizerBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (loudnessBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (truePeakMeterBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (dynamicsChainBench)->Arg (64)->Arg (512)->Arg (4096);
