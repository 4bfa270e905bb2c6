/*
 * Holds a reference track's band shares in atomics that the editor reads while the audio thread
 * writes them. The editor posts a start or clear command, and update takes it once per analysis
 * frame, feeds usable frames to the capture and copies the capture's shares in when it completes.
 * Clearing puts the profile's shares back, and restore loads saved ones.
 */
#include "master/ReferenceSession.h"

#include "core/DspMath.h"

namespace solmere::master
{
ReferenceSession::ReferenceSession (const BandValues& initialShares) noexcept
{
    for (int b = 0; b < numBands; ++b)
        shares[(size_t) b].store (initialShares[(size_t) b]);
}

void ReferenceSession::reset() noexcept
{
    command.store (Command::none);
    active.store (false);
    progress.store (0.0f);
    capture.reset();
}

ReferenceSession::Outcome ReferenceSession::update (const float* bandShares, bool usable, float monoRms, int numSamples,
                                                    double sampleRate, const BandValues& profileShares) noexcept
{
    auto outcome = Outcome::none;
    // The exchange consumes the command, so it acts on one frame only; a second request posted
    // before that frame replaces the first.
    const auto taken = command.exchange (Command::none);
    if (taken == Command::start)
    {
        capture.start();
    }
    else if (taken == Command::clear)
    {
        capture.clear();
        present.store (false);
        for (int b = 0; b < numBands; ++b)
            shares[(size_t) b].store (profileShares[(size_t) b]);
        outcome = Outcome::cleared;
    }

    if (capture.isActive() && usable)
    {
        BandValues frame {};
        std::copy (bandShares, bandShares + numBands, frame.begin());
        if (capture.addBlock (frame, monoRms, numSamples, sampleRate))
        {
            for (int b = 0; b < numBands; ++b)
                shares[(size_t) b].store (capture.getShares()[(size_t) b]);
            present.store (true);
            outcome = Outcome::captured;
        }
    }

    // Published every frame, after any command is handled, so isCapturing and getProgress follow
    // the capture.
    active.store (capture.isActive());
    progress.store (capture.getProgress());
    return outcome;
}

void ReferenceSession::restore (bool isPresent, const BandValues& savedShares) noexcept
{
    for (int b = 0; b < numBands; ++b)
        shares[(size_t) b].store (clamp01 (savedShares[(size_t) b]));
    present.store (isPresent);
}
} // namespace solmere::master
