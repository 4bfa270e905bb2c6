#include "core/TonalEq.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// Every section active: all bands away from 0 dB and both cuts on.
void eqCascade (benchmark::State& state, int numChannels)
{
    const int blockSize = (int) state.range (0);
    const solmere::BandValues amounts { 0.7f, 0.35f, 0.6f, 0.42f, 0.8f, 0.62f, 0.3f };
    solmere::BandValues norms { 0.3f, 0.6f, 0.5f, 0.4f, 0.2f, 0.7f, 0.55f };

    solmere::TonalEq eq;
    eq.prepare (sampleRate, amounts, 0.4f, 0.3f);
    for (int i = 0; i < 200; ++i)
    {
        eq.prepareBands (amounts, norms, blockSize);
        eq.prepareCuts (0.4f, 0.3f, blockSize);
    }
    for (int s = 0; s < solmere::TonalEq::numSections; ++s)
        if (eq.getCoefficients (s).isIdentity())
            state.SkipWithError ("a section is the identity");

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<std::vector<float>> source, work;
    std::vector<float*> channels;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        source.emplace_back ((size_t) blockSize);
        for (auto& x : source.back())
            x = dist (rng);
        work.push_back (source.back());
    }
    for (auto& w : work)
        channels.push_back (w.data());

    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        // Fresh input each pass (the copy is timed too), so repeated filtering cannot drift.
        for (int ch = 0; ch < numChannels; ++ch)
            std::copy (source[(size_t) ch].begin(), source[(size_t) ch].end(), work[(size_t) ch].begin());
        eq.process (channels.data(), numChannels, blockSize);
        benchmark::DoNotOptimize (work[0].data());
        benchmark::ClobberMemory();
    }

    const double seconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}

void BM_TonalEqStereo (benchmark::State& state) { eqCascade (state, 2); }
void BM_TonalEqMono (benchmark::State& state) { eqCascade (state, 1); }
} // namespace

BENCHMARK (BM_TonalEqStereo)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_TonalEqMono)->Arg (64)->Arg (512)->Arg (4096);
