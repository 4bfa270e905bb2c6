// The block cycle: prepare, release, and processBlock as the ordered list of the chain's steps,
// with the steps that measure, capture and correct; the audio path's stages are in AudioStages.cpp.
#include "master/PluginProcessor.h"

#include "core/DoublePrecision.h"
#include "master/dsp/TruePeak.h"

using namespace solmere;
using namespace solmere::master;

//==============================================================================
void PellixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A sample rate of zero or below falls back to 44100 Hz, so every prepare call below receives
    // a positive rate.
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double fs = currentSampleRate;

    // The balance meter is prepared and its published readout is reset with true here, while
    // releaseResources passes false.
    balanceMeter.prepare (fs);
    meters.resetBalance (true);
    reference.reset();
    loudnessMeter.configure (fs);

    analysis.prepare (fs);
    meters.resetDimensions();
    correction.reset (getCorrectionMode());
    learn.reset();

    // The overall gain ramp glides over 0.035 s (1680 samples at 48 kHz). It starts already at the
    // current gain, so the first block does not fade in from a stale value.
    overallGainRamp.reset (fs, 0.035);
    overallGainRamp.setCurrentAndTargetValue (dbToGain (getOverallGainDb()));
    // The EQ trim ramp glides over 0.08 s and starts at unity gain.
    eqTrimRamp.reset (fs, 0.08);
    eqTrimRamp.setCurrentAndTargetValue (1.0f);

    compressor.prepare (fs);

    // The look-ahead is 1 ms, rounded in single precision with ties to even, and at least one sample.
    lookahead = std::max (1, (int) std::nearbyint (0.001f * (float) fs));
    // The delay lines are sized to the look-ahead: 44 samples at 44100 Hz (0.001 × 44100 = 44.1)
    // and 48 samples at 48000 Hz.
    delayLines.prepare (lookahead);

    // The scratch buffers get at least one channel and at least 32768 samples, or the host's block
    // size if that is larger. They are reallocated only when their shape differs, and cleared on
    // every prepare.
    const int numChannels = std::max (1, getTotalNumInputChannels());
    const int capacity = std::max (32768, samplesPerBlock);
    for (auto* buffer : { &dryBuffer, &floatScratch })
    {
        if (buffer->getNumChannels() != numChannels || buffer->getNumSamples() != capacity)
            buffer->setSize (numChannels, capacity);
        buffer->clear();
    }

    maximizer.prepare (fs, lookahead, capacity);
    outputMeter.prepare();
    // The reported latency equals the look-ahead that both the delay lines and the maximizer were
    // prepared with.
    setLatencySamples (lookahead);

    // Gain matching starts at unity and moves over 0.1 s.
    gainMatchRamp.reset (fs, 0.1);
    gainMatchRamp.setCurrentAndTargetValue (1.0f);

    loudnessMeter.prepare (fs);
    // All three loudness readings start at -100 until the meter measures real audio.
    meters.publishLoudness (-100.0f, -100.0f, -100.0f);

    // Zero compressor and limiter reductions are published. The maximizer's frame reduction is
    // read only after its prepare above.
    publishGainReductions (0.0f, 0.0f);
    stereoWidthStage.prepare (fs, getStereoWidth());
    meters.resetStereoImage();

    translationCheck.prepare (getTranslationMode());
    // Recording the current source context means the first block sees no profile change, unless a
    // change request is already pending.
    lastProfileIndex = getSourceContext();

    // Last: the EQ starts from the present effective settings with cleared state.
    solmere::BandValues amounts {};
    for (int b = 0; b < numBands; ++b)
        amounts[(size_t) b] = eqOverrides.effectiveAmount (b);
    // The EQ receives the effective amounts and both cut positions. The loop that follows
    // publishes its smoothed amounts, so the meters start equal to the EQ state.
    eq.prepare (fs, amounts, getLowCutNormalized(), getHighCutNormalized());
    for (int b = 0; b < numBands; ++b)
        meters.publishSmoothedAmount (b, eq.getSmoothedAmount (b));
}

