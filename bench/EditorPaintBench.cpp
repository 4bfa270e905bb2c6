// Solmere Master's window, painted whole into a software image while the processor is busy: Learn
// running on 48 kHz stereo music, meters and smoothers moving, one display tick per 1/30 s of audio
// between paints. "window" is the editor as a host shows it (its paint and every control over it);
// "backdrop" is its own paint alone (the cached backdrop copied, the moving layer drawn). The goal
// is at most 2 ms per full repaint at 1280 x 720 on one core.
// The target is a 32-bit ARGB image, as the framework's Linux window paints into (with shared memory
// it always asks for ARGB); an RGB target would take the opaque backdrop's copy as a plain row copy
// and read about 0.4 ms faster than a real window.
#include "MusicSignal.h"
#include "master/PluginEditor.h"
#include "master/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
using solmere_bench::benchRate;
constexpr int blockSize = 512;

/** A processor learning music with its window open, the window ticking on the audio's own clock. */
struct BusyMaster
{
    PellixAudioProcessor processor;
    std::unique_ptr<PellixAudioProcessorEditor> editor;
    solmere_bench::MusicSignal music { 0.89f };
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    double seconds = 0.0, nextTick = 0.0, clock = 0.0;

    BusyMaster (int width, int height)
    {
        processor.setRateAndBufferSizeDetails (benchRate, blockSize);
        processor.prepareToPlay (benchRate, blockSize);
        processor.setCorrectEnabledFromEditor (true);
        processor.setCorrectionModeFromEditor (0);
        processor.beginLearnPassageFromEditor();
        editor.reset (dynamic_cast<PellixAudioProcessorEditor*> (processor.createEditor()));
        editor->setDisplayClock ([this] { return clock; });
        editor->setSize (width, height);
        play (3.0);
    }

    ~BusyMaster() { editor.reset(); }

    /** Plays `duration` seconds of music, ticking the window every 1/30 s of it. */
    void play (double duration)
    {
        for (const double end = seconds + duration; seconds < end; seconds += blockSize / benchRate)
        {
            music.copyNext (buffer.getArrayOfWritePointers(), 2, blockSize);
            processor.processBlock (buffer, midi);
            while (nextTick <= seconds)
            {
                clock = nextTick;
                editor->timerCallback();
                nextTick += 1.0 / 30.0;
            }
        }
        // Learn again whenever a passage finished, so the window keeps showing a running Learn.
        if (processor.getLearnCaptureState() != 1)
        {
            processor.setCorrectionHoldFromEditor (false);
            processor.setCorrectionModeFromEditor (0);
            processor.beginLearnPassageFromEditor();
        }
    }
};

void paint (benchmark::State& state, bool withControls)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    BusyMaster master (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        state.PauseTiming();
        master.play (1.0 / 30.0);
        state.ResumeTiming();

        juce::Graphics g (image);
        if (withControls)
            master.editor->paintEntireComponent (g, true);
        else
            master.editor->paint (g);
    }
    state.counters["repaints_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

void paintWindow (benchmark::State& state) { paint (state, true); }
void paintBackdrop (benchmark::State& state) { paint (state, false); }

/** The window open with nothing playing, the timer ticking between paints: the case of a window
    left open, where what holds still is copied from its images and only the motion is drawn. */
void paintIdleWindow (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    PellixAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (benchRate, blockSize);
    processor.prepareToPlay (benchRate, blockSize);
    std::unique_ptr<PellixAudioProcessorEditor> editor (dynamic_cast<PellixAudioProcessorEditor*> (processor.createEditor()));
    double clock = 0.0;
    editor->setDisplayClock ([&clock] { return clock; });
    editor->setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const auto tick = [&] {
        clock += 1.0 / 30.0;
        editor->timerCallback();
    };
    for (int i = 0; i < 30; ++i)
        tick();

    for (auto _ : state)
    {
        state.PauseTiming();
        tick();
        state.ResumeTiming();
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    state.counters["repaints_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (paintWindow)->Args ({ 1280, 720 })->Args ({ 1920, 1080 })->Unit (benchmark::kMillisecond);
BENCHMARK (paintBackdrop)->Args ({ 1280, 720 })->Args ({ 1920, 1080 })->Unit (benchmark::kMillisecond);
BENCHMARK (paintIdleWindow)->Args ({ 1280, 720 })->Args ({ 1920, 1080 })->Unit (benchmark::kMillisecond);
