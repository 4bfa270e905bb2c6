#pragma once

#include "core/BandModel.h"

#include <array>
#include <atomic>

namespace solmere
{
/** Per-band EQ bookkeeping shared by the editor, the automatic correction and the audio thread:
    a held amount and frequency, a held flag and a manual flag. While a band is held its held
    values replace its host parameters. */
struct EqOverrides
{
    std::array<std::atomic<float>, numBands> heldAmount;
    std::array<std::atomic<float>, numBands> heldFrequency;
    std::array<std::atomic<bool>, numBands> held;
    std::array<std::atomic<bool>, numBands> manual;

    EqOverrides() noexcept { reset(); }

    /** Held values back to 0.5, both flags clear. */
    void reset() noexcept
    {
        for (int b = 0; b < numBands; ++b)
        {
            heldAmount[(size_t) b].store (0.5f);
            heldFrequency[(size_t) b].store (0.5f);
            held[(size_t) b].store (false);
            manual[(size_t) b].store (false);
        }
    }

    /** The held amount while held, otherwise the parameter's value. */
    float effectiveAmount (int band, float parameterValue) const noexcept
    {
        return held[(size_t) band].load() ? heldAmount[(size_t) band].load() : parameterValue;
    }

    /** The held frequency while held, otherwise the parameter's value. */
    float effectiveFrequency (int band, float parameterValue) const noexcept
    {
        return held[(size_t) band].load() ? heldFrequency[(size_t) band].load() : parameterValue;
    }
};
} // namespace solmere