void PellixAudioProcessor::releaseResources()
{
    // The score keeps its last value; availability, progress and hint restart with the meter.
    balanceMeter.reset();
    meters.resetBalance (false);
    // The EQ filter state is cleared so that the next prepare or block does not ring from old
    // samples.
    eq.clearState();
}

//==============================================================================
void PellixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Output-only channels above the input count are silenced before the normal path runs.
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

    // The host flag is raised only for the duration of this call. readBlockSettings ORs it with
    // the bypass parameter, so processBlock takes its bypass path.
    hostBypass.store (true);
    processBlock (buffer, midi);
    hostBypass.store (false);
}

void PellixAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    // Double-precision blocks are handed to processThroughFloat together with floatScratch. The
    // lambda then runs the float processBlock on the view it receives.
    processThroughFloat (buffer, floatScratch, LongDoubleBlocks::leaveUntouched, [&] (juce::AudioBuffer<float>& view) { processBlock (view, midi); });
}

PellixAudioProcessor::BlockSettings PellixAudioProcessor::readBlockSettings() const noexcept
{
    BlockSettings s;
    s.bypassed = params.read (&Parameters::bypass) || hostBypass.load();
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
    // The oversampling choice is resolved together with the true-peak switch.
    s.oversampling = truePeakOversampling (isTruePeakEnabled(), getOversamplingChoice());
    return s;
}

void PellixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The settings are read once, so every stage of this block sees one consistent set even if
    // parameters change mid-block.
    const auto settings = readBlockSettings();
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    // A profile change is handled before analysis, so this block's frames already use the reset
    // analysis and correction state.
    handleDynamicProfileChange();

    // A host may hand over fewer channels than the layout promises; never index past the buffer.
    const int numInputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    // The delayed, bypass and output-meter paths use at most two channels.
    const int numDelayed = std::min (numInputs, 2);

    // With no input channels, the buffer is cleared and only the balance meter is fed; the chain,
    // loudness and translation steps are skipped.
    if (numInputs <= 0)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        updateBalanceMeter (buffer);
        return;
    }

    // The input is measured before the overall gain, so input peaks and energy reflect the host's
    // signal.
    measureInput (buffer, numInputs);
    if (! settings.bypassed)
        applyOverallGain (buffer, numInputs, settings.overallGainDb);
    // The dry copy is taken after the overall gain, so delta monitoring compares signals that
    // differ only by the later stages.
    const bool dryValid = copyDry (buffer, numInputs);
    const int usableSamples = analyseFrames (buffer, numInputs);
    applyPendingMoveIfAny();
    // Correction steps only when analysis produced frame marks; a block too short to complete one
    // skips it.
    if (analysis.getNumFrameMarks() > 0)
        runCorrection (usableSamples);
    // Bands and cuts are prepared after correction, so this block's EQ already plays what
    // correction.step wrote into eqOverrides.
    prepareBands (n);
    prepareCuts (n);
    meters.publishDimensionState (analysis.computeStateCode());
    computeSuggestedMoveFromDimensions();

    // Channels that are outputs but not inputs are silenced before the stages run.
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
        const float compressorDb = runCompressor (buffer, numInputs, settings);
        runStereoWidth (buffer, numInputs, settings);
        const float limiterDb = runMaximizer (buffer, numInputs, dryValid, settings);
        // The gain-match result gates the output meters' steady reading, and it only counts when
        // the maximizer is on.
        const bool steadyMatch = applyGainMatch (buffer, numInputs, settings.gainMatchOn);
        updateOutputMeters (buffer, numDelayed, settings, settings.maximizerOn && steadyMatch);
        publishGainReductions (compressorDb, limiterDb);
    }

    // The loudness and balance meters run on both the bypassed and the processed path, and before
    // delta replaces the output.
    updateLoudnessMeters (buffer);
    updateBalanceMeter (buffer);

    // Delta needs a valid dry copy; when the block outgrew dryBuffer, the processed signal is
    // kept.
    if (! settings.bypassed && settings.deltaOn && dryValid)
        applyDeltaMonitor (buffer, numInputs);

    // The translation check sees the final buffer, including the delta signal when delta is
    // active.
    translationCheck.process (buffer.getArrayOfWritePointers(), numInputs, n, settings.translationMode, currentSampleRate);
}

