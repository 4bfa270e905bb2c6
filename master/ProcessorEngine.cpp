// The once-per-block engine that moves every automatic value towards its target under
// Learn, Follow and Hold, leaving manual controls and locked sections alone.
#include "master/PluginProcessor.h"

using namespace solmere;

//============================================================================== the engine (audio thread)
// Runs once per host block in which at least one analysis frame completed; numSamples is the length of
// the usable frames among them, so the movements advance with the usable audio measured, not with the
// host's block length. A block whose completed frames were all unusable moves nothing (numSamples 0).
void PellixAudioProcessor::updateAutomaticCorrection (int numSamples) noexcept
{
    const bool correct = readParameter (params.correct, false);
    const int mode = readParameter (params.correctionMode, 0);
    const bool follow = mode == 1;
    // Hold is honoured only in Follow mode (mode 1); in mode 0 the hold parameter is ignored.
    const bool hold = follow && readParameter (params.correctionHold, false);
    // A section is free only when it is enabled and not locked; only free sections are moved.
    const bool eqFree = isEqSectionEnabled() && ! isEqSectionLocked();
    const bool compressorFree = isCompressorSectionEnabled() && ! isCompressorSectionLocked();
    const bool stereoFree = isStereoSectionEnabled() && ! isStereoSectionLocked();
    const bool maximizerFree = isMaximizerSectionEnabled() && ! isMaximizerSectionLocked();
    const bool anySectionOn = isEqSectionEnabled() || isCompressorSectionEnabled() || isStereoSectionEnabled() || isMaximizerSectionEnabled();

    // With correction off the snapshot is invalidated, so a later hold captures new values.
    if (! correct)
        snapshotTaken.store (false);

    if (correct && numSamples > 0 && anySectionOn)
    {
        // holdEngaged is true only on the first block after hold turns on.
        const bool holdEngaged = hold && ! previousHold;
        // Engaging hold while a learned profile exists is not fresh, so it cannot trigger a
        // restart.
        const bool fresh = holdEngaged ? ! learned.present.load() : true;
        // For example: correction was off, is now on, and the mode is 0, so fresh is true and
        // restart is true. A mode switch while correction stays on also restarts.
        const bool restart = fresh && (! previousCorrect || mode != previousMode);
        if (restart || holdEngaged)
            snapshotTaken.store (false);

        // The cuts move only together with the EQ, so locking or disabling the EQ freezes them as
        // well.
        if (eqFree)
        {
            float amounts[numBands], frequencies[numBands];
            computeOptimizedTargets (amounts, frequencies);
            moveBands (amounts, frequencies, follow, hold, restart, numSamples);
            moveCuts (follow, hold, restart, numSamples);
        }
        // Dynamics are always called; the compressor and maximizer freedom is checked per control
        // inside.
        moveDynamics (follow, hold, restart, compressorFree, maximizerFree, numSamples);
        if (stereoFree)
            moveStereoWidth (follow, hold, restart, numSamples);

        // After the first held block the snapshot is valid, so later held blocks reuse it instead
        // of capturing again.
        if (hold)
            snapshotTaken.store (true);
    }

    previousCorrect = correct;
    previousHold = hold;
    previousMode = mode;
}

void PellixAudioProcessor::moveBands (const float* amountTargets, const float* frequencyTargets, bool follow, bool hold,
                                      bool restart, int numSamples) noexcept
{
    const float followFactor = blockSmoothing (selectedProfile().followSeconds, numSamples, currentSampleRate);
    const bool snapshotValid = snapshotTaken.load();

    for (int b = 0; b < numBands; ++b)
    {
        const auto bi = (size_t) b;
        // Bands the user set by hand are never touched.
        if (eqOverrides.manual[bi].load())
            continue;

        const bool held = eqOverrides.held[bi].load();
        float amount, frequency;
        if (follow)
        {
            const float currentAmount = currentBandAmount (b);
            const float currentFrequency = getDimensionFrequencyNorm (b);
            // Each step moves a fraction of the gap; with a factor of 0.1, a current 0.4 and a
            // target 0.6 the amount becomes 0.42.
            amount = currentAmount + followFactor * (amountTargets[b] - currentAmount);
            frequency = currentFrequency + followFactor * (frequencyTargets[b] - currentFrequency);
        }
        else
        {
            if (restart)
            {
                // A restart seeds the learn state from what is playing now; the frequency starts
                // at 0.5 unless an override is already held.
                learnStateAmount[bi] = currentBandAmount (b);
                learnStateFrequency[bi] = held ? eqOverrides.heldFrequency[bi].load() : 0.5f;
            }
            // The distance is the larger of the normalized gaps, capped at 1, and selects the
            // learn time constant.
            const float distance = std::min (1.0f, std::max (std::abs (amountTargets[b] - learnStateAmount[bi]) / 0.2f,
                                                             std::abs (frequencyTargets[b] - learnStateFrequency[bi]) / 0.32f));
            const float a = blockSmoothing (learnBandTimeConstant (restart, distance), numSamples, currentSampleRate);
            learnStateAmount[bi] += a * (amountTargets[b] - learnStateAmount[bi]);
            learnStateFrequency[bi] += a * (frequencyTargets[b] - learnStateFrequency[bi]);
            amount = learnStateAmount[bi];
            frequency = learnStateFrequency[bi];
        }

        if (hold)
        {
            if (! snapshotValid)
            {
                // Without a valid snapshot, hold freezes the held override or, when there is none,
                // the band's parameter value.
                snapshotAmount[bi].store (held ? eqOverrides.heldAmount[bi].load() : readParameter (params.bandAmount[bi], 0.5f));
                snapshotFrequency[bi].store (getDimensionFrequencyNorm (b));
            }
            amount = snapshotAmount[bi].load();
            frequency = snapshotFrequency[bi].load();
        }

        eqOverrides.heldAmount[bi].store (clamp01 (amount));
        eqOverrides.heldFrequency[bi].store (clamp01 (frequency));
        // Marking the band held makes currentBandAmount and the EQ use these clamped values from
        // now on.
        eqOverrides.held[bi].store (true);
    }
}

