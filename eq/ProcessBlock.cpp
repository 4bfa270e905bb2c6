// The block cycle: prepare, release, and processBlock as the ordered list of the chain's steps.
#include "eq/PluginProcessor.h"

#include "core/DoublePrecision.h"
#include "core/ParameterReads.h"

using namespace solmere;
using namespace solmere::eq;

//==============================================================================
void PellixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double fs = currentSampleRate;

    analysis.prepare (fs);
    sourceFrameRate = analysis.getFrameRate();
    meters.publishDimensions (analysis.getDimensions());
    correction.reset (getCorrectionMode());
    resetSourceAnalysis (getSelectedSourceContext());

    overallGainRamp.reset (fs, 0.035);
    overallGainRamp.setCurrentAndTargetValue (dbToGain (getOverallGainDb()));
    outputTrimRamp.reset (fs, 0.08);
    outputTrimRamp.setCurrentAndTargetValue (1.0f);
    meters.resetPeaks();

    // The double-precision path converts through this buffer; longer blocks go through it in parts.
    const int numChannels = std::max ({ 2, getTotalNumInputChannels(), getTotalNumOutputChannels() });
    const int capacity = std::max (8192, samplesPerBlock);
    if (floatScratch.getNumChannels() != numChannels || floatScratch.getNumSamples() != capacity)
        floatScratch.setSize (numChannels, capacity);
    floatScratch.clear();

    // Last: the EQ starts flat in its smoothing, from the present cuts, with cleared state.
    BandValues flat;
    flat.fill (0.5f);
    eq.prepare (fs, flat, getLowCutNormalized(), getHighCutNormalized());
    meters.publishAppliedAmounts (eq.getSmoothedAmounts());
}

void PellixAudioProcessor::releaseResources()
{
    eq.clearState();
    meters.resetPeaks();
}

//==============================================================================
void PellixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

    hostBypass.store (true);
    processBlock (buffer, midi);
    hostBypass.store (false);
}

void PellixAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processThroughFloat (buffer, floatScratch, LongDoubleBlocks::processInParts, [&] (juce::AudioBuffer<float>& view) { processBlock (view, midi); });
}

void PellixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const bool bypassed = isBypassed();
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    restartSourceAnalysisIfNeeded();

    // A host may hand over fewer channels than the layout promises; never index past the buffer.
    const int numInputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    if (numInputs <= 0)
    {
        buffer.clear();
        meters.resetPeaks();
        return;
    }

    measureInput (buffer, numInputs);
    if (! bypassed)
        applyOverallGain (buffer, numInputs);
    analyseBlock (buffer, numInputs);
    classifySource();
    trackAnalysisDimensions (n);
    updateAutomaticCorrection (n);
    prepareBands (n);
    prepareCuts (n);
    meters.publishStatusCode (analysis.statusCode());
    computeSuggestedMoveFromDimensions();

    if (! buffer.hasBeenCleared())
        for (int ch = numInputs; ch < numOutputs; ++ch)
            buffer.clear (ch, 0, n);

    if (bypassed)
        outputTrimRamp.setCurrentAndTargetValue (1.0f); // leaving bypass starts from unity
    else
        runEqStage (buffer, numInputs);

    measureOutput (buffer, numInputs);
}

//============================================================================== steps
bool PellixAudioProcessor::isBypassed() const noexcept
{
    return params.read (&Parameters::bypass) || hostBypass.load();
}

void PellixAudioProcessor::restartSourceAnalysisIfNeeded() noexcept
{
    const int selected = getSelectedSourceContext();
    if (sourceEstimation.takeRestartNeed (selected, getLearnProfileIndex()))
        resetSourceAnalysis (selected, sourceEstimation.getRequestedStart());
}

void PellixAudioProcessor::resetSourceAnalysis (int context, int startingContext)
{
    sourceEstimation.restart (context, getLearnProfileIndex(), startingContext);
    analysis.resetHistory();
    forgetSourceDependentState();
}

void PellixAudioProcessor::forgetSourceDependentState() noexcept
{
    correction.forgetPreviousCorrection();
    analysis.resetDimensions();
    meters.publishDimensions (analysis.getDimensions());
}

namespace
{
// Peak in dBFS of channel 0 and channel 1 (channel 0 again for mono); -100 for silence or a cleared buffer.
std::pair<float, float> channelPeaksDb (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    if (numChannels <= 0 || buffer.hasBeenCleared())
        return { -100.0f, -100.0f };
    const int n = buffer.getNumSamples();
    const float left = buffer.getMagnitude (0, 0, n);
    const float right = numChannels > 1 ? buffer.getMagnitude (1, 0, n) : left;
    return { gainToDb (left), gainToDb (right) };
}
} // namespace

void PellixAudioProcessor::measureInput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const auto [left, right] = channelPeaksDb (buffer, numInputs);
    meters.publishInputPeaks (left, right);
}

