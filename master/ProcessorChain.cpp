// The block cycle: prepare, release, and processBlock as the ordered list of the chain's steps.
#include "master/PluginProcessor.h"

#include "master/dsp/TruePeak.h"

using namespace solmere;

//==============================================================================
void PellixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that reports a non-positive rate gets 44.1 kHz instead, so every stage below is
    // prepared with a usable rate; everything after this line reads the stored value, never the
    // raw argument.
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double fs = currentSampleRate;

    prepareReferenceAndBalance (fs);
    loudnessMeter.configure (fs);

    analysis.prepare (fs);
    // Each band's dimension starts at the neutral midpoint 0.5, the same value
    // handleDynamicProfileChange restores when the source profile changes.
    for (auto& v : dimensionValues)
        v.store (0.5f);
    // Resets learn states, snapshots and the previous-block flags, but a learned profile that is
    // present keeps its capture state and passage count.
    resetCorrectionState();

    // The overall gain ramps over 35 ms and starts already at the current setting, so the first
    // block does not fade in from another level.
    overallGainRamp.reset (fs, 0.035);
    overallGainRamp.setCurrentAndTargetValue (dbToGain (getOverallGainDb()));
    // The EQ trim ramp smooths over 80 ms and starts at unity gain.
    eqTrimRamp.reset (fs, 0.08);
    eqTrimRamp.setCurrentAndTargetValue (1.0f);

    compressor.prepare (fs);

    // The look-ahead is 1 ms, rounded in single precision with ties to even, and at least one sample.
    lookahead = std::max (1, (int) std::nearbyint (0.001f * (float) fs));
    // At 44.1 kHz the look-ahead above is 44 samples (44.1 rounded), and at 48 kHz it is 48. The
    // delay lines, the maximizer and the reported latency all take this one value, so they stay
    // aligned.
    delayLines.prepare (lookahead);

    // At least one channel is kept even when the layout reports no inputs. Capacity is the larger
    // of 32768 samples and the announced block size. The double-precision processBlock and copyDry
    // check against these sizes before using the buffers.
    const int numChannels = std::max (1, getTotalNumInputChannels());
    const int capacity = std::max (32768, samplesPerBlock);
    for (auto* buffer : { &dryBuffer, &floatScratch })
    {
        // A buffer is resized only when its shape differs, but it is cleared every time, so stale
        // audio never survives a re-prepare.
        if (buffer->getNumChannels() != numChannels || buffer->getNumSamples() != capacity)
            buffer->setSize (numChannels, capacity);
        buffer->clear();
    }

    maximizer.prepare (fs, lookahead);
    outputMeter.prepare();
    // The latency reported to the host equals the look-ahead.
    setLatencySamples (lookahead);

    // Gain matching ramps over 100 ms and starts from unity.
    gainMatchRamp.reset (fs, 0.1);
    gainMatchRamp.setCurrentAndTargetValue (1.0f);

    loudnessMeter.prepare (fs);
    // Loudness readouts start at -100 LUFS, which stands for silence until the meter produces real
    // values.
    momentaryLufs.store (-100.0f);
    shortTermLufs.store (-100.0f);
    integratedLufs.store (-100.0f);

    publishGainReductions (0.0f, 0.0f);
    stereoWidthStage.prepare (fs, getStereoWidth());
    // Correlation 1 and side-to-mid 0 are the readings for mono content; they hold until the first
    // analysis frame publishes real values.
    stereoCorrelation.store (1.0f);
    sideToMidRatio.store (0.0f);

    translationCheck.prepare (getTranslationMode());
    // Recording the current profile here keeps the first block from being treated as a profile
    // change, unless an explicit request is pending.
    lastProfileIndex = getSourceContext();

    // Last: the EQ starts from the present effective settings with cleared state.
    solmere::BandValues amounts {};
    for (int b = 0; b < numBands; ++b)
        amounts[(size_t) b] = effectiveBandAmount (b);
    eq.prepare (fs, amounts, getLowCutNormalized(), getHighCutNormalized());
    // The smoothed amounts are published after the EQ is prepared, so currentBandAmount reads the
    // EQ's starting values.
    for (int b = 0; b < numBands; ++b)
        smoothedBandAmounts[(size_t) b].store (eq.getSmoothedAmount (b));
}

void PellixAudioProcessor::releaseResources()
{
    // The score keeps its last value; availability, progress and hint restart with the meter.
    balanceMeter.reset();
    balanceAvailable.store (false);
    balanceProgress.store (0.0f);
    balanceFocusHint.store (0);
    // The EQ state is cleared so the next playback does not continue from audio left over in the
    // filters.
    eq.clearState();
}

//==============================================================================
void PellixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Output-only channels beyond the inputs are silenced before the chain runs.
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

    // Host bypass runs the whole processBlock with the flag set; readBlockSettings ORs the flag
    // into bypassed. The bypass path runs, and analysis and meters keep updating. The flag is
    // dropped right after the call.
    hostBypass.store (true);
    processBlock (buffer, midi);
    hostBypass.store (false);
}

void PellixAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    // A block wider or longer than the float scratch buffer is returned without any processing.
    if (numChannels > floatScratch.getNumChannels() || numSamples > floatScratch.getNumSamples())
        return;

    // Double samples are narrowed into the preallocated float scratch buffer, so the audio thread
    // never allocates.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = floatScratch.getWritePointer (ch);
        const auto* in = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            out[i] = (float) in[i];
    }

    // The view refers to the scratch channels, trimmed to this block's size, so the float chain
    // writes straight into floatScratch.
    juce::AudioBuffer<float> view (floatScratch.getArrayOfWritePointers(), numChannels, numSamples);
    processBlock (view, midi);

    // The processed float samples are widened back into the host's double buffer.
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
    // All settings are read once per block, so every stage in this block sees the same values even
    // if a parameter changes in the middle.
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
    s.punchLockOn = isPunchLockEnabled();
    s.translationMode = getTranslationMode();
    s.oversampling = truePeakOversampling (isTruePeakEnabled(), getOversamplingChoice());
    return s;
}

void PellixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Settings are read before the empty-block check, but nothing uses them when there are no
    // samples.
    const auto settings = readBlockSettings();
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    // A pending profile change resets the analysis before this block's frames are walked, so the
    // new frames never mix with averages from the old profile.
    handleDynamicProfileChange();

    // A host may hand over fewer channels than the layout promises; never index past the buffer.
    const int numInputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    // Delayed and metered paths handle at most two channels; a mono input uses one.
    const int numDelayed = std::min (numInputs, 2);

    // With no inputs the buffer is cleared and only the balance meter runs; no other stage sees
    // the block.
    if (numInputs <= 0)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        updateBalanceMeter (buffer);
        return;
    }

    // The input is measured before the overall gain, so the input meters show the level the host
    // delivered.
    measureInput (buffer, numInputs);
    // Overall gain applies only when not bypassed, and it comes before the dry copy, so the delta
    // monitor compares against audio that already has the gain.
    if (! settings.bypassed)
        applyOverallGain (buffer, numInputs, settings.overallGainDb);
    // dryValid is false when the dry buffer is too small for this block; the maximizer receives it
    // and the delta monitor is skipped.
    const bool dryValid = copyDry (buffer, numInputs);
    const int usableSamples = analyseFrames (buffer, numInputs);
    applyPendingMoveIfAny();
    // Correction runs only when at least one analysis frame completed; usableSamples may still be
    // 0 here, and then nothing moves.
    if (analysis.getNumFrameMarks() > 0)
        updateAutomaticCorrection (usableSamples);
    // Bands and cuts are prepared after the correction engine has written this block's overrides,
    // so the EQ follows them in the same block.
    prepareBands (n);
    prepareCuts (n);
    updateDimensionState();
    computeSuggestedMoveFromDimensions();

    // Channels that exist only as outputs are silenced, so the stages never pass through
    // unspecified data on them.
    if (! buffer.hasBeenCleared())
        for (int ch = numInputs; ch < numOutputs; ++ch)
            buffer.clear (ch, 0, n);

    if (settings.bypassed)
    {
        runBypassPath (buffer, numDelayed);
    }
    else
    {
        // The stage order is EQ, compressor, stereo width, maximizer, then gain match; the output
        // meters read the result before any delta is applied.
        runEqStage (buffer, numInputs, settings);
        const float compressorDb = runCompressor (buffer, numInputs, settings);
        runStereoWidth (buffer, numInputs, settings);
        const float limiterDb = runMaximizer (buffer, numInputs, dryValid, settings);
        applyGainMatch (buffer, numInputs, settings.gainMatchOn);
        updateOutputMeters (buffer, numDelayed, settings);
        publishGainReductions (compressorDb, limiterDb);
    }

    // Loudness and balance are measured on both paths, after processing but before the delta
    // monitor replaces the signal.
    updateLoudnessMeters (buffer);
    updateBalanceMeter (buffer);

    // The delta monitor runs last among the audio changes, so the meters above never see the
    // difference signal.
    if (! settings.bypassed && settings.deltaOn && dryValid)
        applyDeltaMonitor (buffer, numInputs);

    translationCheck.process (buffer.getArrayOfWritePointers(), numInputs, n, settings.translationMode, currentSampleRate);
}

//============================================================================== steps
void PellixAudioProcessor::handleDynamicProfileChange() noexcept
{
    const int index = getSourceContext();
    // The exchange always runs first, so a pending request is consumed even when the index has not
    // changed. Either a request or a changed index triggers the reset.
    if (! profileChangeRequest.exchange (false) && index == lastProfileIndex)
        return;

    analysis.onProfileChange();
    // Clearing previousCorrect makes the next correction update restart its movements, unless hold
    // was just engaged while a learned profile is present.
    previousCorrect = false;
    for (auto& v : dimensionValues)
        v.store (0.5f);
    lastProfileIndex = index;
}

