#pragma once

#include "core/EqBandCorrection.h"
#include "core/EqOverrides.h"
#include "eq/LearnPassage.h"

#include <array>
#include <atomic>

namespace solmere::eq
{
/** What one engine step needs from the processor, read once per block. */
struct CorrectionInputs
{
    bool correct = false;
    bool follow = false;     ///< "correctionMode" is Follow
    bool hold = false;       ///< Follow with "correctionHold" on
    bool usable = false;     ///< the block's level and peak allow correction
    int numSamples = 0;
    double sampleRate = 44100.0;
    BandValues smoothedAmounts {};   ///< what the EQ plays for bands that are not held
    BandValues amountTargets {}, frequencyTargets {};
    float lowCutTarget = 0.0f, highCutTarget = 0.0f;
};

/** Learn, Follow and Hold for the EQ: the once-per-block engine that moves the held band values and
    the automatic cuts towards their targets, the Learn passage it times, and the Hold snapshot.
    Manual bands and cuts are never touched. Owns the band correction (Learn states, band snapshots),
    the cut snapshots, the snapshot flag and the memory of the previous step. */
class CorrectionEngine
{
public:
    static constexpr float followSeconds = 0.72f;

    /** Back to the state after prepareToPlay, remembering the mode seen then: no passage, no
        snapshot, Learn states and band snapshots at 0.5. */
    void reset (int mode) noexcept;

    /** The next step starts fresh, as after turning the correction on (a change of source). */
    void forgetPreviousCorrection() noexcept { previousCorrect.store (false); }

    /** The Hold snapshot no longer stands for the present values (message or audio thread). */
    void invalidateHold() noexcept { snapshotTaken.store (false); }

    /** One step on the audio thread. */
    void step (const CorrectionInputs& in, EqOverrides& eq) noexcept;

    /** The learned state becomes the Hold (message thread): every band's held values and the given
        cuts are the snapshot, and the next step neither starts fresh nor engages a new Hold. */
    void holdLearnedState (EqOverrides& eq, float lowCut, float highCut) noexcept;

    /** A restored cut is Hold's cut too (message thread). */
    void restoreCutSnapshot (EqOverrides::Cut cut, float value) noexcept { cutSnapshot[(size_t) cut].store (value); }

    LearnPassage& passage() noexcept { return learnPassage; }
    const LearnPassage& passage() const noexcept { return learnPassage; }

    bool isSnapshotTaken() const noexcept { return snapshotTaken.load(); }
    float getSnapshotCut (EqOverrides::Cut cut) const noexcept { return cutSnapshot[(size_t) cut].load(); }
    const EqBandCorrection& bandCorrection() const noexcept { return bands; }

private:
    void moveCuts (const CorrectionInputs& in, CorrectionPhase phase, EqOverrides& eq) noexcept;
    void remember (const CorrectionInputs& in) noexcept;

    LearnPassage learnPassage;
    EqBandCorrection bands;
    std::array<std::atomic<float>, EqOverrides::numCuts> cutSnapshot;
    std::atomic<bool> snapshotTaken { false };
    // Audio-thread memory, also written once by holdLearnedState on the message thread.
    std::atomic<bool> previousCorrect { false }, previousHold { false };
    std::atomic<int> previousMode { 0 };
};
} // namespace solmere::eq
