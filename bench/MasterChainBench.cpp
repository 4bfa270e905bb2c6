// Solmere Master's whole processBlock as a master uses it: 48 kHz stereo music with transients,
// every EQ band and both cuts away from neutral, width away from 1, and a level that drives the
// limiter into several dB of reduction. "Correct" off (the settings alone) and on (Follow).
#include "MusicSignal.h"
#include "master/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using solmere_bench::benchRate;

void setPlain (juce::RangedAudioParameter* p, float plainValue)
{
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

/** The settings of a loud master: every band moved (no EQ section is the identity), both cuts on, and
    from the editor (so they stay as set while Follow corrects the rest) a wider image and 8 dB of lift
    into the limiter. The rest (compressor, ceiling -1.5 dBFS, true peak 4x) are the defaults. */
void applyMasterSettings (PellixAudioProcessor& processor, bool correct)
{
    const auto& p = processor.getParameterSet();
    const float amounts[] { 0.62f, 0.42f, 0.57f, 0.44f, 0.6f, 0.65f, 0.38f };
    const float frequencies[] { 0.4f, 0.6f, 0.45f, 0.55f, 0.35f, 0.7f, 0.5f };
    for (size_t b = 0; b < p.bandAmount.size(); ++b)
    {
        setPlain (p.bandAmount[b], amounts[b]);
        setPlain (p.bandFrequency[b], frequencies[b]);
    }
    setPlain (p.lowCut, 0.25f);  // about 31 Hz
    setPlain (p.highCut, 0.3f);  // about 18 kHz
    processor.setStereoWidthFromEditor (1.2f);
    processor.setLimiterDriveDbFromEditor (8.0f);
    if (correct)
    {
        setPlain (p.correct, 1.0f);
        setPlain (p.correctionMode, 1.0f); // Follow
    }
}

void runChain (benchmark::State& state, bool correct)
{
    const int blockSize = (int) state.range (0);

    PellixAudioProcessor processor;
    applyMasterSettings (processor, correct);
    processor.setRateAndBufferSizeDetails (benchRate, blockSize);
    processor.prepareToPlay (benchRate, blockSize);

    // A mix peaking at -1 dBFS (RMS about -14.5 dBFS) lifted by 8 dB against a -1.5 dBFS ceiling.
    solmere_bench::MusicSignal music (0.89f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto processNext = [&]
    {
        music.copyNext (buffer.getArrayOfWritePointers(), 2, blockSize);
        processor.processBlock (buffer, midi);
    };

    // Two seconds so every smoother, ramp and average has settled before timing.
    for (int done = 0; done < 2 * (int) benchRate; done += blockSize)
        processNext();

    if (processor.getLowCutHz() <= 0.0f || processor.getHighCutHz() <= 0.0f)
        state.SkipWithError ("a cut is off");

    double limiterDb = 0.0;
    for (auto _ : state)
    {
        processNext();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        limiterDb += (double) processor.getLimiterGainReductionDb();
    }

    const double seconds = (double) state.iterations() * blockSize / benchRate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
    // Mean of the per-block limiter reductions: shows the limiter works during the run.
    state.counters["limiter_dB"] = limiterDb / (double) std::max<benchmark::IterationCount> (1, state.iterations());
}

void BM_MasterChain (benchmark::State& state) { runChain (state, false); }
void BM_MasterChainCorrectFollow (benchmark::State& state) { runChain (state, true); }
} // namespace

BENCHMARK (BM_MasterChain)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_MasterChainCorrectFollow)->Arg (64)->Arg (512)->Arg (4096);
