/*
 * Copies the processor's state into the plain reading structs the editor works from:
 * readTickReadings fills a TickReadings for a display tick, with smoothed and target band values,
 * filter positions, section flags, peak levels, gain reduction and loudness, and readPaintReadings
 * fills a PaintReadings with what painting needs. Each call asks the processor afresh and returns
 * its struct by value, so the caller keeps a snapshot that later processor changes do not alter.
 */
#include "master/editor/ProcessorReadings.h"

#include "master/PluginProcessor.h"

namespace solmere::master
{
namespace
{
// Gives the bypass parameter's normalised value, or 0 when the parameter set has no bypass
// parameter.
float bypassValue (const PellixAudioProcessor& p)
{
    const juce::AudioProcessorParameter* bypass = p.getParameterSet().bypass;
    return bypass != nullptr ? bypass->getValue() : 0.0f;
}
} // namespace

TickReadings readTickReadings (const PellixAudioProcessor& p)
{
    TickReadings r;
    r.compressorSpeed = p.getCompressorSpeed();
    r.monoRms = p.getMonoRms();
    r.monoPeak = p.getMonoPeak();
    r.scoreAvailable = p.isBalanceScoreAvailable();
    r.score = p.getBalanceScore();
    r.focusHint = p.getBalanceFocusHint();
    // The profile name is upper-cased here; the editor may later put the profile box's own text in
    // its place.
    r.profileName = p.getSourceContextName (p.getSourceContext()).toUpperCase();
    for (int b = 0; b < numBands; ++b)
    {
        auto& band = r.bands[(size_t) b];
        band.amount = p.getSmoothedBandAmount (b);
        band.frequency = p.getDimensionFrequencyNorm (b);
        band.targetAmount = p.getCorrectionTargetAmountForBand (b);
        band.targetFrequency = p.getCorrectionTargetFrequencyNormForBand (b);
        band.strength = p.getCorrectionStrengthForBand (b);
        band.manual = p.isBandManual (b);
    }
    r.lowCut = p.getLowCutNormalized();
    r.highCut = p.getHighCutNormalized();
    r.lowCutManual = p.isAutoControlManual (PellixAudioProcessor::autoLowCut);
    r.highCutManual = p.isAutoControlManual (PellixAudioProcessor::autoHighCut);
    r.correctEnabled = p.isCorrectEnabled();
    r.eqEnabled = p.isEqSectionEnabled();
    r.eqLocked = p.isEqSectionLocked();
    r.held = p.isCorrectionHeld();
    r.bypassValue = bypassValue (p);
    // Input uses the plain peak and output the true peak, each for channels 0 and 1.
    for (int ch = 0; ch < 2; ++ch)
    {
        r.inputPeakDb[(size_t) ch] = p.getInputPeakDb (ch);
        r.outputPeakDb[(size_t) ch] = p.getOutputTruePeakDb (ch);
    }
    r.compressorReductionDb = p.getCompressorGainReductionDb();
    r.limiterReductionDb = p.getLimiterGainReductionDb();
    r.integratedLufs = p.getIntegratedLufs();
    return r;
}

PaintReadings readPaintReadings (const PellixAudioProcessor& p)
{
    PaintReadings r;
    r.scoreAvailable = p.isBalanceScoreAvailable();
    r.held = p.isCorrectionHeld();
    r.learnCaptureState = p.getLearnCaptureState();
    r.learnProgress = p.getLearnCaptureProgress();
    r.evidenceProgress = p.getBalanceEvidenceProgress();
    r.monoRms = p.getMonoRms();
    r.sampleRate = p.getSampleRate();
    r.eqOn = p.isEqSectionEnabled();
    r.compressorOn = p.isCompressorSectionEnabled();
    r.stereoOn = p.isStereoSectionEnabled();
    r.maximizerOn = p.isMaximizerSectionEnabled();
    for (int b = 0; b < numBands; ++b)
    {
        r.bandManual[(size_t) b] = p.isBandManual (b);
        // Centres the smoothed band amount on 0.5 and scales it by 18 dB. For example, 0.75 gives
        // 0.25 × 18 = +4.5 dB, 0.5 gives 0 dB and 0.25 gives −4.5 dB.
        r.gainDb[(size_t) b] = (p.getSmoothedBandAmount (b) - 0.5f) * 18.0f;
        r.frequencyNorm[(size_t) b] = p.getDimensionFrequencyNorm (b);
    }
    // Each index is cast straight to AutoControl, so the order documented on
    // PaintReadings::controlManual (glue, speed, mix, width, lift, ceiling, low cut, high cut)
    // must match the first eight AutoControl values.
    for (int c = 0; c < (int) r.controlManual.size(); ++c)
        r.controlManual[(size_t) c] = p.isAutoControlManual ((AutoControl) c);
    r.lowCutHz = p.getLowCutHz();
    r.highCutHz = p.getHighCutHz();
    r.glue = p.getCompressorGlue();
    r.speed = p.getCompressorSpeed();
    r.mix = p.getCompressorMix();
    r.width = p.getStereoWidth();
    r.correlation = p.getStereoCorrelation();
    return r;
}
} // namespace solmere::master