//============================================================================== steps
void PellixAudioProcessor::handleDynamicProfileChange() noexcept
{
    const int index = getSourceContext();
    // exchange is evaluated first, so a pending request is always consumed. The reset runs when a
    // request was pending or when the source context index has moved.
    if (! profileChangeRequest.exchange (false) && index == lastProfileIndex)
        return;

    analysis.onProfileChange();
    correction.forgetPreviousCorrection();
    meters.resetDimensions();
    lastProfileIndex = index;
}

void PellixAudioProcessor::measureInput (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const int n = buffer.getNumSamples();
    inputEnergy = 0.0;
    // Energy sums squares over at most the first two input channels, while the peak meter receives
    // every input channel.
    for (int ch = 0; ch < std::min (numInputs, 2); ++ch)
        inputEnergy += sumOfSquares (buffer.getReadPointer (ch), n);

    inputMeter.process (buffer.getArrayOfReadPointers(), numInputs, n);
    meters.publishInputPeaks (inputMeter.getPeakDb (0), inputMeter.getPeakDb (1));
}

bool PellixAudioProcessor::copyDry (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const int n = buffer.getNumSamples();
    // This fails when the host block is longer than dryBuffer's capacity, which is at least 32768
    // samples or the prepared block size. The caller then treats the dry signal as unavailable.
    if (dryBuffer.getNumChannels() < numInputs || dryBuffer.getNumSamples() < n)
        return false;

    for (int ch = 0; ch < numInputs; ++ch)
    {
        // A buffer flagged as cleared is mirrored by clearing the dry channel instead of copying
        // silence.
        if (buffer.hasBeenCleared())
            dryBuffer.clear (ch, 0, n);
        else
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }
    return true;
}

int PellixAudioProcessor::analyseFrames (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    // A pending averages reset is consumed once, before this block's frames add to the averages.
    if (dynamicsMeasurementResetRequest.exchange (false))
        analysis.resetDynamicsAverages();

    // Analysis, reference and Learn capture, averages and dimension tracking run once per completed
    // analysis frame, whatever the host's block length.
    const int frameLength = analysis.getFrameLength();
    int usableSamples = 0;
    analysis.beginBlock (buffer.getArrayOfReadPointers(), numInputs, buffer.getNumSamples());
    // A block may complete zero or several frames. A block that completes three frames, two of
    // them usable, returns 2 × frameLength.
    while (analysis.nextFrame())
    {
        // The frame is published first; the capture and usable-sample steps below then read
        // usability and mono RMS from the meters.
        publishAnalysis();
        const auto& features = analysis.getFeatures();
        updateReferenceCapture (features.shares.data(), frameLength);
        analysis.updateAverages (frameLength);
        updateLearningCapture (frameLength);
        trackAnalysisDimensions (frameLength);
        if (meters.isFrameUsable())
            usableSamples += frameLength;
    }
    return usableSamples;
}

void PellixAudioProcessor::publishAnalysis() noexcept
{
    const auto& f = analysis.getFeatures();
    PublishedMeters::Frame frame;
    frame.monoRms = f.monoRms;
    frame.monoPeak = f.monoPeak;
    frame.activity = f.activity;
    frame.correlation = analysis.getCorrelation();
    frame.sideToMid = analysis.getSideToMidRatio();
    frame.subShare = analysis.getSubShare();
    frame.ultraShare = analysis.getUltraShare();
    meters.publishFrame (frame);
}

