#include "MusicSignal.h"
#include "core/EqOverrides.h"
#include "eq/CorrectionEngine.h"
#include "eq/CorrectionTargets.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using solmere_bench::benchRate;

// One block of Solmere EQ's automatic correction as its chain runs it: the targets from drifting
// dimension values, then the engine step (Learn for the first half of the range, then Follow).
void BM_EqCorrectionStep (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const auto& goal = solmere::eq::eqLearnProfiles[0];
    solmere::EqOverrides eq;
    solmere::eq::CorrectionEngine engine;
    engine.reset (0);
    solmere::eq::CorrectionInputs in;
    in.correct = true;
    in.usable = true;
    in.numSamples = blockSize;
    in.sampleRate = benchRate;
    in.smoothedAmounts.fill (0.5f);

    float dimensions[solmere::numBands] {};
    long long block = 0;
    for (auto _ : state)
    {
        const float phase = (float) (block++ % 2000) / 2000.0f * 6.2831853f;
        for (int b = 0; b < solmere::numBands; ++b)
            dimensions[b] = 0.5f + 0.2f * std::sin (phase + (float) b);
        in.follow = block % 4000 >= 2000;
        solmere::eq::computeEqTargets (dimensions, goal.profile, goal, in.amountTargets.data(), in.frequencyTargets.data());
        in.lowCutTarget = solmere::eq::eqLowCutTarget (0.03f, {});
        in.highCutTarget = solmere::eq::eqHighCutTarget (0.02f, {});
        engine.step (in, eq);
        benchmark::DoNotOptimize (eq.getHeldAmount (0));
    }

    const double seconds = (double) state.iterations() * blockSize / benchRate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_EqCorrectionStep)->Arg (64)->Arg (512);
