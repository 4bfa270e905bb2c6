#pragma once

#include <algorithm>
#include <atomic>

namespace solmere::eq
{
/** One Learn passage of the EQ, from the editor's request to the notice that it is complete: the
    request the editor posts, the running clock, its progress and the one auto-hold notice the editor
    takes. The clock runs on the audio thread; the editor posts, reads and takes. */
class LearnPassage
{
public:
    static constexpr float lengthSeconds = 7.5f;

    //============================================================================== message thread
    /** A new passage from the next block on; any notice of the previous one is dropped first. */
    void request() noexcept
    {
        autoHoldRequest.store (false);
        learnRequest.store (true);
    }

    /** True once per completed passage. */
    bool takeAutoHoldRequest() noexcept { return autoHoldRequest.exchange (false); }

    float getProgress() const noexcept { return progress.load(); }
    bool isActive() const noexcept { return active.load(); }

    /** No request, no passage, no notice; progress at the given value (0, or 1 once learned). */
    void reset (float finalProgress = 0.0f) noexcept
    {
        learnRequest.store (false);
        active.store (false);
        progress.store (finalProgress);
        autoHoldRequest.store (false);
        seconds.store (0.0f);
    }

    //============================================================================== audio thread
    /** Takes a posted request: the clock restarts, running only in Learn mode. True when there was one. */
    bool takeRequest (bool learnMode) noexcept
    {
        if (! learnRequest.exchange (false))
            return false;
        seconds.store (0.0f);
        progress.store (0.0f);
        active.store (learnMode);
        autoHoldRequest.store (false);
        return true;
    }

    /** Advances the clock by dt seconds; Follow cancels a running passage. True when the passage
        reaches its length in this block (it is completed by complete()). */
    bool advance (bool learnMode, float dt) noexcept
    {
        if (! learnMode)
        {
            if (active.load())
            {
                active.store (false);
                progress.store (0.0f);
                seconds.store (0.0f);
            }
            return false;
        }
        if (! active.load())
            return false;
        const float elapsed = seconds.load() + dt;
        seconds.store (elapsed);
        progress.store (std::min (elapsed / lengthSeconds, 1.0f));
        return elapsed >= lengthSeconds;
    }

    /** A running passage starts its clock again (audio thread): what it learned so far was measured
        against a source that no longer holds. */
    void restartClock() noexcept
    {
        if (! active.load())
            return;
        seconds.store (0.0f);
        progress.store (0.0f);
    }

    /** The passage is over; the editor is told once. */
    void complete() noexcept
    {
        progress.store (1.0f);
        active.store (false);
        autoHoldRequest.store (true);
    }

private:
    std::atomic<bool> learnRequest { false }, active { false }, autoHoldRequest { false };
    std::atomic<float> progress { 0.0f };
    std::atomic<float> seconds { 0.0f }; // the clock; the editor's reset clears it too
};
} // namespace solmere::eq