void PellixAudioProcessor::updateReferenceCapture (const float* bandShares, int numSamples) noexcept
{
    // The reference session receives this frame's usability, mono RMS, length and sample rate,
    // plus the selected profile's expected shares.
    const auto outcome = reference.update (bandShares, meters.isFrameUsable(), meters.getMonoRms(), numSamples,
                                           currentSampleRate, selectedProfile().shares);
    if (outcome == ReferenceSession::Outcome::captured)
    {
        // The learned profile was measured against the old expected shares; the dimensions restart.
        learn.discard();
        analysis.resetDimensions();
        meters.resetDimensions();
    }
}

void PellixAudioProcessor::updateLearningCapture (int numSamples) noexcept
{
    const auto& f = analysis.getFeatures();
    PassageValues frame;
    frame.shares = f.shares;
    frame.crestDb = f.crestDb;
    frame.rmsDb = f.rmsDb;
    frame.transient = f.transientMeasure;
    frame.sideToMid = f.sideToMidRatio;
    frame.correlation = f.correlation;
    // Learn receives the frame's features with two callbacks: one yields the current expected
    // shares, the other freezes the hold state from the current sound.
    learn.update (frame, meters.isFrameUsable(), meters.getMonoRms(), numSamples, currentSampleRate,
                  LearnCapture::passageSeconds (selectedProfile()),
                  [this] { return expectedShares(); },
                  [this] { seedHoldFromCurrentSound(); });
}

void PellixAudioProcessor::seedHoldFromCurrentSound() noexcept
{
    // The current band amounts and dimension frequencies become the seed that correction holds.
    BandValues amounts {}, frequencies {};
    for (int b = 0; b < numBands; ++b)
    {
        amounts[(size_t) b] = currentBandAmount (b);
        frequencies[(size_t) b] = getDimensionFrequencyNorm (b);
    }
    for (int c = 0; c < numAutoControls; ++c)
    {
        const auto control = (AutoControl) c;
        // The cuts freeze at what they play now, the others at their automatic values.
        controls.setSnapshot (control, AutomaticControls::row (control).section() == ControlSection::eq
                                           ? controls.effectiveValue (control, isCorrectEnabled())
                                           : controls.value (control));
    }
    correction.seedHold (amounts, frequencies);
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
    // Dimensions are tracked against the expected shares recomputed for each frame, then published
    // per band.
    analysis.trackDimensions (expectedShares(), numSamples);
    for (int b = 0; b < numBands; ++b)
        meters.publishDimension (b, analysis.getDimension (b));
}

void PellixAudioProcessor::runCorrection (int usableSamples) noexcept
{
    // The switches and section states are filled in every time. Targets are computed only when
    // correction is on, usable samples exist and any section is enabled.
    CorrectionInputs in;
    in.correct = isCorrectEnabled();
    in.mode = getCorrectionMode();
    in.hold = params.read (&Parameters::correctionHold);
    in.eqFree = isSectionFree (ControlSection::eq);
    in.compressorFree = isSectionFree (ControlSection::compressor);
    in.stereoFree = isSectionFree (ControlSection::stereo);
    in.maximizerFree = isSectionFree (ControlSection::maximizer);
    in.anySectionOn = isEqSectionEnabled() || isCompressorSectionEnabled() || isStereoSectionEnabled() || isMaximizerSectionEnabled();
    in.numSamples = usableSamples;
    in.sampleRate = currentSampleRate;

    if (in.correct && in.numSamples > 0 && in.anySectionOn)
    {
        const auto& profile = selectedProfile();
        const auto learned = learn.getProfile();
        // Correction mode 1 selects follow, which blends the learned profile into the dynamics and
        // stereo targets using the profile's followBlend.
        const bool follow = in.mode == 1;
        in.learnedPresent = learned.present;
        in.followSeconds = profile.followSeconds;
        for (int b = 0; b < numBands; ++b)
            in.smoothedAmounts[(size_t) b] = meters.getSmoothedAmount (b);
        // EQ amount, frequency and cut targets are computed only when the EQ section is free.
        if (in.eqFree)
        {
            computeOptimizedTargets (in.amountTargets.data(), in.frequencyTargets.data());
            in.lowCutTarget = lowCutTarget (meters.getSubShare());
            in.highCutTarget = highCutTarget (meters.getUltraShare());
        }
        const auto live = std::array<float, 3> { analysis.getCrestDbAverage(), analysis.getRmsDbAverage(), analysis.getTransientAverage() };
        computeDynamicsTargets (correctionDynamics (live, learned, follow, profile.followBlend), in.dynamicsTargets.data());
        if (in.stereoFree)
            in.stereoTarget = correctionStereoTarget (meters.getSideToMidRatio(), meters.getCorrelation(), learned, follow, profile.followBlend);
    }
    // correction.step runs even when no targets were computed, receiving the inputs with default
    // targets.
    correction.step (in, eqOverrides, controls);
}

