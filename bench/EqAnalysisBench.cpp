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
void BM_EqBlockAnalysisStereo (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    solmere_bench::MusicSignal music (0.89f);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* const work[] { left.data(), right.data() };
    const float* channels[] { left.data(), right.data() };

    solmere::eq::BlockAnalysis analysis;
    analysis.prepare (benchRate);
    solmere::eq::SourceEstimation estimation;
    estimation.restart (solmere::eq::contextAuto, solmere::eq::autoSourceGoal);
    const auto& expected = solmere::eq::eqLearnProfiles[0].profile.shares;

    for (auto _ : state)
    {
        music.copyNext (work, 2, blockSize);
        const auto& features = analysis.analyse (channels, 2, blockSize);
        estimation.update (solmere::eq::contextAuto, features.source, features.isUsable(), blockSize, benchRate);
        analysis.trackDimensions (expected, blockSize);
        benchmark::DoNotOptimize (analysis.statusCode());
    }

    const double seconds = (double) state.iterations() * blockSize / benchRate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_EqBlockAnalysisStereo)->Arg (64)->Arg (512)->Arg (4096);
