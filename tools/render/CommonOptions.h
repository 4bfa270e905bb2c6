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

/** How the automatic correction runs in a render. */
enum class CorrectionRun
{
    learnThenHold, // listen to the most representative passage, then render with the settled result held
    follow,        // Follow adapts through the file from its first sample
    fromState,     // a loaded state decides, as it would in a host
    off            // "correct" turned off: the settings alone
};

/** What the command line says about the correction (--auto, --mode); the settings decide the rest. */
struct CorrectionRequest
{
    bool autoRequested = false, modeGiven = false;
    CorrectionRun mode = CorrectionRun::learnThenHold;
};

/** --mode learn|follow. */
OptionHandler modeOption (CorrectionRequest& request);

/** Whether a --set turns "correct" off. */
bool setsCorrectOff (const std::vector<std::pair<juce::String, juce::String>>& settings);

/** The run asked for: off when a --set turns "correct" off, the loaded state's when a state is loaded
    and neither --auto nor --mode is given, otherwise the requested mode. */
CorrectionRun decideCorrection (const CorrectionRequest& request, bool correctOff, bool stateLoaded);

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

/** The rows that read the same in every program's table: spellings, argument, help and handler.
    Each program places them in its own order among its own rows. */
OptionRow outputRow (CommonOptions& options);
OptionRow blockRow (CommonOptions& options);
OptionRow bitsRow (CommonOptions& options);
OptionRow saveStateRow (juce::File& target);
OptionRow jsonRow (CommonOptions& options);
OptionRow noProgressRow (CommonOptions& options);
OptionRow helpRow (CommonOptions& options);

/** Takes a positional argument as the input file; a second one is an error. */
std::function<juce::String (const juce::String&)> inputArgument (juce::File& input);

/** What must hold between input, demo and output; returns the first problem, or an empty string. */
juce::String checkInputAndOutput (const CommonOptions& options);
} // namespace solmere::render
