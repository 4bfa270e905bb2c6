/*
 * Times one stereo block of the master's analysis on looping music at 48 kHz, for blocks of 64,
 * 512 and 4096 samples, and reports the speed as a multiple of realtime.
 */
#include "MusicSignal.h"
#include "core/Profiles.h"
#include "master/dsp/BlockAnalysis.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using solmere_bench::benchRate;

// One block of the analysis steps as the chain runs them on music: split and features, averages,
// dimensions, state code.
void BM_BlockAnalysisStereo (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    solmere_bench::MusicSignal music (0.89f);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    // Both arrays point at the same two buffers: copyNext needs writable pointers, analyse reads
    // them as const.
    float* const work[] { left.data(), right.data() };
    const float* channels[] { left.data(), right.data() };

    solmere::master::BlockAnalysis analysis;
    analysis.prepare (benchRate);
    const auto& expected = solmere::masterProfiles[0].shares;

    for (auto _ : state)
    {
        music.copyNext (work, 2, blockSize);
        analysis.analyse (channels, 2, blockSize);
        analysis.updateAverages (blockSize);
        analysis.trackDimensions (expected, blockSize);
        benchmark::DoNotOptimize (analysis.computeStateCode());
    }

    // With kIsRate this counter becomes audio seconds per elapsed second: 1000 iterations of 512
    // samples is 10.67 s of audio.
    const double seconds = (double) state.iterations() * blockSize / benchRate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_BlockAnalysisStereo)->Arg (64)->Arg (512)->Arg (4096);
