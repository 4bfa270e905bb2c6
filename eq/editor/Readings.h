#pragma once

#include <array>

class PellixAudioProcessor;

namespace solmere::eq
{
/** One look at the processor's published values, as the editor's timer and painting use them. A plain
    record, so the display state can be driven by hand in tests. */
struct Readings
{
    std::array<float, 7> amount {};          // published band amounts, by band index
    std::array<float, 7> frequency {};       // normalised band frequencies
    std::array<float, 7> targetAmount {};    // where the correction is heading
    std::array<float, 7> targetFrequency {};
    std::array<bool, 7> bandManual {};
    float lowCut = 0.0f, highCut = 0.0f;     // normalised effective cuts
    float lowCutHz = 0.0f, highCutHz = 0.0f; // 0 = off
    bool lowCutManual = false, highCutManual = false;
    std::array<float, 2> inputPeakDb { -100.0f, -100.0f };
    std::array<float, 2> outputPeakDb { -100.0f, -100.0f };
    float balanceScore = 0.0f;
    float signalRms = 0.0f, signalPeak = 0.0f;
    float bypass = 0.0f;                     // the bypass parameter's value
    bool correctEnabled = false, held = false, follow = false, learnCaptureActive = false;
    int detectedSource = -1;                 // with the source on Auto, the detected context; -1 otherwise
    float sourceConfidence = 0.0f;           // the detection's confidence, 0..1
    double sampleRate = 44100.0;

    Readings() { amount.fill (0.5f); frequency.fill (0.5f); targetAmount.fill (0.5f); targetFrequency.fill (0.5f); }

    bool hasSignal() const noexcept { return signalRms >= 0.006f; }
};

/** Reads everything above from the processor (message thread). */
Readings readReadings (const PellixAudioProcessor& processor);
} // namespace solmere::eq
