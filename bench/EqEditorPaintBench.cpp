// One full paint of Solmere EQ's window at its start size (1150 x 750) into a software image, with the
// processor busy: Learn running on a music-like signal, meters moving, the timer ticking between paints.
#include "MusicSignal.h"
#include "eq/EditorCommands.h"
#include "eq/PluginEditor.h"
#include "eq/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
using solmere_bench::benchRate;

void BM_EqEditorPaint (benchmark::State& state)
{
    constexpr int block = 1600; // 1/30 s at 48 kHz: one timer tick per block
    solmere_bench::MusicSignal music (0.7f);

    PellixAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (benchRate, block);
    processor.prepareToPlay (benchRate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto playBlock = [&] {
        music.copyNext (buffer.getArrayOfWritePointers(), 2, block);
        processor.processBlock (buffer, midi);
    };

    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto& editor = dynamic_cast<PellixAudioProcessorEditor&> (*created);
    double seconds = 1000.0;
    editor.setDisplayClock ([&seconds] { return seconds; });
    const auto tick = [&] {
        playBlock();
        seconds += 1.0 / 30.0;
        editor.timerCallback();
    };

    solmere::eq::pressLearn (processor);
    for (int i = 0; i < 60; ++i) // two seconds: the display is moving, Learn is mid-passage
        tick();

    juce::Image image (juce::Image::ARGB, 1150, 750, true, juce::SoftwareImageType());
    int paints = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        tick();
        if (! processor.isLearnCaptureActive()) // keep Learn running
            solmere::eq::pressLearn (processor);
        state.ResumeTiming();

        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        ++paints;
    }
    benchmark::DoNotOptimize (image.getPixelAt (575, 263));
    // The time column is the paint alone (the processing and the tick between paints are not timed).
    state.counters["paints"] = (double) paints;
}

/** The window open with nothing playing, the timer ticking between paints. */
void BM_EqEditorPaintIdle (benchmark::State& state)
{
    PellixAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (benchRate, 1600);
    processor.prepareToPlay (benchRate, 1600);
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto& editor = dynamic_cast<PellixAudioProcessorEditor&> (*created);
    double seconds = 1000.0;
    editor.setDisplayClock ([&seconds] { return seconds; });
    const auto tick = [&] {
        seconds += 1.0 / 30.0;
        editor.timerCallback();
    };
    for (int i = 0; i < 30; ++i)
        tick();

    juce::Image image (juce::Image::ARGB, 1150, 750, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        state.PauseTiming();
        tick();
        state.ResumeTiming();
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }
    benchmark::DoNotOptimize (image.getPixelAt (575, 263));
}
} // namespace

BENCHMARK (BM_EqEditorPaint)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_EqEditorPaintIdle)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// The framework lives for the whole program, around every run of the benchmark.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
