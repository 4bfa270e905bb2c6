#pragma once

#include "master/correction/LearnCapture.h"

#include <atomic>
#include <cstddef>

namespace solmere::master
{
/** The learned profile as single atomics: the audio thread writes it when a passage completes,
    a state restore writes it on the message thread, and readers on any thread take a copy. */
struct SharedLearnedProfile
{
    std::atomic<bool> present { false };
    std::array<std::atomic<float>, numBands> dimensions;
    std::array<std::atomic<float>, 3> dynamics;
    std::array<std::atomic<float>, 2> stereo;
    std::atomic<int> dynamicsClass { 0 };

    SharedLearnedProfile() noexcept { store (LearnedProfile {}); }

    void store (const LearnedProfile& p) noexcept
    {
        for (std::size_t i = 0; i < dimensions.size(); ++i)
            dimensions[i].store (p.dimensions[i]);
        for (std::size_t i = 0; i < dynamics.size(); ++i)
            dynamics[i].store (p.dynamics[i]);
        for (std::size_t i = 0; i < stereo.size(); ++i)
            stereo[i].store (p.stereo[i]);
        dynamicsClass.store (p.dynamicsClass);
        present.store (p.present);
    }

    LearnedProfile load() const noexcept
    {
        LearnedProfile p;
        p.present = present.load();
        for (std::size_t i = 0; i < dimensions.size(); ++i)
            p.dimensions[i] = dimensions[i].load();
        for (std::size_t i = 0; i < dynamics.size(); ++i)
            p.dynamics[i] = dynamics[i].load();
        for (std::size_t i = 0; i < stereo.size(); ++i)
            p.stereo[i] = stereo[i].load();
        p.dynamicsClass = dynamicsClass.load();
        return p;
    }
};
} // namespace solmere::master
