#pragma once

#include "tools/render/CommonOptions.h"
#include "tools/render/eq/EqDemo.h"

#include <optional>

namespace solmere::render
{
/** How the automatic EQ runs in a render. */
enum class EqCorrectionRun
{
    learnThenHold, // listen to the loudest passage, then render the whole file with the learned EQ held
    follow,        // the correction adapts through the file
    fromState,     // a loaded state decides
    off            // "correct" is off: the settings alone
};

/** Everything the command line says about one render of the EQ. */
struct EqRenderOptions : CommonOptions
{
    DemoSourceKind demoSource = DemoSourceKind::both;
    std::optional<int> goal; // a "learnProfile" index, 0..16
    EqCorrectionRun correction = EqCorrectionRun::learnThenHold;
    std::optional<std::pair<double, double>> passage; // seconds, start and end
    juce::File saveState, loadState;
};

/** The outcome of parsing: options, or a one-line error naming the problem. */
struct EqParseResult
{
    std::optional<EqRenderOptions> options;
    juce::String error;
};

/** Parses the arguments after the executable name, the first being "eq". Checks only what needs no
    processor or file. */
EqParseResult parseEqArguments (const juce::StringArray& args);

/** The EQ's --help text. */
juce::String eqHelpText();

/** The learn goal a name or id stands for, ignoring case: a display name ("Vocal — Airy",
    "Auto — Detect Source") or an id ("vocal-airy", "auto-source", "legacy-source"). */
std::optional<int> findLearnGoal (const juce::String& nameOrId);
} // namespace solmere::render
