// The block cycle: prepare, release, and processBlock as the ordered list of the chain's steps.
#include "master/PluginProcessor.h"

using namespace solmere;

//==============================================================================
void PellixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double fs = currentSampleRate;

    overallGainRamp.reset (fs, 0.035);
    overallGainRamp.setCurrentAndTargetValue (dbToGain (getOverallGainDb()));
    eqTrimRamp.reset (fs, 0.08);
    eqTrimRamp.setCurrentAndTargetValue (1.0f);

    // The look-ahead is 1 ms, rounded in single precision with ties to even, and at least one sample.
    lookahead = std::max (1, (int) std::nearbyint (0.001f * (float) fs));
    delayLines.prepare (lookahead);

    const int numChannels = std::max (1, getTotalNumInputChannels());
    const int capacity = std::max (32768, samplesPerBlock);
    for (auto* buffer : { &dryBuffer, &floatScratch })
    {
        if (buffer->getNumChannels() != numChannels || buffer->getNumSamples() != capacity)
            buffer->setSize (numChannels, capacity);
        buffer->clear();
    }

    setLatencySamples (lookahead);

    gainMatchRamp.reset (fs, 0.1);
    gainMatchRamp.setCurrentAndTargetValue (1.0f);

    publishGainReductions (0.0f, 0.0f);
    stereoCorrelation.store (1.0f);

    translationCheck.prepare (getTranslationMode());
    lastProfileIndex = getSourceContext();
}

void PellixAudioProcessor::releaseResources()
{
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
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels > floatScratch.getNumChannels() || numSamples > floatScratch.getNumSamples())
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = floatScratch.getWritePointer (ch);
        const auto* in = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            out[i] = (float) in[i];
    }

    juce::AudioBuffer<float> view (floatScratch.getArrayOfWritePointers(), numChannels, numSamples);
    processBlock (view, midi);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = buffer.getWritePointer (ch);
        const auto* in = view.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            out[i] = (double) in[i];
    }
}

PellixAudioProcessor::BlockSettings PellixAudioProcessor::readBlockSettings() const noexcept
{
    BlockSettings s;
    s.bypassed = readParameter (params.bypass, false) || hostBypass.load();
    s.eqOn = isEqSectionEnabled();
    s.compressorOn = isCompressorSectionEnabled();
    s.stereoOn = isStereoSectionEnabled();
    s.maximizerOn = isMaximizerSectionEnabled();
    s.correctOn = isCorrectEnabled();
    s.overallGainDb = getOverallGainDb();
    s.gainMatchOn = isGainMatchEnabled();
    s.deltaOn = isDeltaEnabled();
    s.translationMode = getTranslationMode();
    return s;
}

void PellixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto settings = readBlockSettings();
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    handleDynamicProfileChange();

    // A host may hand over fewer channels than the layout promises; never index past the buffer.
    const int numInputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numDelayed = std::min (numInputs, 2);

    if (numInputs <= 0)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        return;
    }

    measureInput (buffer, numInputs);
    if (! settings.bypassed)
        applyOverallGain (buffer, numInputs, settings.overallGainDb);
    const bool dryValid = copyDry (buffer, numInputs);

    if (! buffer.hasBeenCleared())
        for (int ch = numInputs; ch < numOutputs; ++ch)
            buffer.clear (ch, 0, n);

    if (settings.bypassed)
    {
        runBypassPath (buffer, numDelayed);
    }
    else
    {
        runEqStage (buffer, numInputs, settings);
        runMaximizer (buffer, numInputs, dryValid);
        applyGainMatch (buffer, numInputs, settings.gainMatchOn);
    }

    if (! settings.bypassed && settings.deltaOn && dryValid)
        applyDeltaMonitor (buffer, numInputs);

    translationCheck.process (buffer.getArrayOfWritePointers(), numInputs, n, settings.translationMode, currentSampleRate);
}

