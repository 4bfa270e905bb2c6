#pragma once

#include <atomic>

namespace solmere
{
/** Learn, Follow and Hold for the EQ: the state the automatic correction keeps between blocks.
    It moves nothing yet. What it keeps already is the memory of the previous step, which a source
    change clears so that the next step starts fresh, and the Hold snapshot's validity, which the
    correction switches clear. */
class EqCorrectionEngine
{
public:
    /** Back to the state after prepareToPlay, remembering the mode seen then. */
    void reset (int mode) noexcept
    {
        previousCorrect = false;
        previousHold = false;
        previousMode = mode;
        snapshotTaken.store (false);
    }

    /** The next step starts fresh, as after turning the correction on. */
    void forgetPreviousCorrection() noexcept { previousCorrect = false; }

    /** The Hold snapshot no longer stands for the present values (message or audio thread). */
    void invalidateHold() noexcept { snapshotTaken.store (false); }

    /** One block's step; records what the next step compares against. */
    void step (bool correct, int mode, bool hold) noexcept
    {
        previousCorrect = correct;
        previousHold = hold;
        previousMode = mode;
    }

private:
    bool previousCorrect = false;
    bool previousHold = false;
    int previousMode = 0;
    std::atomic<bool> snapshotTaken { false };
};
} // namespace solmere