void PellixAudioProcessor::applyOverallGain (juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    overallGainRamp.setTargetValue (dbToGain (getOverallGainDb()));
    applyRampedGain (overallGainRamp, buffer.getArrayOfWritePointers(), numInputs, buffer.getNumSamples());
}

void PellixAudioProcessor::analyseBlock (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const auto& features = analysis.analyse (buffer.getArrayOfReadPointers(), numInputs, buffer.getNumSamples());
    meters.publishSignal (features.signalRms, features.signalPeak);
}

void PellixAudioProcessor::classifySource() noexcept
{
    // Detection listens frame by frame, not block by block: what it hears must not depend on the host's block size.
    for (int i = 0; i < analysis.getNumSourceFrames(); ++i)
    {
        const auto& frame = analysis.getSourceFrame (i);
        const auto& f = frame.source;
        sourceFrameUsable = frame.usable;
        sourceFrameLevelDips = f.levelDips;
        sourceFrameRate = analysis.getFrameRate();
        updateSourceClassification (f.shares.data(), f.crestFactor, f.spectralFlux, f.zeroCrossingRate, f.stereoSideRatio,
                                    analysis.getFrameLength());
    }
}

void PellixAudioProcessor::updateSourceClassification (const float* shares, float crestFactor, float spectralFlux,
                                                        float zeroCrossingRate, float stereoSideRatio, int numSamples)
{
    SourceFeatures block;
    std::copy (shares, shares + numBands, block.shares.begin());
    block.crestFactor = crestFactor;
    block.spectralFlux = spectralFlux;
    block.zeroCrossingRate = zeroCrossingRate;
    block.stereoSideRatio = stereoSideRatio;
    block.levelDips = sourceFrameLevelDips;

    const bool switched = sourceEstimation.update (getSelectedSourceContext(), block, sourceFrameUsable, numSamples, sourceFrameRate);
    if (switched)
    {
        forgetSourceDependentState();
        // A passage learns against one source: a switch during it starts it again under the new one.
        correction.passage().restartClock();
    }
}

void PellixAudioProcessor::trackAnalysisDimensions (int numSamples) noexcept
{
    analysis.trackDimensions (getLearningSourceProfile().shares, numSamples);
    meters.publishDimensions (analysis.getDimensions());
}

void PellixAudioProcessor::prepareBands (int numSamples) noexcept
{
    BandValues amounts {}, frequencies {};
    for (int b = 0; b < numBands; ++b)
    {
        amounts[(size_t) b] = eqOverrides.effectiveAmount (b);
        frequencies[(size_t) b] = eqOverrides.effectiveFrequency (b);
    }

    // A user edit posted a jump of the smoothed amount; it happens before this block's smoothing.
    for (int b = 0; b < numBands; ++b)
    {
        const float jump = meters.takeSmoothedAmountJump (b);
        if (jump >= 0.0f)
            eq.setSmoothedAmount (b, jump);
    }

    eq.prepareBands (amounts, frequencies, numSamples);

    for (int b = 0; b < numBands; ++b)
        eqOverrides.setHeldFrequency (b, frequencies[(size_t) b]);
    meters.publishAppliedAmounts (eq.getSmoothedAmounts());
}

void PellixAudioProcessor::prepareCuts (int numSamples) noexcept
{
    eq.prepareCuts (getLowCutNormalized(), getHighCutNormalized(), numSamples);
}

void PellixAudioProcessor::runEqStage (juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    // With the correction on, the trim takes back hot input and boosts: at most 2 dB, never a lift.
    float trimDb = 0.0f;
    if (isCorrectEnabled())
    {
        const float peak = analysis.getFeatures().allChannelPeak;
        const float over = peak < 0.82f ? 0.0f : (std::min (peak, 1.0f) - 0.82f) / 0.18f;
        const float x = 0.85f * over + 0.25f * std::max (0.0f, eq.maxCurrentGainDb());
        trimDb = -juce::jlimit (0.0f, 2.0f, x);
    }
    outputTrimRamp.setTargetValue (dbToGain (trimDb));

    auto* const* channels = buffer.getArrayOfWritePointers();
    // A NaN, infinite or absurd input sample would leave the filters ringing with NaN (and a host
    // with a broken track): it is played as silence instead.
    for (int ch = 0; ch < numInputs; ++ch)
        for (int i = 0, n = buffer.getNumSamples(); i < n; ++i)
            channels[ch][i] = boundedOrZero (channels[ch][i]);
    eq.process (channels, numInputs, buffer.getNumSamples());
    applyRampedGain (outputTrimRamp, channels, numInputs, buffer.getNumSamples());
}

void PellixAudioProcessor::measureOutput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const auto [left, right] = channelPeaksDb (buffer, numInputs);
    meters.publishOutputPeaks (left, right);
}