void PellixAudioProcessor::moveCuts (bool follow, bool hold, bool restart, int numSamples) noexcept
{
    const float a = blockSmoothing (cutTimeConstant (follow, selectedProfile().followSeconds), numSamples, currentSampleRate);
    const bool snapshotValid = snapshotTaken.load();
    const std::pair<AutoControl, float> cuts[] { { autoLowCut, lowCutTarget (subShare.load()) },
                                                 { autoHighCut, highCutTarget (ultraShare.load()) } };
    for (const auto& [control, target] : cuts)
    {
        if (autoManual[(size_t) control].load())
            continue;
        const float before = autoValue[(size_t) control].load();
        // On a restart the cut keeps its value for this block and starts moving from the next.
        float v = restart ? before : before + a * (target - before);
        if (hold)
        {
            // A snapshot is taken only when none is valid; later held blocks replay it.
            if (! snapshotValid)
                autoSnapshot[(size_t) control].store (before);
            v = autoSnapshot[(size_t) control].load();
        }
        autoValue[(size_t) control].store (clamp01 (v));
    }
}

void PellixAudioProcessor::moveDynamics (bool follow, bool hold, bool restart, bool compressorFree, bool maximizerFree,
                                         int numSamples) noexcept
{
    const auto& profile = selectedProfile();
    const auto live = std::array<float, 3> { analysis.getCrestDbAverage(), analysis.getRmsDbAverage(), analysis.getTransientAverage() };
    const auto learnedProfile = learned.load();
    float targets[numDynamicsTargets];
    computeDynamicsTargets (correctionDynamics (live, learnedProfile, follow, profile.followBlend), targets);

    const float a = blockSmoothing (dynamicsTimeConstant (follow, learnedProfile.present, profile.followSeconds), numSamples, currentSampleRate);
    const bool snapshotValid = snapshotTaken.load();
    for (int c = 0; c < numAutoControls; ++c)
    {
        const auto control = (AutoControl) c;
        const auto& row = autoRow (control);
        const int i = row.dynamicsTarget;
        // Controls without a dynamics target (negative index) are left alone.
        if (i < 0)
            continue;
        const bool free = row.section == ControlSection::compressor ? compressorFree : maximizerFree;
        if (! free || autoManual[(size_t) control].load())
            continue;

        auto& value = autoValue[(size_t) control];
        if (restart)
            value.store (readParameter (autoControlParameter (control), row.defaultValue));
        if (hold)
        {
            if (! snapshotValid)
                autoSnapshot[(size_t) control].store (value.load());
            value.store (autoSnapshot[(size_t) control].load());
        }
        else
        {
            // Outside hold each value moves the same fraction a of its gap to the target.
            value.store (value.load() + a * (targets[i] - value.load()));
        }
    }
}

void PellixAudioProcessor::moveStereoWidth (bool follow, bool hold, bool restart, int numSamples) noexcept
{
    if (autoManual[autoStereoWidth].load())
        return;

    const auto& profile = selectedProfile();
    const float target = correctionStereoTarget (sideToMidRatio.load(), stereoCorrelation.load(), learned.load(), follow, profile.followBlend);
    auto& value = autoValue[autoStereoWidth];
    // A restart reseeds the width from the parameter, with 1.0 as the fallback.
    if (restart)
        value.store (readParameter (params.stereoWidth, 1.0f));

    float v = value.load();
    if (hold)
    {
        if (! snapshotTaken.load())
            autoSnapshot[autoStereoWidth].store (v);
        v = autoSnapshot[autoStereoWidth].load();
    }
    else
    {
        v += blockSmoothing (stereoTimeConstant (follow, profile.followSeconds), numSamples, currentSampleRate) * (target - v);
    }
    // The width is kept between 0.65 and 1.35; for example 1.5 is stored as 1.35.
    value.store (juce::jlimit (0.65f, 1.35f, v));
}