void PellixAudioProcessor::prepareBands (int numSamples) noexcept
{
    BandValues amounts {}, frequencies {};
    for (int b = 0; b < numBands; ++b)
    {
        const auto bi = (size_t) b;
        amounts[bi] = eqOverrides.effectiveAmount (b);
        frequencies[bi] = eqOverrides.effectiveFrequency (b);
    }

    // A user edit posted a jump of the smoothed amount; it happens before this block's smoothing.
    for (int b = 0; b < numBands; ++b)
    {
        const float jump = meters.takeSmoothedAmountJump (b);
        // A negative value means no jump was posted. A non-negative value sets the smoothed amount
        // before this block's smoothing starts.
        if (jump >= 0.0f)
            eq.setSmoothedAmount (b, jump);
    }

    eq.prepareBands (amounts, frequencies, numSamples);

    for (int b = 0; b < numBands; ++b)
    {
        // The frequency actually used this block is stored back as the held frequency, and the
        // smoothed amount is published for display.
        eqOverrides.setHeldFrequency (b, frequencies[(size_t) b]);
        meters.publishSmoothedAmount (b, eq.getSmoothedAmount (b));
    }
}

void PellixAudioProcessor::prepareCuts (int numSamples) noexcept
{
    eq.prepareCuts (getLowCutNormalized(), getHighCutNormalized(), numSamples);
}

void PellixAudioProcessor::publishGainReductions (float compressorDb, float limiterDb) noexcept
{
    // The maximizer's own frame reduction is published alongside the two reductions passed in.
    meters.publishGainReductions (compressorDb, limiterDb, maximizer.getFrameReductionDb());
}

void PellixAudioProcessor::updateLoudnessMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    // The channel count is capped by the buffer, so a host that supplies fewer channels is never
    // indexed past.
    const int channels = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    loudnessMeter.process (buffer.getArrayOfReadPointers(), channels, buffer.getNumSamples());
    meters.publishLoudness (loudnessMeter.getMomentaryLufs(), loudnessMeter.getShortTermLufs(), loudnessMeter.getIntegratedLufs());
}

void PellixAudioProcessor::updateBalanceMeter (const juce::AudioBuffer<float>& buffer) noexcept
{
    std::array<double, numBands> expected {};
    for (int b = 0; b < numBands; ++b)
        expected[(size_t) b] = (double) expectedShareForBand (b);

    const int channels = std::min (buffer.getNumChannels(), getTotalNumInputChannels());
    // Missing first or second channels are passed as null pointers, together with the channel
    // count.
    const float* pointers[2] { channels > 0 ? buffer.getReadPointer (0) : nullptr, channels > 1 ? buffer.getReadPointer (1) : nullptr };
    const auto result = balanceMeter.process (pointers, channels, buffer.getNumSamples(), expected);
    // The focus hint is derived from the same result that supplies the score, progress and
    // availability.
    meters.publishBalance (result.score, result.evidenceProgress, BalanceMeter::focusHint (result), result.available);
}
