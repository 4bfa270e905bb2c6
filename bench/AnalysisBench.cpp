#include "core/Profiles.h"
#include "master/dsp/BlockAnalysis.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// One block of the analysis steps as the chain runs them: split and features, averages, dimensions, state code.
void BM_BlockAnalysisStereo (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = dist (rng);
        right[i] = 0.6f * left[i] + dist (rng) * 0.4f;
    }
    const float* channels[] { left.data(), right.data() };

    solmere::BlockAnalysis analysis;
    analysis.prepare (sampleRate);
    const auto& expected = solmere::masterProfiles[0].shares;

    for (auto _ : state)
    {
        analysis.analyse (channels, 2, blockSize);
        analysis.updateAverages (blockSize);
        analysis.trackDimensions (expected, blockSize);
        benchmark::DoNotOptimize (analysis.computeStateCode());
    }

    const double seconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_BlockAnalysisStereo)->Arg (64)->Arg (512)->Arg (4096);
