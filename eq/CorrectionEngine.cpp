/*
 * Runs the once-per-block correction. Each step first times the Learn passage. Only when
 * correction is on and the signal is usable does it move the held bands and any automatic cut
 * towards their targets, freezing them to a snapshot under Hold. The previous step's correct, hold
 * and mode flags decide whether a step restarts and whether a new snapshot is taken. remember
 * stores those flags at the end of every step, the early return included, and holdLearnedState
 * sets them from the message thread so the next step carries on the Hold instead of restarting.
 */
#include "eq/CorrectionEngine.h"

#include "core/DspMath.h"

namespace solmere::eq
{
void CorrectionEngine::reset (int mode) noexcept
{
    learnPassage.reset();
    bands.reset();
    for (auto& cut : cutSnapshot)
        cut.store (0.0f);
    snapshotTaken.store (false);
    previousCorrect.store (false);
    previousHold.store (false);
    previousMode.store (mode);
}

void CorrectionEngine::remember (const CorrectionInputs& in) noexcept
{
    previousCorrect.store (in.correct);
    previousHold.store (in.hold);
    previousMode.store (in.follow ? 1 : 0);
}

void CorrectionEngine::step (const CorrectionInputs& in, EqOverrides& eq) noexcept
{
    const bool hold = in.follow && in.hold; // Hold means nothing in Learn
    // Block length in seconds; both guards keep the division finite for an empty block or a zero
    // rate, e.g. 512 samples at 48000 Hz give about 0.0107 s.
    const float dt = (float) std::max (in.numSamples, 1) / (float) std::max (in.sampleRate, 1.0);

    // A newly taken Learn request clears the snapshot and the previous correct flag, so the next
    // corrected step counts as fresh.
    if (learnPassage.takeRequest (! in.follow))
    {
        snapshotTaken.store (false);
        previousCorrect.store (false);
    }
    // The passage's clock runs on silence too: a Learn always ends and is always announced.
    const bool passageComplete = learnPassage.advance (! in.follow, dt);

    // The early return still completes a finished passage and records the flags; only switching
    // correction off drops the snapshot, so an unusable stretch under Hold keeps it.
    if (! in.correct || ! in.usable)
    {
        if (passageComplete)
            learnPassage.complete();
        if (! in.correct)
            snapshotTaken.store (false);
        remember (in);
        return;
    }

    const int mode = in.follow ? 1 : 0;
    // Fresh when correction has just been turned on or the mode changed; entering Hold also
    // retakes the snapshot.
    const bool fresh = ! previousCorrect.load() || mode != previousMode.load();
    if (fresh || (hold && ! previousHold.load()))
        snapshotTaken.store (false);

    const CorrectionPhase phase { in.follow, hold, fresh };
    bands.step (phase, snapshotTaken.load(), in.amountTargets, in.frequencyTargets, in.smoothedAmounts, followSeconds,
                in.numSamples, in.sampleRate, eq);
    moveCuts (in, phase, eq);

    // Set only after the bands and cuts have read the flag, so the first Hold step captures the
    // snapshot and later steps reuse it.
    if (hold)
        snapshotTaken.store (true);
    if (passageComplete)
        learnPassage.complete();
    remember (in);
}

void CorrectionEngine::moveCuts (const CorrectionInputs& in, CorrectionPhase phase, EqOverrides& eq) noexcept
{
    const float a = blockSmoothing (phase.follow ? 8.0f : 3.5f, in.numSamples, in.sampleRate);
    const bool snapshotValid = snapshotTaken.load();
    const std::pair<EqOverrides::Cut, float> cuts[] { { EqOverrides::lowCut, in.lowCutTarget }, { EqOverrides::highCut, in.highCutTarget } };
    for (const auto& [cut, target] : cuts)
    {
        if (eq.isCutManual (cut))
            continue;
        const float before = eq.getCutValue (cut);
        // On a restart the cut stays where it is for this step; otherwise it moves the fraction a
        // of the way to its target.
        float v = phase.restart ? before : before + (target - before) * a;
        if (phase.hold)
        {
            // The first Hold step stores the cut as it plays now; every later Hold step plays the
            // stored value.
            if (! snapshotValid)
                cutSnapshot[(size_t) cut].store (before);
            v = cutSnapshot[(size_t) cut].load();
        }
        eq.setCutValue (cut, clamp01 (v));
    }
}

void CorrectionEngine::holdLearnedState (EqOverrides& eq, float lowCut, float highCut) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        const float amount = eq.getHeldAmount (b), frequency = eq.getHeldFrequency (b);
        bands.setSnapshot (b, amount, frequency);
        eq.hold (b, amount, frequency);
    }
    cutSnapshot[EqOverrides::lowCut].store (lowCut);
    cutSnapshot[EqOverrides::highCut].store (highCut);
    snapshotTaken.store (true);
    previousCorrect.store (true);
    previousHold.store (true);
    previousMode.store (1);
}
} // namespace solmere::eq
