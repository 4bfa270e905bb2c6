#pragma once

#include "tools/render/OptionTable.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace solmere::render
{
/** Output sample formats the renderer writes. */
enum class SampleFormat
{
    int16,
    int24,
    float32
};

/** What every program's command line says about a render: the audio in and out and how it is shown. */
struct CommonOptions
{
    juce::String program;                 // "master", "eq"
    juce::File input;                     // empty when rendering the demo
    juce::File output;
    bool demo = false;
    double demoSeconds = 30.0;
    int blockSize = 512;
    SampleFormat format = SampleFormat::int24;
    std::vector<std::pair<juce::String, juce::String>> settings; // --set ID=VALUE, in order
    bool json = false;
    bool progress = true;
    bool help = false;
};

/** Handlers of the options every program shares; they write into the given fields. */
OptionHandler demoSecondsOption (double& seconds);
OptionHandler blockOption (int& blockSize);
OptionHandler bitsOption (SampleFormat& format);
OptionHandler settingOption (std::vector<std::pair<juce::String, juce::String>>& settings);

/** Takes a positional argument as the input file; a second one is an error. */
std::function<juce::String (const juce::String&)> inputArgument (juce::File& input);

/** What must hold between input, demo and output; returns the first problem, or an empty string. */
juce::String checkInputAndOutput (const CommonOptions& options);
} // namespace solmere::render
