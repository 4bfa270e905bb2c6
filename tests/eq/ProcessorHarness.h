#pragma once

#include "eq/PluginProcessor.h"
#include "PluginHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solmere::eq::test
{
using Signal = std::vector<std::vector<float>>;

using solmere::test::noise;
using solmere::test::sine;

/** A Solmere EQ processor in a mono or stereo layout, with host-style parameter access. */
struct Harness : solmere::test::PluginHarness<PellixAudioProcessor>
{
    using PluginHarness::PluginHarness;
};

inline float peakOf (const std::vector<float>& x, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}
} // namespace solmere::eq::test
