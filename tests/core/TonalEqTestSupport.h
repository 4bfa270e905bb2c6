#pragma once

#include "core/TonalEq.h"

#include <random>
#include <vector>

namespace tonal_eq_test
{
inline constexpr solmere::BandValues neutral { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };

// Runs the per-block preparation until smoothing and ramps have come to rest.
inline void settle (solmere::TonalEq& eq, const solmere::BandValues& amounts, const solmere::BandValues& norms, float lowCut = 0.0f, float highCut = 0.0f)
{
    for (int i = 0; i < 400; ++i)
    {
        auto held = norms;
        eq.prepareBands (amounts, held, 512);
        eq.prepareCuts (lowCut, highCut, 512);
    }
}

// Seeded uniform noise in -0.5..0.5.
inline std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}
} // namespace tonal_eq_test
