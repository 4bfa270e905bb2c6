// Realtime factors of the dynamics, stereo and metering stages at 48 kHz stereo, on music whose
// transients drive the limiter.
#include "MusicSignal.h"
#include "core/DspMath.h"
#include "core/Profiles.h"
#include "master/AutomaticControls.h"
#include "master/dsp/BalanceMeter.h"
#include "master/dsp/Compressor.h"
#include "master/dsp/LoudnessMeter.h"
#include "master/dsp/LookaheadDelay.h"
#include "master/dsp/Maximizer.h"
#include "master/dsp/PeakMeters.h"
#include "master/dsp/StereoWidth.h"
#include "master/dsp/TranslationCheck.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{
using solmere_bench::benchRate;
constexpr int lookahead = 48;

/** The music copied block by block into a work buffer (and its dry copy, as the processor keeps one
    for the delta monitor), so every iteration sees fresh input. */
class StereoSource
{
public:
    StereoSource() : music (0.89f)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            work[ch].resize (8192);
            dryWork[ch].resize (8192);
            pointers[ch] = work[ch].data();
            dryPointers[ch] = dryWork[ch].data();
        }
    }

    float* const* next (int blockSize) noexcept
    {
        music.copyNext (pointers, 2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (work[ch].begin(), blockSize, dryWork[ch].begin());
        return pointers;
    }

    float* const* dry() noexcept { return dryPointers; }

private:
    solmere_bench::MusicSignal music;
    std::vector<float> work[2], dryWork[2];
    float* pointers[2] {};
    float* dryPointers[2] {};
};

void reportRealtime (benchmark::State& state, int blockSize)
{
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * blockSize / benchRate,
                                                       benchmark::Counter::kIsRate);
}

/** The stages as the processor chains them, with their settings at the defaults. */
struct Chain
{
    Chain()
    {
        compressor.prepare (benchRate);
        width.prepare (benchRate, 1.2f);
        delay.prepare (lookahead);
        maximizer.prepare (benchRate, lookahead, 8192);
        loudness.prepare (benchRate);
        outputMeter.prepare();
        balance.prepare (benchRate);
        translation.prepare (solmere::master::TranslationCheck::phone);
        const auto defaultOf = [] (solmere::master::AutoControl c) { return solmere::master::autoControlRows[c].info().defaultNumber(); };
        compressorSettings.glue = defaultOf (solmere::master::autoCompressorGlue);
        compressorSettings.speed = defaultOf (solmere::master::autoCompressorSpeed);
        compressorSettings.mix = defaultOf (solmere::master::autoCompressorMix);
        maximizerSettings.ceilingDb = defaultOf (solmere::master::autoLimiterCeiling);
        maximizerSettings.speed = compressorSettings.speed;
        maximizerSettings.oversampling = 4;
        maximizerSettings.liftDb = 8.0f; // a loud master: several dB of limiting on this music
    }

    solmere::master::Compressor compressor;
    solmere::master::CompressorSettings compressorSettings;
    solmere::master::StereoWidth width;
    solmere::master::LookaheadDelay delay;
    solmere::master::Maximizer maximizer;
    solmere::master::MaximizerSettings maximizerSettings;
    solmere::master::LoudnessMeter loudness;
    solmere::master::OutputTruePeakMeter outputMeter;
    solmere::master::BalanceMeter balance;
    solmere::master::TranslationCheck translation;
    std::array<double, 7> shares { 0.39, 0.19, 0.14, 0.1, 0.08, 0.06, 0.04 };
    double reduction = 0.0; // sum of the maximizer's block reductions, dB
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
        step (chain, source.next (blockSize), source.dry(), blockSize);
        benchmark::ClobberMemory();
    }
    reportRealtime (state, blockSize);
    if (chain.reduction > 0.0)
        state.counters["limiter_dB"] = chain.reduction / (double) std::max<benchmark::IterationCount> (1, state.iterations());
}

void maximize (Chain& c, float* const* ch, float* const* dry, int n)
{
    const float db = c.maximizer.process (ch, 2, n, c.delay, dry, c.maximizerSettings);
    benchmark::DoNotOptimize (db);
    c.reduction += (double) db;
}

void compressorBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, float* const*, int n) { benchmark::DoNotOptimize (c.compressor.process (ch, 2, n, c.compressorSettings)); });
}

void stereoWidthBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, float* const*, int n) { c.width.process (ch[0], ch[1], n, 1.2f); });
}

// With the dry copy through its look-ahead lines, as the processor runs it.
void maximizerBench (benchmark::State& state)
{
    runStage (state, maximize);
}

// The output meter as the processor runs it on the maximizer's output: reading only where the
// maximizer's estimates say the block's peak can be.
void meterOutput (Chain& c, float* const* ch, int n)
{
    const float* estimates[] { c.maximizer.getOutputPeakEstimates (0), c.maximizer.getOutputPeakEstimates (1) };
    c.outputMeter.process (ch, 2, n, 4, estimates[0] != nullptr ? estimates : nullptr);
}

void maximizerWithOutputMeterBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, float* const* dry, int n)
              {
                  maximize (c, ch, dry, n);
                  meterOutput (c, ch, n);
              });
}

void loudnessBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, float* const*, int n) { c.loudness.process (ch, 2, n); });
}

void truePeakMeterBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, float* const*, int n) { c.outputMeter.process (ch, 2, n, 4); });
}

void balanceMeterBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, float* const*, int n) { benchmark::DoNotOptimize (c.balance.process (ch, 2, n, c.shares)); });
}

// The listening aid in its phone mode: mono fold-down, then a high-pass and a low-pass per channel.
void translationCheckBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, float* const*, int n) { c.translation.process (ch, 2, n, solmere::master::TranslationCheck::phone, benchRate); });
}

void dynamicsChainBench (benchmark::State& state)
{
    runStage (state, [] (Chain& c, float* const* ch, float* const* dry, int n)
              {
                  benchmark::DoNotOptimize (c.compressor.process (ch, 2, n, c.compressorSettings));
                  c.width.process (ch[0], ch[1], n, 1.2f);
                  maximize (c, ch, dry, n);
                  meterOutput (c, ch, n);
                  c.loudness.process (ch, 2, n);
                  benchmark::DoNotOptimize (c.balance.process (ch, 2, n, c.shares));
              });
}
} // namespace

BENCHMARK (compressorBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (stereoWidthBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (maximizerBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (maximizerWithOutputMeterBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (loudnessBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (truePeakMeterBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (balanceMeterBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (translationCheckBench)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (dynamicsChainBench)->Arg (64)->Arg (512)->Arg (4096);
