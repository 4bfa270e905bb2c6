// Realtime factors of the standalone's file playback: reading a file ahead of play (resampling
// 44.1 kHz stereo to the device's 48 kHz with the windowed-sinc converter), and the audio callback's
// own share (the file's next block in, the mix delayed, both sides measured and crossfaded).
#include "MusicSignal.h"
#include "core/standalone/FilePlayback.h"
#include "core/standalone/PlaybackTrack.h"

#include <benchmark/benchmark.h>

namespace
{
using solmere_bench::benchRate;

juce::AudioBuffer<float> music (double rate, double seconds)
{
    solmere_bench::MusicSignal signal (0.89f);
    juce::AudioBuffer<float> out (2, (int) (rate * seconds));
    float* channels[2] { out.getWritePointer (0), out.getWritePointer (1) };
    signal.copyNext (channels, 2, out.getNumSamples());
    return out;
}

void fileResample44k1To48k (benchmark::State& state)
{
    const auto input = music (44100.0, 10.0);
    juce::AudioBuffer<float> output;
    for (auto _ : state)
    {
        solmere::standalone::resampleChannels (input, 44100.0, benchRate, output);
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * 10.0, benchmark::Counter::kIsRate);
}
BENCHMARK (fileResample44k1To48k)->Unit (benchmark::kMillisecond);

void filePlaybackCallback (benchmark::State& state)
{
    constexpr int blockSize = 256;
    auto track = std::make_shared<solmere::standalone::PlaybackTrack>();
    track->playRate = track->fileRate = benchRate;
    track->audio = music (benchRate, 10.0);
    solmere::standalone::FilePlayback playback;
    playback.prepare (benchRate, blockSize);
    playback.setTrack (track);
    playback.setLoop (0, track->getNumFrames(), true);
    playback.setProcessorLatency (48);
    playback.setListenToMix (state.range (0) != 0);
    playback.setPlaying (true);
    juce::AudioBuffer<float> out (2, blockSize);
    for (auto _ : state)
    {
        const auto* in = playback.nextInput (blockSize);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, 0, in[ch], blockSize); // the processor would write here
        playback.afterProcessing (out.getArrayOfWritePointers(), 2, blockSize);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * blockSize / benchRate,
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK (filePlaybackCallback)->Arg (0)->Arg (1)->ArgName ("mix");
} // namespace
