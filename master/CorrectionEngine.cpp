#include "master/CorrectionEngine.h"

#include "core/DspMath.h"

namespace solmere
{
void CorrectionEngine::reset (int mode) noexcept
{
    learnStateAmount.fill (0.5f);
    learnStateFrequency.fill (0.5f);
    for (int b = 0; b < numBands; ++b)
    {
        snapshotAmount[(size_t) b].store (0.5f);
        snapshotFrequency[(size_t) b].store (0.5f);
    }
    snapshotTaken.store (false);
    previousCorrect = false;
    previousHold = false;
    previousMode = mode;
}

void CorrectionEngine::seedHold (const BandValues& amounts, const BandValues& frequencies) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        snapshotAmount[(size_t) b].store (amounts[(size_t) b]);
        snapshotFrequency[(size_t) b].store (frequencies[(size_t) b]);
    }
    snapshotTaken.store (true);
}

float CorrectionEngine::currentAmount (const CorrectionInputs& in, const EqOverrides& eq, int band) noexcept
{
    return eq.isHeld (band) ? eq.getHeldAmount (band) : in.smoothedAmounts[(size_t) band];
}

// numSamples is the length of the usable frames the step covers, so the movements advance with the
// usable audio measured, not with the host's block length; a step over unusable frames moves nothing.
void CorrectionEngine::step (const CorrectionInputs& in, EqOverrides& eq, AutomaticControls& controls) noexcept
{
    const bool follow = in.mode == 1;
    const bool hold = follow && in.hold;

    if (! in.correct)
        snapshotTaken.store (false);

    if (in.correct && in.numSamples > 0 && in.anySectionOn)
    {
        const bool holdEngaged = hold && ! previousHold;
        const bool fresh = holdEngaged ? ! in.learnedPresent : true;
        const bool restart = fresh && (! previousCorrect || in.mode != previousMode);
        if (restart || holdEngaged)
            snapshotTaken.store (false);

        const Phase phase { follow, hold, restart };
        if (in.eqFree)
        {
            moveBands (in, phase, eq);
            moveCuts (in, phase, controls);
        }
        moveDynamics (in, phase, controls);
        if (in.stereoFree)
            moveStereoWidth (in, phase, controls);

        if (hold)
            snapshotTaken.store (true);
    }

    previousCorrect = in.correct;
    previousHold = hold;
    previousMode = in.mode;
}

void CorrectionEngine::moveBands (const CorrectionInputs& in, Phase phase, EqOverrides& eq) noexcept
{
    const float followFactor = blockSmoothing (in.followSeconds, in.numSamples, in.sampleRate);
    const bool snapshotValid = snapshotTaken.load();

    for (int b = 0; b < numBands; ++b)
    {
        const auto bi = (size_t) b;
        if (eq.isManual (b))
            continue;

        const bool held = eq.isHeld (b);
        const float amountTarget = in.amountTargets[bi], frequencyTarget = in.frequencyTargets[bi];
        float amount, frequency;
        if (phase.follow)
        {
            const float currentA = currentAmount (in, eq, b);
            const float currentF = clamp01 (eq.effectiveFrequency (b));
            amount = currentA + followFactor * (amountTarget - currentA);
            frequency = currentF + followFactor * (frequencyTarget - currentF);
        }
        else
        {
            if (phase.restart)
            {
                learnStateAmount[bi] = currentAmount (in, eq, b);
                learnStateFrequency[bi] = held ? eq.getHeldFrequency (b) : 0.5f;
            }
            const float distance = std::min (1.0f, std::max (std::abs (amountTarget - learnStateAmount[bi]) / 0.2f,
                                                             std::abs (frequencyTarget - learnStateFrequency[bi]) / 0.32f));
            const float a = blockSmoothing (learnBandTimeConstant (phase.restart, distance), in.numSamples, in.sampleRate);
            learnStateAmount[bi] += a * (amountTarget - learnStateAmount[bi]);
            learnStateFrequency[bi] += a * (frequencyTarget - learnStateFrequency[bi]);
            amount = learnStateAmount[bi];
            frequency = learnStateFrequency[bi];
        }

        if (phase.hold)
        {
            if (! snapshotValid)
            {
                snapshotAmount[bi].store (held ? eq.getHeldAmount (b) : readParameter (eq.getParameters().amount[bi], 0.5f));
                snapshotFrequency[bi].store (clamp01 (eq.effectiveFrequency (b)));
            }
            amount = snapshotAmount[bi].load();
            frequency = snapshotFrequency[bi].load();
        }

        eq.hold (b, amount, frequency);
    }
}

void CorrectionEngine::moveCuts (const CorrectionInputs& in, Phase phase, AutomaticControls& controls) noexcept
{
    const float a = blockSmoothing (cutTimeConstant (phase.follow, in.followSeconds), in.numSamples, in.sampleRate);
    const bool snapshotValid = snapshotTaken.load();
    const std::pair<AutoControl, float> cuts[] { { autoLowCut, in.lowCutTarget }, { autoHighCut, in.highCutTarget } };
    for (const auto& [control, target] : cuts)
    {
        if (controls.isManual (control))
            continue;
        const float before = controls.value (control);
        float v = phase.restart ? before : before + a * (target - before);
        if (phase.hold)
        {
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
        const int i = row.dynamicsTarget;
        if (i < 0)
            continue;
        const bool free = row.section == ControlSection::compressor ? in.compressorFree : in.maximizerFree;
        if (! free || controls.isManual (control))
            continue;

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
    controls.setValue (autoStereoWidth, juce::jlimit (row.minimum, row.maximum, v));
}
} // namespace solmere