//============================================================================== steps
void PellixAudioProcessor::handleDynamicProfileChange() noexcept
{
    const int index = getSourceContext();
    if (! profileChangeRequest.exchange (false) && index == lastProfileIndex)
        return;

    for (auto& v : dimensionValues)
        v.store (0.5f);
    lastProfileIndex = index;
}

void PellixAudioProcessor::measureInput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const int n = buffer.getNumSamples();
    inputEnergy = 0.0;
    for (int ch = 0; ch < std::min (numInputs, 2); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        double sum = 0.0;
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            sum += (double) data[i] * (double) data[i];
            peak = std::max (peak, std::abs (data[i]));
        }
        inputEnergy += sum;
        publishPeak (inputPeakDb[(size_t) ch], peak);
    }
}

float PellixAudioProcessor::publishPeak (std::atomic<float>& meter, float blockPeak) noexcept
{
    const float value = peakHoldDb (blockPeak, meter.load());
    meter.store (value);
    return value;
}

void PellixAudioProcessor::applyOverallGain (juce::AudioBuffer<float>& buffer, int numInputs, float overallGainDb) noexcept
{
    overallGainRamp.setTargetValue (std::pow (10.0f, overallGainDb * 0.05f));
    applyRampedGain (overallGainRamp, buffer.getArrayOfWritePointers(), numInputs, buffer.getNumSamples());
}

bool PellixAudioProcessor::copyDry (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const int n = buffer.getNumSamples();
    if (dryBuffer.getNumChannels() < numInputs || dryBuffer.getNumSamples() < n)
        return false;

    for (int ch = 0; ch < numInputs; ++ch)
    {
        if (buffer.hasBeenCleared())
            dryBuffer.clear (ch, 0, n);
        else
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }
    return true;
}

void PellixAudioProcessor::runBypassPath (juce::AudioBuffer<float>& buffer, int numDelayed) noexcept
{
    eqTrimRamp.setCurrentAndTargetValue (1.0f);
    gainMatchRamp.setCurrentAndTargetValue (1.0f);
    publishGainReductions (0.0f, 0.0f);
    delayLines.delayBlock (buffer.getArrayOfWritePointers(), nullptr, numDelayed, buffer.getNumSamples());
}

void PellixAudioProcessor::runEqStage (juce::AudioBuffer<float>& buffer, int numInputs, const BlockSettings& settings) noexcept
{
    juce::ignoreUnused (settings);
    eqTrimRamp.setTargetValue (1.0f);
    applyRampedGain (eqTrimRamp, buffer.getArrayOfWritePointers(), numInputs, buffer.getNumSamples());
}

void PellixAudioProcessor::runMaximizer (juce::AudioBuffer<float>& buffer, int numInputs, bool dryValid) noexcept
{
    float* const* dry = dryValid ? dryBuffer.getArrayOfWritePointers() : nullptr;
    delayLines.delayBlock (buffer.getArrayOfWritePointers(), dry, std::min (numInputs, 2), buffer.getNumSamples());
}

void PellixAudioProcessor::applyGainMatch (juce::AudioBuffer<float>& buffer, int numInputs, bool gainMatchOn) noexcept
{
    const int n = buffer.getNumSamples();
    double outputEnergy = 0.0;
    for (int ch = 0; ch < std::min (numInputs, 2); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            outputEnergy += (double) data[i] * (double) data[i];
    }

    float match = 1.0f;
    if (gainMatchOn && outputEnergy > 1.0e-12)
        match = (float) juce::jlimit (0.25, 2.0, std::sqrt (inputEnergy / outputEnergy));

    gainMatchRamp.setTargetValue (match);
    applyRampedGain (gainMatchRamp, buffer.getArrayOfWritePointers(), numInputs, n);
}

void PellixAudioProcessor::publishGainReductions (float compressorDb, float limiterDb) noexcept
{
    compressorReductionDb.store (compressorDb);
    limiterReductionDb.store (limiterDb);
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
