// The audio path's stages, each handing plain values to its DSP class.
#include "master/PluginProcessor.h"

using namespace solmere;
using namespace solmere::master;

void PellixAudioProcessor::applyOverallGain (juce::AudioBuffer<float>& buffer, int numInputs, float overallGainDb) noexcept
{
    overallGainRamp.setTargetValue (std::pow (10.0f, overallGainDb * 0.05f));
    applyRampedGain (overallGainRamp, buffer.getArrayOfWritePointers(), numInputs, buffer.getNumSamples());
}

void PellixAudioProcessor::runBypassPath (juce::AudioBuffer<float>& buffer, int numDelayed) noexcept
{
    eqTrimRamp.setCurrentAndTargetValue (1.0f);
    gainMatchRamp.setCurrentAndTargetValue (1.0f);
    maximizer.resetGain();
    compressor.resetEnvelope();
    publishGainReductions (0.0f, 0.0f);
    delayLines.delayBlock (buffer.getArrayOfWritePointers(), nullptr, numDelayed, buffer.getNumSamples());
}

namespace
{
// Channel pointers advanced to a stretch of the block; the processor runs mono or stereo.
struct StretchChannels
{
    static constexpr int capacity = 2;
    float* pointers[capacity] {};

    StretchChannels (float* const* channels, int numChannels, int start) noexcept
    {
        jassert (numChannels <= capacity);
        for (int ch = 0; ch < std::min (numChannels, capacity); ++ch)
            pointers[ch] = channels[ch] + start;
    }
};

// The stages that follow a per-frame feature run stretch by stretch, each stretch under the analysis
// frame that governs it (BlockAnalysis::forEachStretch); a layout wider than stereo runs as one stretch.
template <typename Stage>
void forEachStretch (const BlockAnalysis& analysis, float* const* channels, int numChannels, int numSamples, Stage&& stage)
{
    if (numChannels > StretchChannels::capacity)
    {
        const auto& latest = analysis.getFeatures();
        stage (channels, numSamples, FrameMark { numSamples, latest.crest, latest.allChannelPeak });
        return;
    }

    analysis.forEachStretch (numSamples, [&] (int start, int length, const FrameMark& mark)
    {
        const StretchChannels stretch (channels, numChannels, start);
        stage (stretch.pointers, length, mark);
    });
}
} // namespace

