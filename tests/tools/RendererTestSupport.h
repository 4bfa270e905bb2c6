#pragma once

#include "RenderTestFiles.h"
#include "tools/render/master/Renderer.h"

namespace solmere::render::test
{
inline RenderOptions optionsFor (const juce::File& input, const juce::File& output, std::vector<std::pair<juce::String, juce::String>> settings, int block = 512)
{
    RenderOptions o;
    o.program = "master";
    o.input = input;
    o.output = output;
    o.blockSize = block;
    o.format = SampleFormat::float32;
    o.settings = std::move (settings);
    o.progress = false;
    o.correction = CorrectionRun::off; // the manual master unless a test asks for the automatic one
    return o;
}
} // namespace solmere::render::test