#pragma once

#include <juce_core/juce_core.h>

#include <optional>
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

/** Everything the command line says about one render. */
struct RenderOptions
{
    juce::String program;                 // "master"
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

/** The outcome of parsing: options, or a one-line error naming the problem. */
struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error;
};

/** Parses the arguments after the executable name. Checks only what needs no processor or file. */
ParseResult parseArguments (const juce::StringArray& args);

/** The --help text. */
juce::String helpText();
} // namespace solmere::render
