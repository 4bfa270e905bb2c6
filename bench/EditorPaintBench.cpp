// Solmere Master's window, painted whole into a software image while the processor is busy: Learn
// running on 48 kHz stereo music, meters and smoothers moving, one display tick per 1/30 s of audio
// between paints. The goal is at most 6 ms per repaint at 1280 x 720 on one core (a 30 Hz window
// then costs under a fifth of that core).
#include "MusicSignal.h"
#include "master/PluginProcessor.h"
#include "master/editor/DisplayState.h"
#include "master/editor/MasterPainting.h"
#include "master/editor/ProcessorReadings.h"

#include <benchmark/benchmark.h>

namespace
{
using solmere_bench::benchRate;
constexpr int blockSize = 512;

/** A processor learning music, and a display state ticked on the audio's own clock. */
struct BusyMaster
{
    PellixAudioProcessor processor;
    solmere_bench::MusicSignal music { 0.89f };
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    solmere::MasterDisplayState display;
    double seconds = 0.0, nextTick = 0.0;

    BusyMaster()
    {
        processor.setRateAndBufferSizeDetails (benchRate, blockSize);
        processor.prepareToPlay (benchRate, blockSize);
        processor.setCorrectEnabledFromEditor (true);
        processor.setCorrectionModeFromEditor (0);
        processor.beginLearnPassageFromEditor();
        display.seed (processor.getLimiterDriveDb(), processor.getLimiterCeilingDb(), processor.getBalanceScore());
        play (3.0);
    }

    /** Plays `duration` seconds of music, ticking the display every 1/30 s of it. */
    void play (double duration)
    {
        for (const double end = seconds + duration; seconds < end; seconds += blockSize / benchRate)
        {
            music.copyNext (buffer.getArrayOfWritePointers(), 2, blockSize);
            processor.processBlock (buffer, midi);
            while (nextTick <= seconds)
            {
                display.stepClock (nextTick);
                display.advance (solmere::readTickReadings (processor));
                display.refreshRoundedReadouts (processor.getLimiterDriveDb(), processor.getLimiterCeilingDb());
                nextTick += 1.0 / 30.0;
            }
        }
        // Learn again whenever a passage finished, so the window keeps showing a running Learn.
        if (processor.getLearnCaptureState() != 1)
            processor.beginLearnPassageFromEditor();
    }
};

void paintWindow (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    BusyMaster master;
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        state.PauseTiming();
        master.play (1.0 / 30.0);
        const auto readings = solmere::readPaintReadings (master.processor);
        state.ResumeTiming();

        juce::Graphics g (image);
        solmere::paintMasterWindow (g, width, height, master.display, readings);
    }
    state.counters["repaints_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (paintWindow)->Args ({ 1280, 720 })->Args ({ 1920, 1080 })->Unit (benchmark::kMillisecond);
