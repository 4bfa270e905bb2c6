#pragma once

#include "tools/render/CommonOptions.h"
#include "tools/render/master/CodecCheck.h"

#include <optional>
#include <utility>

namespace solmere::render
{
/** Everything the command line says about one render of the master. */
struct RenderOptions : CommonOptions
{
    CorrectionRun correction = CorrectionRun::learnThenHold;
    std::optional<std::pair<double, double>> passage;            // seconds, start and end
    juce::String profile;                                         // a "Dynamic Profile" choice text
    juce::String target;                                          // a "Loudness Target" choice text
    std::optional<double> integrated;                             // deliver the file at this integrated loudness, LUFS
    juce::File reference;                                         // a track whose tonal balance to aim at
    juce::File report, saveState, loadState;
    juce::File picture;                                           // the window at the end of the render, PNG
    std::vector<CodecChoice> codecs;                              // lossy codecs to check the master through
};

/** The outcome of parsing: options, or a one-line error naming the problem. */
struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error;
};

/** Parses the arguments after the executable name. Checks only what needs no processor or file. */
ParseResult parseArguments (const juce::StringArray& args);

/** The master's --help text. */
juce::String helpText();

/** What `solmere-render --help` says: the programs it renders and how to ask each for its options. */
juce::String overviewText();

/** A loudness in LUFS as a user writes it: "-14", "-14.0", "-14 LUFS"; nothing when it is not one. */
std::optional<double> parseLufs (const juce::String& text);

/** The lowest and highest integrated loudness --integrated accepts, LUFS. */
inline constexpr double lowestDeliveryLufs = -40.0, highestDeliveryLufs = -3.0;
} // namespace solmere::render