void PellixAudioProcessor::runEqStage (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept
{
    // With the correction on, the trim keeps boosts and hot input from eating the maximizer's headroom.
    // The peak is the analysis frame's, so the trim follows the same frames at any block size.
    const bool trimOn = settings.correctOn && settings.eqOn;
    const float largestBoost = trimOn ? std::max (0.0f, eq.maxCurrentGainDb()) : 0.0f;

    auto* const* channels = buffer.getArrayOfWritePointers();
    if (settings.eqOn)
        eq.process (channels, numInputs, buffer.getNumSamples());

    forEachStretch (analysis, channels, numInputs, buffer.getNumSamples(), [&] (float* const* stretch, int length, const FrameMark& frame)
    {
        float trimDb = 0.0f;
        if (trimOn)
        {
            const float peak = frame.allChannelPeak;
            const float t = peak < 0.82f ? 0.0f : (std::min (peak, 1.0f) - 0.82f) / 0.18f;
            const float g = 0.85f * t + 0.25f * largestBoost;
            trimDb = -juce::jlimit (0.0f, 2.0f, g);
        }
        eqTrimRamp.setTargetValue (std::pow (10.0f, trimDb * 0.05f));
        applyRampedGain (eqTrimRamp, stretch, numInputs, length);
    });
}

float PellixAudioProcessor::runCompressor (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept
{
    if (! settings.compressorOn)
    {
        compressor.reset();
        return 0.0f;
    }

    CompressorSettings c;
    c.glue = getCompressorGlue();
    c.speed = getCompressorSpeed();
    c.mix = getCompressorMix();
    c.punchLock = settings.punchLockOn;
    c.crestAverageDb = analysis.getCrestDbAverage();
    c.transientAverage = analysis.getTransientAverage();

    // The punch factor follows the crest of the analysis frame that governs each stretch.
    float largestReduction = compressor.getEnvelopeDb();
    forEachStretch (analysis, buffer.getArrayOfWritePointers(), numInputs, buffer.getNumSamples(),
                    [&] (float* const* stretch, int length, const FrameMark& frame)
                    {
                        c.blockCrest = frame.crest;
                        largestReduction = std::max (largestReduction, compressor.process (stretch, numInputs, length, c));
                    });
    return largestReduction;
}

void PellixAudioProcessor::runStereoWidth (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept
{
    if (numInputs < 2)
        return;
    const float target = StereoWidth::targetWidth (getStereoWidth(), settings.stereoOn, meters.getCorrelation());
    stereoWidthStage.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), target);
}

float PellixAudioProcessor::runMaximizer (juce::AudioBuffer<float>& buffer, int numInputs, bool dryValid, const BlockSettings& settings) noexcept
{
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto* const* dry = dryValid ? dryBuffer.getArrayOfWritePointers() : nullptr;
    const int n = buffer.getNumSamples();

    if (! settings.maximizerOn)
        return maximizer.processOff (channels, numInputs, n, delayLines, dry);

    MaximizerSettings m;
    m.liftDb = getLimiterDriveDb();
    m.ceilingDb = getLimiterCeilingDb();
    m.speed = getCompressorSpeed();
    m.oversampling = settings.oversampling;
    return maximizer.process (channels, numInputs, n, delayLines, dry, m);
}

bool PellixAudioProcessor::applyGainMatch (juce::AudioBuffer<float>& buffer, int numInputs, bool gainMatchOn) noexcept
{
    // Returns whether the block kept one gain throughout (a plain gain scales every peak alike).
    const int n = buffer.getNumSamples();
    double outputEnergy = 0.0;
    for (int ch = 0; ch < std::min (numInputs, 2); ++ch)
        outputEnergy += sumOfSquares (buffer.getReadPointer (ch), n);

    float match = 1.0f;
    if (gainMatchOn && outputEnergy > 1.0e-12)
        match = (float) juce::jlimit (0.25, 2.0, std::sqrt (inputEnergy / outputEnergy));

    gainMatchRamp.setTargetValue (match);
    const bool steady = ! gainMatchRamp.isSmoothing();
    applyRampedGain (gainMatchRamp, buffer.getArrayOfWritePointers(), numInputs, n);
    return steady;
}

void PellixAudioProcessor::updateOutputMeters (const juce::AudioBuffer<float>& buffer, int numDelayed, const BlockSettings& settings,
                                               bool maximizerOutput) noexcept
{
    // Where the output is the maximizer's (at most scaled by one gain), its own peak readings say
    // where the output's peaks can be, and the meter reads only there.
    const float* estimates[2] { maximizer.getOutputPeakEstimates (0), maximizer.getOutputPeakEstimates (1) };
    const bool guided = maximizerOutput && estimates[0] != nullptr && (numDelayed < 2 || estimates[1] != nullptr);
    outputMeter.process (buffer.getArrayOfReadPointers(), numDelayed, buffer.getNumSamples(), settings.oversampling,
                         guided ? estimates : nullptr);
    meters.publishOutputTruePeaks (outputMeter.getPeakDb (0), outputMeter.getPeakDb (1));
}

void PellixAudioProcessor::applyDeltaMonitor (juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const int n = buffer.getNumSamples();
    for (int ch = 0; ch < std::min (numInputs, 2); ++ch)
    {
        auto* out = buffer.getWritePointer (ch);
        const auto* dry = dryBuffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            out[i] = (out[i] - dry[i]) * 1.75f;
    }
}
