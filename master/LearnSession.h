#pragma once

#include "master/correction/LearnCapture.h"
#include "master/correction/SharedLearnedProfile.h"

#include <atomic>
#include <cstddef>

namespace solmere::master
{
/** A Learn from the editor's button to the learned profile: the request the editor posts, the passage
    capture, the learned profile, the progress and the one auto-hold notice the editor takes when a
    passage completes. The audio thread runs the capture; the editor only posts and takes. */
class LearnSession
{
public:
    /** The published capture state; the numbers are what the editor and saved states see. */
    enum class State
    {
        idle = 0,
        capturing = 1,
        learned = 3
    };

    /** The editor's Learn button: a new passage, or the early close of the one being captured. */
    void requestLearn() noexcept
    {
        autoHoldRequest.store (false);
        learnRequest.store (true);
    }

    /** Takes the notice of a completed passage; true once per passage. */
    bool takeAutoHoldRequest() noexcept { return autoHoldRequest.exchange (false); }

    State getState() const noexcept { return state.load(); }
    int getPassageCount() const noexcept { return passageCount.load(); }
    float getProgress() const noexcept { return progress.load(); }
    bool hasProfile() const noexcept { return learned.present.load(); }
    int getDynamicsClass() const noexcept { return learned.dynamicsClass.load(); }
    LearnedProfile getProfile() const noexcept { return learned.load(); }

    /** Forgets the learned profile and any capture (a change of profile or reference). */
    void discard() noexcept;

    /** prepareToPlay: no request, no capture; a learned profile survives, with its state and count. */
    void reset() noexcept;

    /** A saved profile and passage count. */
    void restore (const LearnedProfile& profile, int savedPassageCount) noexcept;

    /** One analysis frame on the audio thread. expectedShares () gives the shares the profile is
        measured against; onFinished () runs once a passage completes, before the editor is told. */
    template <typename ExpectedShares, typename OnFinished>
    void update (const PassageValues& frame, bool usable, float monoRms, int numSamples, double sampleRate,
                 float passageSeconds, ExpectedShares&& expectedShares, OnFinished&& onFinished) noexcept
    {
        if (learnRequest.exchange (false))
        {
            if (state.load() == State::capturing)
            {
                if (capture.canClose())
                    finish (expectedShares, onFinished);
            }
            else
            {
                startPassage();
            }
        }

        if (! usable || state.load() != State::capturing)
            return;

        const bool complete = capture.addBlock (frame, monoRms, numSamples, sampleRate, passageSeconds);
        progress.store (capture.getProgress());
        if (complete)
            finish (expectedShares, onFinished);
    }

private:
    void startPassage() noexcept;
    bool finishCapture (const BandValues& expectedShares) noexcept;

    template <typename ExpectedShares, typename OnFinished>
    void finish (ExpectedShares& expectedShares, OnFinished& onFinished) noexcept
    {
        if (! finishCapture (expectedShares()))
            return;
        onFinished();
        autoHoldRequest.store (true);
    }

    std::atomic<bool> learnRequest { false }, autoHoldRequest { false };
    std::atomic<State> state { State::idle };
    std::atomic<int> passageCount { 0 };
    std::atomic<float> progress { 0.0f };
    LearnCapture capture;
    SharedLearnedProfile learned;
};
} // namespace solmere::master
