#pragma once

#include "master/PluginProcessor.h"
#include "PluginHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solmere::test
{
/** A prepared processor with helpers to set parameters the way a host does. */
struct Harness : PluginHarness<PellixAudioProcessor>
{
    using PluginHarness::PluginHarness;

    /** Everything that changes level or image set to neutral, so the chain is a pure delay. */
    void neutralDynamics()
    {
        set ("compressorEnabled", 0.0f);
        set ("maximizerEnabled", 0.0f);
        set ("stereoEnabled", 0.0f);
    }
};

/** RMS of samples [from, to). */
inline double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * (double) x[(size_t) i];
    return std::sqrt (sum / std::max (1, to - from));
}
} // namespace solmere::test
