// The tonal EQ as the processor runs it each block: band and cut preparation (smoothing, ramps and
// the design of all nine sections) inside the timed loop, then the cascade over music.
#include "MusicSignal.h"
#include "core/TonalEq.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using solmere_bench::benchRate;

// Every section active: all bands away from 0 dB and both cuts on. The amounts drift slowly from
// block to block, as they do under Follow, so the ramps keep moving.
void eqCascade (benchmark::State& state, int numChannels)
{
    const int blockSize = (int) state.range (0);
    const solmere::BandValues base { 0.7f, 0.35f, 0.6f, 0.42f, 0.8f, 0.62f, 0.3f };
    const solmere::BandValues baseNorms { 0.3f, 0.6f, 0.5f, 0.4f, 0.2f, 0.7f, 0.55f };

    solmere::TonalEq eq;
    eq.prepare (benchRate, base, 0.4f, 0.3f);

    solmere_bench::MusicSignal music (0.5f);
    std::vector<std::vector<float>> work ((size_t) numChannels, std::vector<float> ((size_t) blockSize));
    std::vector<float*> channels;
    for (auto& w : work)
        channels.push_back (w.data());

    long long block = 0;
    auto runBlock = [&]
    {
        // A slow drift of the amounts (period about 5 s at block 512) and a fixed set of frequencies.
        const float drift = 0.04f * std::sin (0.0125f * (float) block++);
        solmere::BandValues amounts = base, norms = baseNorms;
        for (auto& a : amounts)
            a += drift;
        eq.prepareBands (amounts, norms, blockSize);
        eq.prepareCuts (0.4f, 0.3f, blockSize);
        music.copyNext (channels.data(), numChannels, blockSize);
        eq.process (channels.data(), numChannels, blockSize);
    };

    juce::ScopedNoDenormals noDenormals;
    for (int i = 0; i < 200; ++i)
        runBlock();
    for (int s = 0; s < solmere::TonalEq::numSections; ++s)
        if (eq.getCoefficients (s).isIdentity())
            state.SkipWithError ("a section is the identity");

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (work[0].data());
        benchmark::ClobberMemory();
    }

    const double seconds = (double) state.iterations() * blockSize / benchRate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}

void BM_TonalEqStereo (benchmark::State& state) { eqCascade (state, 2); }
void BM_TonalEqMono (benchmark::State& state) { eqCascade (state, 1); }
} // namespace

BENCHMARK (BM_TonalEqStereo)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_TonalEqMono)->Arg (64)->Arg (512)->Arg (4096);
