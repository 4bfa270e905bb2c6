#include "MusicSignal.h"
#include "eq/BlockAnalysis.h"
#include "eq/LearnGoals.h"
#include "eq/SourceEstimation.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using solmere_bench::benchRate;

// One block of Solmere EQ's analysis as its chain runs it on music: split, crossings and stereo
// features, source estimation in Auto, dimensions and status code.
void analyseStereo (benchmark::State& state, double rate)
{
    const int blockSize = (int) state.range (0);
    solmere_bench::MusicSignal music (0.89f);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* const work[] { left.data(), right.data() };
    const float* channels[] { left.data(), right.data() };

    solmere::eq::BlockAnalysis analysis;
    analysis.prepare (rate);
    solmere::eq::SourceEstimation estimation;
    estimation.restart (solmere::eq::contextAuto, solmere::eq::autoSourceGoal);
    const auto& expected = solmere::eq::eqLearnProfiles[0].profile.shares;

    for (auto _ : state)
    {
        music.copyNext (work, 2, blockSize);
        const auto& features = analysis.analyse (channels, 2, blockSize);
        estimation.update (solmere::eq::contextAuto, features.source, features.isUsable(), blockSize, rate);
        analysis.trackDimensions (expected, blockSize);
        benchmark::DoNotOptimize (analysis.statusCode());
    }

    const double seconds = (double) state.iterations() * blockSize / rate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}

void BM_EqBlockAnalysisStereo (benchmark::State& state)
{
    analyseStereo (state, benchRate);
}

// Away from 48 kHz detection hears the signal converted to 48 kHz: what that costs (the second
// argument is the session's rate).
void BM_EqBlockAnalysisStereoAtRate (benchmark::State& state)
{
    analyseStereo (state, (double) state.range (1));
}
} // namespace

BENCHMARK (BM_EqBlockAnalysisStereo)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_EqBlockAnalysisStereoAtRate)->Args ({ 512, 44100 })->Args ({ 512, 96000 });