void PellixAudioProcessor::measureInput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const int n = buffer.getNumSamples();
    // The energy sums only the first two input channels.
    inputEnergy = 0.0;
    for (int ch = 0; ch < std::min (numInputs, 2); ++ch)
        inputEnergy += sumOfSquares (buffer.getReadPointer (ch), n);

    inputMeter.process (buffer.getArrayOfReadPointers(), numInputs, n);
    // Two peak readouts are published whatever numInputs is.
    inputPeakDb[0].store (inputMeter.getPeakDb (0));
    inputPeakDb[1].store (inputMeter.getPeakDb (1));
}

void PellixAudioProcessor::applyOverallGain (juce::AudioBuffer<float>& buffer, int numInputs, float overallGainDb) noexcept
{
    // Converts decibels to linear gain as 10^(dB/20); for example -6 dB becomes about 0.501, and
    // the ramp glides toward it.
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
        // A buffer the host marked cleared is recorded as silence instead of being copied.
        if (buffer.hasBeenCleared())
            dryBuffer.clear (ch, 0, n);
        else
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }
    return true;
}

int PellixAudioProcessor::analyseFrames (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    // The exchange consumes a dynamics reset request exactly once, before any frame of this block
    // updates the averages.
    if (dynamicsMeasurementResetRequest.exchange (false))
        analysis.resetDynamicsAverages();

    // Analysis, reference and Learn capture, averages and dimension tracking run once per completed
    // analysis frame, whatever the host's block length.
    const int frameLength = analysis.getFrameLength();
    int usableSamples = 0;
    analysis.beginBlock (buffer.getArrayOfReadPointers(), numInputs, buffer.getNumSamples());
    // Each completed frame is handled in order. A block shorter than a frame may complete none,
    // and a long block may complete several.
    while (analysis.nextFrame())
    {
        publishAnalysis();
        const auto& features = analysis.getFeatures();
        updateReferenceCapture (features.shares.data(), frameLength);
        analysis.updateAverages (frameLength);
        updateLearningCapture (features.shares.data(), features.crestDb, features.rmsDb, features.transientMeasure,
                               features.sideToMidRatio, features.correlation, frameLength);
        trackAnalysisDimensions (frameLength);
        // Only frames that pass isBlockUsable count toward the length that paces the correction
        // engine.
        if (isBlockUsable())
            usableSamples += frameLength;
    }
    return usableSamples;
}

void PellixAudioProcessor::publishAnalysis() noexcept
{
    const auto& f = analysis.getFeatures();
    monoRms.store (f.monoRms);
    monoPeak.store (f.monoPeak);
    activity.store (f.activity);
    stereoCorrelation.store (analysis.getCorrelation());
    sideToMidRatio.store (analysis.getSideToMidRatio());
    subShare.store (analysis.getSubShare());
    ultraShare.store (analysis.getUltraShare());
}

BandValues PellixAudioProcessor::expectedShares() const noexcept
{
    BandValues shares {};
    for (int b = 0; b < numBands; ++b)
        shares[(size_t) b] = expectedShareForBand (b);
    return shares;
}

void PellixAudioProcessor::trackAnalysisDimensions (int numSamples) noexcept
{
    // Dimensions are tracked against the profile's expected shares and then mirrored into the
    // atomics that the correction targets read.
    analysis.trackDimensions (expectedShares(), numSamples);
    for (int b = 0; b < numBands; ++b)
        dimensionValues[(size_t) b].store (analysis.getDimension (b));
}

void PellixAudioProcessor::prepareBands (int numSamples) noexcept
{
    BandValues amounts {}, frequencies {};
    for (int b = 0; b < numBands; ++b)
    {
        const auto bi = (size_t) b;
        amounts[bi] = effectiveBandAmount (b);
        frequencies[bi] = effectiveBandFrequency (b);
    }

    // A user edit posted a jump of the smoothed amount; it happens before this block's smoothing.
    for (int b = 0; b < numBands; ++b)
    {
        // A value of -1 means no jump is pending. The exchange consumes a posted jump so it
        // applies exactly once.
        const float jump = pendingSmoothedAmount[(size_t) b].exchange (-1.0f);
        if (jump >= 0.0f)
            eq.setSmoothedAmount (b, jump);
    }

    eq.prepareBands (amounts, frequencies, numSamples);

    for (int b = 0; b < numBands; ++b)
    {
        // The effective frequencies are stored back as held frequencies, so the next learn restart
        // seeds from what the EQ is using.
        eqOverrides.heldFrequency[(size_t) b].store (frequencies[(size_t) b]);
        // These published smoothed amounts are what currentBandAmount returns for bands without a
        // held override.
        smoothedBandAmounts[(size_t) b].store (eq.getSmoothedAmount (b));
    }
}

void PellixAudioProcessor::prepareCuts (int numSamples) noexcept
{
    eq.prepareCuts (getLowCutNormalized(), getHighCutNormalized(), numSamples);
}

void PellixAudioProcessor::updateDimensionState() noexcept
{
    currentDimensionState.store (analysis.computeStateCode());
}
