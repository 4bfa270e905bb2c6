/*
 * Moves the automatic controls once per step toward targets supplied by the caller. While
 * correction is on, some section is on and the step covers samples, the bands, cuts, dynamics
 * controls and stereo width each move by one-pole smoothing. Under Hold they instead freeze at a
 * snapshot captured on the first held step. The correct, hold and mode flags from the previous
 * step decide whether this step is a restart, which sends the dynamics and stereo width back to
 * their parameter values, and whether the snapshot must be retaken. snapshotTaken is shared with
 * reset and seedHold.
 */
#include "master/CorrectionEngine.h"

#include "core/DspMath.h"

namespace solmere::master
{
// Storing the current mode means the first step in that mode does not count as a mode change.
// Because previousCorrect is false, the first correcting step is still a restart unless Hold
// engages while learned data is present.
void CorrectionEngine::reset (int mode) noexcept
{
    bands.reset();
    snapshotTaken.store (false);
    previousCorrect = false;
    previousHold = false;
    previousMode = mode;
}

// Sets each band's snapshot and marks it taken, so held steps read these values instead of
// capturing. A step that newly engages Hold clears the mark first.
void CorrectionEngine::seedHold (const BandValues& amounts, const BandValues& frequencies) noexcept
{
    for (int b = 0; b < numBands; ++b)
        bands.setSnapshot (b, amounts[(size_t) b], frequencies[(size_t) b]);
    snapshotTaken.store (true);
}

// numSamples is the length of the usable frames the step covers, so the movements advance with the
// usable audio measured, not with the host's block length; a step over unusable frames moves nothing.
void CorrectionEngine::step (const CorrectionInputs& in, EqOverrides& eq, AutomaticControls& controls) noexcept
{
    // Mode 1 is follow, and hold only counts while following.
    const bool follow = in.mode == 1;
    const bool hold = follow && in.hold;

    if (! in.correct)
    {
        // With correction off the snapshot is dropped, so the next Hold captures fresh values.
        snapshotTaken.store (false);
        // Switched off, the bands play their parameters again, as the cuts and the dynamics controls
        // do: while the correction ran the bridge kept those at the held values, and a host shows them.
        if (correctWasOn)
            eq.holdParameterValuesOfAutomaticBands();
    }

    // Zero usable samples, or every section off, moves nothing. The previous flags below are still
    // updated either way.
    if (in.correct && in.numSamples > 0 && in.anySectionOn)
    {
        const bool holdEngaged = hold && ! previousHold;
        // Engaging Hold with learned data present is not a restart. Example: correction switches
        // on in follow mode with hold already set and learned data present: holdEngaged is true,
        // fresh is false, so there is no restart, but the snapshot is retaken from the current
        // values.
        const bool fresh = holdEngaged ? ! in.learnedPresent : true;
        const bool restart = fresh && (! previousCorrect || in.mode != previousMode);
        if (restart || holdEngaged)
            snapshotTaken.store (false);

        const Phase phase { follow, hold, restart };
        // eqFree gates the bands and cuts together. The dynamics controls check their own sections
        // inside moveDynamics, and stereo width is gated by stereoFree.
        if (in.eqFree)
        {
            moveBands (in, phase, eq);
            moveCuts (in, phase, controls);
        }
        moveDynamics (in, phase, controls);
        if (in.stereoFree)
            moveStereoWidth (in, phase, controls);

        // Marked after the first held step has captured its values, so later held steps reuse that
        // snapshot.
        if (hold)
            snapshotTaken.store (true);
    }

    // Recorded after moving, for the next step's restart and Hold-engage tests.
    previousCorrect = in.correct;
    correctWasOn = in.correct;
    previousHold = hold;
    previousMode = in.mode;
}

void CorrectionEngine::moveBands (const CorrectionInputs& in, Phase phase, EqOverrides& eq) noexcept
{
    bands.step (phase, snapshotTaken.load(), in.amountTargets, in.frequencyTargets, in.smoothedAmounts, in.followSeconds,
                in.numSamples, in.sampleRate, eq);
}

void CorrectionEngine::moveCuts (const CorrectionInputs& in, Phase phase, AutomaticControls& controls) noexcept
{
    // The smoothing coefficient comes from the cut time constant, which depends on follow mode,
    // and from this step's usable sample count.
    const float a = blockSmoothing (cutTimeConstant (phase.follow, in.followSeconds), in.numSamples, in.sampleRate);
    const bool snapshotValid = snapshotTaken.load();
    const std::pair<AutoControl, float> cuts[] { { autoLowCut, in.lowCutTarget }, { autoHighCut, in.highCutTarget } };
    for (const auto& [control, target] : cuts)
    {
        if (controls.isManual (control))
            continue;
        const float before = controls.value (control);
        // On a restart a cut keeps its value for this step rather than moving toward the target.
        float v = phase.restart ? before : before + a * (target - before);
        if (phase.hold)
        {
            // The first held step stores the value from before this move, and every held step then
            // plays the snapshot.
            if (! snapshotValid)
                controls.setSnapshot (control, before);
            v = controls.snapshot (control);
        }
        controls.setValue (control, clamp01 (v));
    }
}

void CorrectionEngine::moveDynamics (const CorrectionInputs& in, Phase phase, AutomaticControls& controls) noexcept
{
    const float a = blockSmoothing (dynamicsTimeConstant (phase.follow, in.learnedPresent, in.followSeconds), in.numSamples, in.sampleRate);
    const bool snapshotValid = snapshotTaken.load();
    for (int c = 0; c < numAutoControls; ++c)
    {
        const auto control = (AutoControl) c;
        const auto& row = AutomaticControls::row (control);
        // Rows without a dynamics target (-1) are skipped here, which includes the stereo width
        // and the cuts.
        const int i = row.dynamicsTarget;
        if (i < 0)
            continue;
        // The compressor section is gated by compressorFree; any other section is gated by
        // maximizerFree.
        const bool free = row.section() == ControlSection::compressor ? in.compressorFree : in.maximizerFree;
        if (! free || controls.isManual (control))
            continue;

        // A restart starts from the parameter value and still moves within the same step: under
        // Hold that value is captured as the snapshot, otherwise it takes one smoothing step from
        // there.
        if (phase.restart)
            controls.setValue (control, controls.parameterValue (control));
        if (phase.hold)
        {
            if (! snapshotValid)
                controls.setSnapshot (control, controls.value (control));
            controls.setValue (control, controls.snapshot (control));
        }
        else
        {
            const float value = controls.value (control);
            // One-pole step toward the target: with a = 0.1, a value of 0.5 and a target of 0.7,
            // the result is 0.52.
            controls.setValue (control, value + a * (in.dynamicsTargets[(size_t) i] - value));
        }
    }
}

void CorrectionEngine::moveStereoWidth (const CorrectionInputs& in, Phase phase, AutomaticControls& controls) noexcept
{
    if (controls.isManual (autoStereoWidth))
        return;

    if (phase.restart)
        controls.setValue (autoStereoWidth, controls.parameterValue (autoStereoWidth));

    float v = controls.value (autoStereoWidth);
    if (phase.hold)
    {
        if (! snapshotTaken.load())
            controls.setSnapshot (autoStereoWidth, v);
        v = controls.snapshot (autoStereoWidth);
    }
    else
    {
        v += blockSmoothing (stereoTimeConstant (phase.follow, in.followSeconds), in.numSamples, in.sampleRate) * (in.stereoTarget - v);
    }
    const auto& row = AutomaticControls::row (autoStereoWidth);
    // The width is clamped to its row's range after smoothing or holding, so neither the target
    // nor the snapshot can push it outside the range.
    controls.setValue (autoStereoWidth, juce::jlimit ((float) row.info().minimum, (float) row.info().maximum, v));
}
} // namespace solmere::master
