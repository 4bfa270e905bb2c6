#pragma once

#include "core/BandModel.h"
#include "core/EqBandCorrection.h"
#include "core/EqOverrides.h"
#include "master/AutomaticControls.h"
#include "master/correction/AutomaticTargets.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace solmere::master
{
/** What one step of the automatic correction needs from the processor, read once per step. Targets
    are filled only where their section is free to move. */
struct CorrectionInputs
{
    bool correct = false;
    int mode = 0;          ///< 0 Learn, 1 Follow
    bool hold = false;     ///< Follow with Hold engaged
    bool learnedPresent = false;
    bool eqFree = false, compressorFree = false, stereoFree = false, maximizerFree = false;
    bool anySectionOn = false;
    int numSamples = 0;    ///< length of the usable analysis frames this step covers
    double sampleRate = 44100.0;
    float followSeconds = 1.0f;

    BandValues smoothedAmounts {};   ///< the EQ's smoothed amounts (a band's amount while not held)
    BandValues amountTargets {}, frequencyTargets {};
    float lowCutTarget = 0.0f, highCutTarget = 0.0f;
    std::array<float, numDynamicsTargets> dynamicsTargets {};
    float stereoTarget = 1.0f;
};

/** The once-per-block engine of Learn, Follow and Hold: moves the held EQ values and the automatic
    controls towards their targets, freezes them at a snapshot under Hold, and leaves manual controls
    and locked sections alone. Owns the band correction (Learn states and snapshots) and the snapshot flag. */
class CorrectionEngine
{
public:
    CorrectionEngine() noexcept { reset (0); }

    /** Band states and snapshots to 0.5, no snapshot, no previous correction; mode is the current one. */
    void reset (int mode) noexcept;

    /** One step; runs on the audio thread for every block in which an analysis frame completed. */
    void step (const CorrectionInputs& in, EqOverrides& eq, AutomaticControls& controls) noexcept;

    /** The next Hold takes a fresh snapshot (the editor's setters and a restore call this). */
    void invalidateHold() noexcept { snapshotTaken.store (false); }

    /** A finished Learn passage seeds Hold with what plays now, so engaging Hold freezes that sound. */
    void seedHold (const BandValues& amounts, const BandValues& frequencies) noexcept;

    /** A change of dynamic profile makes the next step a fresh start. */
    void forgetPreviousCorrection() noexcept { previousCorrect = false; }

private:
    using Phase = CorrectionPhase;

    void moveBands (const CorrectionInputs& in, Phase phase, EqOverrides& eq) noexcept;
    void moveCuts (const CorrectionInputs& in, Phase phase, AutomaticControls& controls) noexcept;
    void moveDynamics (const CorrectionInputs& in, Phase phase, AutomaticControls& controls) noexcept;
    void moveStereoWidth (const CorrectionInputs& in, Phase phase, AutomaticControls& controls) noexcept;

    EqBandCorrection bands;
    std::atomic<bool> snapshotTaken { false };
    bool previousCorrect = false, previousHold = false;
    bool correctWasOn = false; // unlike previousCorrect, neither a reset nor a profile change forgets it
    int previousMode = 0;
};
} // namespace solmere::master
