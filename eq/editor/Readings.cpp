/*
 * Takes one snapshot of the processor's published values into a Readings record. Each of the seven
 * bands and the two meter channels is read by index. The source detection fields are filled only
 * while the selected source is Auto, so otherwise they keep -1 and 0. The bypass value stays 0
 * when the parameter set has no bypass.
 */
#include "eq/editor/Readings.h"

#include "eq/LearnGoals.h"
#include "eq/PluginProcessor.h"

namespace solmere::eq
{
using solmere::eq::contextAuto;

Readings readReadings (const PellixAudioProcessor& p)
{
    Readings r;
    for (int b = 0; b < 7; ++b)
    {
        const auto i = (size_t) b;
        r.amount[i] = p.getAppliedBandAmount (b);
        r.frequency[i] = p.getDimensionFrequencyNorm (b);
        r.targetAmount[i] = p.getCorrectionTargetAmountForBand (b);
        r.targetFrequency[i] = p.getCorrectionTargetFrequencyNormForBand (b);
        r.bandManual[i] = p.isBandManual (b);
    }
    r.lowCut = p.getLowCutNormalized();
    r.highCut = p.getHighCutNormalized();
    r.lowCutHz = p.getLowCutHz();
    r.highCutHz = p.getHighCutHz();
    r.lowCutManual = p.isLowCutManual();
    r.highCutManual = p.isHighCutManual();
    for (int ch = 0; ch < 2; ++ch)
    {
        r.inputPeakDb[(size_t) ch] = p.getInputPeakDb (ch);
        r.outputPeakDb[(size_t) ch] = p.getOutputPeakDb (ch);
    }
    r.balanceScore = p.getBalanceScore();
    r.signalRms = p.getSignalRms();
    r.signalPeak = p.getSignalPeak();
    // The parameter itself, not getBypassParameter(): under LV2 the host's port stands in for that.
    if (auto* bypass = p.getParameterSet().bypass)
        r.bypass = static_cast<const juce::AudioProcessorParameter*> (bypass)->getValue();
    r.correctEnabled = p.isCorrectEnabled();
    // Follow is true only for correction mode 1.
    r.follow = p.getCorrectionMode() == 1;
    r.held = p.isCorrectionHeld();
    r.learnCaptureActive = p.isLearnCaptureActive();
    if (p.getSelectedSourceContext() == contextAuto)
    {
        r.detectedSource = p.getEffectiveSourceContext();
        r.sourceConfidence = p.getSourceContextConfidence();
    }
    // The 44100 default stays until the processor reports a positive rate.
    if (p.getSampleRate() > 0.0)
        r.sampleRate = p.getSampleRate();
    return r;
}
} // namespace solmere::eq
