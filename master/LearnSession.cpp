/*
 * Carries out the state changes of a Learn session that the header's update and the editor's calls
 * trigger: forgetting the profile, resetting for playback, restoring a saved profile, starting a
 * passage and closing it into a learned profile. Each step writes the atomics the editor reads, so
 * the state, passage count, progress and the profile's presence flag move together.
 */
#include "master/LearnSession.h"

namespace solmere::master
{
void LearnSession::discard() noexcept
{
    learned.present.store (false);
    state.store (State::idle);
    passageCount.store (0);
    progress.store (0.0f);
}

void LearnSession::reset() noexcept
{
    learnRequest.store (false);
    progress.store (0.0f);
    capture.reset();
    if (! learned.present.load())
    {
        state.store (State::idle);
        passageCount.store (0);
    }
}

void LearnSession::restore (const LearnedProfile& profile, int savedPassageCount) noexcept
{
    learned.store (profile);
    // A saved count above zero comes back as exactly 1, because one passage makes the profile;
    // zero or a negative count gives 0.
    passageCount.store (savedPassageCount > 0 ? 1 : 0);
    state.store (profile.present ? State::learned : State::idle);
}

void LearnSession::startPassage() noexcept
{
    // A new Learn discards the old passage and its profile.
    passageCount.store (0);
    learned.present.store (false);
    autoHoldRequest.store (false);
    capture.clearPassageMeans();
    capture.begin();
    progress.store (0.0f);
    state.store (State::capturing);
}

bool LearnSession::finishCapture (const BandValues& expectedShares) noexcept
{
    // When the capture refuses to close, nothing is published: the state stays capturing and the
    // caller raises no auto-hold notice.
    if (! capture.finish())
        return false;

    passageCount.store (1);
    learned.store (makeLearnedProfile (capture.getPassageMeans(), expectedShares));
    progress.store (1.0f);
    state.store (State::learned);
    return true;
}
} // namespace solmere::master
