#pragma once

#include "RenderTestFiles.h"
#include "tools/render/eq/EqRenderer.h"

namespace solmere::render::test
{
inline EqRenderOptions eqOptionsFor (const juce::File& input, const juce::File& output,
                                     std::vector<std::pair<juce::String, juce::String>> settings, int block = 512)
{
    EqRenderOptions o;
    o.program = "eq";
    o.input = input;
    o.output = output;
    o.blockSize = block;
    o.format = SampleFormat::float32;
    o.settings = std::move (settings);
    o.progress = false;
    o.correction = CorrectionRun::off; // the EQ as set; the automatic runs have tests of their own
    return o;
}

/** RMS of a stretch of a channel. */
inline double rmsOf (const std::vector<float>& x, size_t start, size_t length)
{
    double sum = 0.0;
    for (size_t i = start; i < start + length; ++i)
        sum += (double) x[i] * (double) x[i];
    return std::sqrt (sum / (double) length);
}
} // namespace solmere::render::test
