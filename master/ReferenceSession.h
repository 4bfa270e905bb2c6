#pragma once

#include "core/BandModel.h"
#include "master/correction/ReferenceCapture.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace solmere::master
{
/** A captured reference track: the command the editor posts, the capture the audio thread runs, and
    the reference shares that replace the profile's expected shares while a reference is present. */
class ReferenceSession
{
public:
    enum class Outcome
    {
        none,
        cleared,  ///< the reference was dropped; the shares are the profile's again
        captured  ///< a capture completed on this frame
    };

    explicit ReferenceSession (const BandValues& initialShares) noexcept;

    void requestCapture() noexcept { command.store (Command::start); }
    void requestClear() noexcept { command.store (Command::clear); }

    bool isCapturing() const noexcept { return active.load(); }
    float getProgress() const noexcept { return progress.load(); }
    bool isPresent() const noexcept { return present.load(); }
    float getShare (int band) const noexcept { return shares[(size_t) clampBand (band)].load(); }

    /** prepareToPlay: a capture in progress and a pending command do not survive; a reference does. */
    void reset() noexcept;

    /** One analysis frame on the audio thread. profileShares are the shares a cleared reference returns to. */
    Outcome update (const float* bandShares, bool usable, float monoRms, int numSamples, double sampleRate,
                    const BandValues& profileShares) noexcept;

    /** A saved reference: its flag and shares (limited to 0..1). */
    void restore (bool isPresent, const BandValues& savedShares) noexcept;

private:
    enum class Command
    {
        none,
        start,
        clear
    };

    std::array<std::atomic<float>, numBands> shares;
    std::atomic<bool> present { false };
    std::atomic<Command> command { Command::none };
    std::atomic<bool> active { false };
    std::atomic<float> progress { 0.0f };
    ReferenceCapture capture;
};
} // namespace solmere::master
